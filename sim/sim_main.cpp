// tavrix-sim: a simulated HART instrument on a pseudo-terminal.
//
//   tavrix-sim --model kestrin --address 0 [--folder DIR] [--trace]
//
// The request keys (Keys.ini, see tvx/hart/request_keys.h) are read from the
// program folder DIR, by default the one of Tavrix beside this program.
//
// Once the terminal is ready it announces the port to Tavrix (the file
// <runtime folder>/tavrix-sim/<pid>.port, see port_announcement.h) and prints
// "PORT /dev/pts/N", then answers until it gets SIGINT, SIGTERM or SIGHUP (or
// its standard input closes, with --stdin). The file is removed on the way out.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "hart_sim.h"
#include "port_announcement.h"
#include "tvx/hart/request_keys.h"

namespace {

volatile sig_atomic_t g_stop = 0;
// How often the main loop looks at the stop flag.
constexpr int kStopCheckMs = 200;
void OnSignal(int) { g_stop = 1; }

int Usage() {
    std::fprintf(stderr, "usage: tavrix-sim [--model NAME] [--address N] [--trace] [--stdin] [--instant] [--folder DIR] [--list]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string model = "kestrin";
    int address = 0;
    bool trace = false;
    bool watchStdin = false;
    bool instant = false;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--model" && i + 1 < argc) {
            model = argv[++i];
        } else if (arg == "--address" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value < 0 || value > 15) return Usage();
            address = static_cast<int>(value);
        } else if (arg == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else if (arg == "--trace") {
            trace = true;
        } else if (arg == "--stdin") {
            watchStdin = true;
        } else if (arg == "--instant") {
            instant = true;
        } else if (arg == "--list") {
            for (const auto& name : tvx::sim::ModelRegistry::Builtin().names()) std::printf("%s\n", name.c_str());
            return 0;
        } else {
            return Usage();
        }
    }

    if (folder.empty()) tvx::hart::LoadRequestKeys();
    else tvx::hart::LoadRequestKeys(folder);

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    tvx::sim::SimOptions options;
    options.instant = instant;
    if (trace) options.trace = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    std::string error;
    auto sim = tvx::sim::Simulator::StartModel(model, static_cast<std::uint8_t>(address), &error, options);
    if (!sim) {
        std::fprintf(stderr, "tavrix-sim: %s\n", error.c_str());
        return 1;
    }
    // Announced before the PORT line, so whoever reads that line finds the file.
    tvx::sim::PortAnnouncement announcement;
    if (!announcement.Announce(sim->portPath(), &error))
        std::fprintf(stderr, "tavrix-sim: the port is not announced to Tavrix: %s\n", error.c_str());
    std::printf("PORT %s\n", sim->portPath().c_str());
    std::fflush(stdout);

    while (!g_stop) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int rc = ::poll(&p, watchStdin ? 1 : 0, kStopCheckMs);
        if (watchStdin && rc > 0) {
            char buffer[64];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
        }
    }
    announcement.Withdraw();
    sim->stop();
    return 0;
}
