// tavrix-search-bench: the search "查找地址0" of the main program against
// each simulated model with the real timing on a pseudo-terminal, the
// plug-in that the device table names loaded from the program folder and
// started: the time from the end of the search's last command (command 0,
// or the sub-type command where the search asks for it) to the end of the
// first page's first command, against that command's floor: the quiet gap
// the link held + the RTS hold of its frame ((n + 1) byte times) + the
// pause. The plug-in's load, its start and the page's set-up happen in
// between; they are within 2 % of that floor when they stay off the line's
// time.
//
// The program folder is a folder of its own linking to the build's (so its
// Infor.sys names the simulator's port). The windows are the program's (Qt,
// offscreen unless QT_QPA_PLATFORM says otherwise); --headless takes the
// headless layer instead. With --no-carrier the link reads no carrier, as
// against the simulator program on its pseudo-terminal.
//
//   tavrix-search-bench [--model NAME]... [--rounds N] [--no-carrier] [--headless]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/host_app.h"
#include "device_model.h"
#include "app/transport_link.h"
#include "tvx/bench/bench_setup.h"
#include "tvx/host/host_transport.h"
#include "ui/ui.h"

namespace {

namespace fs = std::filesystem;
using tvx::bench::Clock;
using tvx::bench::Ms;
using tvx::link::HartTiming;

struct Sent {
    int command;
    bool bySearch;
    int gapMs;               // the quiet gap the link held as it began
    std::uint32_t request;   // request data bytes
    Clock::time_point start;
    Clock::time_point end;
};

std::mutex gMutex;
std::vector<Sent> gSent;
tvx::link::HartLink* gLink = nullptr;
tvx::hart::HartCallbacks gHost;
std::uint32_t gPendingRequest = 0;

int Timed(int command, bool bySearch, const std::function<int()>& send) {
    Sent s{command, bySearch, gLink->QuietGapMs(), 0, Clock::now(), {}};
    {
        std::lock_guard l(gMutex);
        s.request = std::exchange(gPendingRequest, 0);
    }
    const int ok = send();
    s.end = Clock::now();
    std::lock_guard l(gMutex);
    gSent.push_back(s);
    return ok;
}

int PageSend(int command) { return Timed(command, false, [command] { return gHost.sendHartCommand(command); }); }

std::uint32_t PageRequest(std::uint32_t length, const std::uint8_t* data) {
    const std::uint32_t taken = gHost.setHartRequest(length, data);
    std::lock_guard l(gMutex);
    gPendingRequest = taken;
    return taken;
}

std::vector<Sent> Sents() {
    std::lock_guard l(gMutex);
    return gSent;
}

// The host's roads on the real transport, their commands and the plug-in's
// timed.
class TimedLink final : public tvx::host::HostLink {
public:
    explicit TimedLink(tvx::host::TransportLink& inner) : inner_(inner) {}
    int CloseCommPort() override { return inner_.CloseCommPort(); }
    int CreateCommPort() override { return inner_.CreateCommPort(); }
    void ResetLinkState() override { inner_.ResetLinkState(); }
    void ClearOpenPortMarker() override { inner_.ClearOpenPortMarker(); }
    int OpenCommPort(const std::string& name) override { return inner_.OpenCommPort(name); }
    bool PortOpen() const override { return inner_.PortOpen(); }
    void SetPollingAddress(std::uint8_t address) override { inner_.SetPollingAddress(address); }
    void ForgetIdentity() override { inner_.ForgetIdentity(); }
    bool IdentityLost() const override { return inner_.IdentityLost(); }
    void SetProgressSteps(int steps) override { inner_.SetProgressSteps(steps); }
    uint32_t SetHartRequest(std::span<const std::uint8_t> data) override {
        const std::uint32_t taken = inner_.SetHartRequest(data);
        std::lock_guard l(gMutex);
        gPendingRequest = taken;
        return taken;
    }
    bool SendHartCommand(int command) override {
        return Timed(command, true, [&] { return inner_.SendHartCommand(command) ? 1 : 0; }) != 0;
    }
    void CountIdleTowardQuietGap() override { inner_.CountIdleTowardQuietGap(); }
    tvx::hart::HostDeviceRecord Record() const override { return inner_.Record(); }
    tvx::host::HostCallbacks Callbacks() const override {
        gHost = inner_.Callbacks();
        tvx::hart::HartCallbacks timed = gHost;
        timed.sendHartCommand = &PageSend;
        timed.setHartRequest = &PageRequest;
        return timed;
    }
    void LoadLogTexts() override { inner_.LoadLogTexts(); }

private:
    tvx::host::TransportLink& inner_;
};

class Prompts final : public tvx::host::HostPrompts {
public:
    int AskLanguage() override { return 0; }
    int HostMessage(const std::string& text, const std::string&, int) override {
        std::fprintf(stderr, "  message: %s\n", text.c_str());
        return 1;
    }
    void StandardMessage(const std::string& text) override { std::fprintf(stderr, "  message: %s\n", text.c_str()); }
};

// A program folder of its own: links to every entry of the build's, and an
// Infor.sys naming `port`.
std::optional<fs::path> MakeProgramFolder(const fs::path& build, const std::string& port) {
    char pattern[] = "/tmp/tavrix-search-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return std::nullopt;
    const fs::path folder = pattern;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(build, ec)) {
        if (entry.path().filename() == "Infor.sys") continue;
        fs::create_symlink(entry.path(), folder / entry.path().filename(), ec);
        if (ec) return std::nullopt;
    }
    std::ofstream(folder / "Infor.sys") << "[COM port]\r\nCOM=" << port << "\r\n[LANGUAGE]\r\nLanguage=Simple Chinese\r\n";
    return folder;
}

struct Figure {
    std::string model;
    std::string plugin;
    int first = -1;         // the page's first command
    double measured = -1;   // from the search's last command's end to its end, ms
    double floor = -1;
    double loadMs = -1;     // from the search's end to its start
};

// The search and the first page's first command, `rounds` times; the worst
// round.
std::optional<Figure> RunModel(const std::string& model, int rounds, bool carrier, const fs::path& build,
                               ui::Dialog& mainWindow) {
    auto sim = tvx::bench::StartRealTimeSimulator(/*prompt=*/false, model);
    if (!sim) return std::nullopt;
    const auto folder = MakeProgramFolder(build, sim->portPath());
    if (!folder) {
        std::fprintf(stderr, "%s: no program folder\n", model.c_str());
        return std::nullopt;
    }
    ::setenv("TAVRIX_PROGRAM_DIR", folder->c_str(), 1);
    std::optional<Figure> worst;
    {
        tvx::link::HartLink link(HartTiming::Standard());
        if (carrier) link.SetCarrierSource(sim->carrierSource());
        gLink = &link;
        tvx::host::HostTransport transport(link);
        tvx::host::TransportLink adapter(transport);
        TimedLink timed(adapter);
        Prompts prompts;
        tvx::host::InstallHostTransport(&transport);
        tvx::host::HostAppOptions o;
        o.programFolder = folder->string() + "/";
        o.runtimeFolder = folder->string() + "/";
        o.ports.deviceFolder = folder->string() + "/nodev";
        o.ports.extraPorts = {sim->portPath()};
        tvx::host::HostApp app(timed, prompts, o);
        app.SetMainWindowToken(mainWindow.Token());
        if (app.Startup() != tvx::host::HostApp::StartResult::Ready || !app.PortOpen()) {
            std::fprintf(stderr, "%s: the program does not start on %s\n", model.c_str(), sim->portPath().c_str());
        } else {
            for (int round = 0; round < rounds; ++round) {
                {
                    std::lock_guard l(gMutex);
                    gSent.clear();
                }
                app.Session().PollAddress(0, true);
                // The page's reads end: nothing sent for a second.
                const auto settled = [] {
                    const std::vector<Sent> s = Sents();
                    return !s.empty() && Clock::now() - s.back().end > std::chrono::seconds(1);
                };
                ui::WaitServing(settled, std::chrono::seconds(30));
                const std::vector<Sent> sent = Sents();
                const auto page = std::find_if(sent.begin(), sent.end(), [](const Sent& s) { return !s.bySearch; });
                const auto search = std::find_if(sent.rbegin(), sent.rend(), [](const Sent& s) { return s.bySearch; });
                if (!app.Session().DeviceOpen() || page == sent.end() || search == sent.rend()) {
                    std::fprintf(stderr, "%s: no page command after the search\n", model.c_str());
                    worst.reset();
                    break;
                }
                const std::size_t frame = (page->command == 0 ? 10u : 14u) + page->request;
                Figure f;
                f.model = model;
                const std::string& path = app.Session().Loader().Record().path;
                f.plugin = path.substr(path.rfind('/') + 1);
                f.first = page->command;
                f.measured = Ms(page->end - search->end).count();
                f.loadMs = Ms(page->start - search->end).count();
                f.floor = page->gapMs + (static_cast<double>(frame) + 1.0) * HartTiming::kRtsHoldPerByteMs +
                          HartTiming::kPauseMs;
                if (!worst || f.measured / f.floor > worst->measured / worst->floor) worst = f;
            }
            app.Session().EndPlugin();
        }
        app.Shutdown();
        tvx::host::InstallHostTransport(nullptr);
        gLink = nullptr;
    }
    sim->stop();
    std::error_code ec;
    fs::remove_all(*folder, ec);
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    bool carrier = true;
    bool headless = false;
    std::vector<std::string> models;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (arg == "--model" && i + 1 < argc) {
            models.emplace_back(argv[++i]);
        } else if (arg == "--no-carrier") {
            carrier = false;
        } else if (arg == "--headless") {
            headless = true;
        } else {
            std::fprintf(stderr,
                         "usage: tavrix-search-bench [--model NAME]... [--rounds N] [--no-carrier] [--headless]\n");
            return 2;
        }
    }
    if (rounds < 1) return 2;
    if (models.empty()) models = tvx::sim::ModelRegistry::Builtin().names();
    const fs::path build = TAVRIX_BENCH_PROGRAM_DIR;
    if (!fs::exists(build / "DEVICE.CFG")) {
        std::fprintf(stderr, "no program folder at %s (build the target \"program\")\n", build.c_str());
        return 1;
    }
    if (headless) {
        if (!tvx::bench::InitHeadlessUi()) return 1;
    } else {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (!ui::Init(ui::Backend::Qt)) {
            std::fprintf(stderr, "the windows do not start\n");
            return 1;
        }
    }
    if (!ui::RegisterTemplates("search_bench", "dialog 900 457 358\n font \"宋体\" 10\n style popup\nend\n").empty())
        return 1;
    int failed = 0;
    double worstRatio = 0.0;
    {
        ui::Dialog mainWindow(900, ui::ResourceSet{"search_bench"});
        if (!mainWindow.Create()) return 1;
        mainWindow.Show(true);
        ui::SetMainWindow(mainWindow);
        std::printf("%-12s %-22s %6s %12s %10s %10s %8s\n", "model", "plug-in", "first", "measured ms", "floor ms",
                    "load ms", "ratio");
        for (const std::string& model : models) {
            const std::optional<Figure> f = RunModel(model, rounds, carrier, build, mainWindow);
            if (!f) {
                std::printf("%-12s (not measured)\n", model.c_str());
                ++failed;
                continue;
            }
            const double ratio = f->measured / f->floor;
            worstRatio = std::max(worstRatio, ratio);
            std::printf("%-12s %-22s %6d %12.1f %10.1f %10.1f %8.4f\n", f->model.c_str(), f->plugin.c_str(), f->first,
                        f->measured, f->floor, f->loadMs, ratio);
            std::fflush(stdout);
        }
    }
    ui::Shutdown();
    std::printf("worst ratio %.4f over %zu models, %d not measured (target <= 1.02)\n", worstRatio, models.size(),
                failed);
    return failed == 0 && worstRatio <= 1.02 ? 0 : 3;
}
