// tavrix-popup-bench: how soon a page's next command can follow the closing
// of the value-acquisition popup, with the real timing against the simulated
// instrument on a pseudo-terminal. The popup polls command 200 through the
// main program's transport; Cancel is pressed at a different moment of the
// poll cycle each round (in a transaction or in the pause), and the time
// from the press until the page's next command starts is compared with one
// transaction time: the popup may finish the transaction it is in, nothing
// more.
//
// With --quellan the popup is the Quellan layer's form against the simulated
// "quellan" instrument, and one more opening counts its polls for two
// seconds: one transaction right after the other, so the poll interval must
// stay within a tenth above the transaction time.
//
//   tavrix-popup-bench [--rounds N] [--no-pause] [--quellan]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "tvx/bench/bench_setup.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/pages/quellan/quellan_table.h"
#include "tvx/popups/value_capture_dlg.h"
#include "ui/ui.h"

namespace {

using tvx::bench::Clock;
using tvx::bench::Ms;

// The host's send, counted.
std::atomic<int> g_popupBenchSends{0};
SendHartCommandFn g_popupBenchSend = nullptr;
int CountedSend(int command) {
    ++g_popupBenchSends;
    return g_popupBenchSend(command);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 10;
    bool noPause = false;
    bool quellan = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (arg == "--no-pause") {
            noPause = true;
        } else if (arg == "--quellan") {
            quellan = true;
        } else {
            std::fprintf(stderr, "usage: tavrix-popup-bench [--rounds N] [--no-pause] [--quellan]\n");
            return 2;
        }
    }
    if (rounds < 1) return 2;

    auto sim = tvx::bench::StartRealTimeSimulator(/*prompt=*/true, quellan ? "quellan" : "kestrin");
    if (!sim) return 1;
    tvx::link::HartLink link(tvx::link::HartTiming::Standard());
    tvx::host::HostTransport transport(link);
    if (!tvx::bench::OpenSimulatorPort(transport, *sim)) return 1;
    tvx::hart::HartTransport& hart = tvx::hart::PluginTransport();
    tvx::hart::HartCallbacks callbacks = tvx::host::HostHartCallbacks();
    g_popupBenchSend = callbacks.sendHartCommand;
    callbacks.sendHartCommand = &CountedSend;
    hart.Attach(callbacks);
    if (!tvx::bench::InitHeadlessUi()) return 1;

    // Identify (the long address), then the time of one poll's transaction.
    if (hart.RunHartCommand(0) != 1) {
        std::fprintf(stderr, "the instrument does not answer\n");
        return 1;
    }
    constexpr int kSamples = 5;
    double transaction = 0.0;
    for (int i = 0; i < kSamples; ++i) {
        hart.SetRequestLength(1);
        hart.SetRequestByte(0, quellan ? 0 : 1);
        const auto start = Clock::now();
        if (hart.RunHartCommand(200) != 1) return 1;
        transaction = std::max(transaction, Ms(Clock::now() - start).count());
    }

    const tvx::popups::CaptureOptions form =
        quellan   ? tvx::pages::quellan::CaptureForm()
        : noPause ? tvx::popups::CaptureOptions{std::chrono::milliseconds(0), false, ""}
                  : tvx::popups::CaptureOptions{};
    const ui::ResourceSet modules = quellan ? ui::ResourceSet{"level", "pages", "framework"} : ui::ResourceSet{"framework"};
    const tvx::hart::UnitTable& units = quellan ? tvx::pages::level::UnitNames() : tvx::hart::DefaultUnitTable();
    // The Quellan form converts millimetres into the PV unit: metres.
    if (quellan) hart.Record().pvUnit = tvx::pages::level::kUnitMetre;
    const double cycle = transaction + static_cast<double>(form.pause.count());
    std::printf("one transaction (command 200, longest of %d): %.1f ms; poll cycle %.1f ms\n", kSamples, transaction,
                cycle);
    std::printf("%5s %12s %18s %8s\n", "round", "press at ms", "to next command ms", "ratio");
    double worst = 0.0;
    for (int round = 0; round < rounds; ++round) {
        tvx::popups::CValueCaptureDlg capture(modules, form, units);
        capture.mode = quellan ? 0 : 1;
        Clock::time_point pressed;
        // Press Cancel at an even spread of moments over the poll cycle,
        // counted from the first reading on the screen.
        const double pressAt = cycle * round / rounds;
        ui::test::OnModal(capture.TemplateId(), [&](ui::Dialog& box) {
            ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, std::chrono::seconds(30));
            const auto target = Clock::now() + std::chrono::duration_cast<Clock::duration>(Ms(pressAt));
            ui::WaitServing([&] { return Clock::now() >= target; }, std::chrono::seconds(30));
            pressed = Clock::now();
            ui::test::Click(box, ui::kIdCancel);
        });
        capture.DoModal();
        // The page's next command starts here.
        const double latency = Ms(Clock::now() - pressed).count();
        if (hart.RunHartCommand(1) != 1) std::fprintf(stderr, "the next command failed\n");
        const double ratio = latency / transaction;
        worst = std::max(worst, ratio);
        std::printf("%5d %12.1f %18.1f %8.3f\n", round + 1, pressAt, latency, ratio);
    }
    std::printf("worst ratio %.3f (target <= 1: within one transaction time)\n", worst);

    bool backToBack = true;
    if (quellan) {
        constexpr auto kCounted = std::chrono::seconds(2);
        tvx::popups::CValueCaptureDlg capture(modules, form, units);
        int polls = 0;
        ui::test::OnModal(capture.TemplateId(), [&](ui::Dialog& box) {
            ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, std::chrono::seconds(30));
            const int before = g_popupBenchSends.load();
            const auto until = Clock::now() + kCounted;
            ui::WaitServing([&] { return Clock::now() >= until; }, std::chrono::seconds(30));
            polls = g_popupBenchSends.load() - before;
            ui::test::Click(box, ui::kIdCancel);
        });
        capture.DoModal();
        const double interval = polls > 0 ? Ms(kCounted).count() / polls : 0.0;
        backToBack = polls > 0 && interval <= transaction * 1.1;
        std::printf("polls in %lld ms: %d, one every %.1f ms (target <= %.1f: no pause)\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(kCounted).count()),
                    polls, interval, transaction * 1.1);
    }

    tvx::bench::FinishHostRun(transport, *sim);
    return worst <= 1.0 && backToBack ? 0 : 3;
}
