// tavrix-monitor-bench: the poll period of the process-value monitor with
// the real timing against the simulated instrument on a pseudo-terminal.
// Page 3.1 of the pressure family's table polls command 33 through the main
// program's transport; the time from the return of one command 33 to the
// start of the next is measured over the polls and compared with the
// entry's pause (within 2 %). Then a click on page 1.1 while the monitor
// polls: the time until that page's first command starts, against one
// transaction time.
//
//   tavrix-monitor-bench [--polls N]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/bench/bench_setup.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/pressure/pressure_table.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/plugin/plugin.h"
#include "ui/ui.h"

namespace {

using tvx::bench::Clock;
using tvx::bench::Ms;

struct Stamp {
    int command;
    Clock::time_point start;
    Clock::time_point end;
};
std::mutex gMutex;
std::vector<Stamp> gStamps;
tvx::hart::HartCallbacks gHost;

int TimedSend(int command) {
    const auto start = Clock::now();
    const int ok = gHost.sendHartCommand(command);
    std::lock_guard<std::mutex> l(gMutex);
    gStamps.push_back({command, start, Clock::now()});
    return ok;
}

std::vector<Stamp> Stamps() {
    std::lock_guard<std::mutex> l(gMutex);
    return gStamps;
}

}  // namespace

int main(int argc, char** argv) {
    int polls = 30;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--polls" && i + 1 < argc) {
            polls = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: tavrix-monitor-bench [--polls N]\n");
            return 2;
        }
    }
    if (polls < 2) return 2;
    setenv("TAVRIX_TIME_SCALE", "1", 1);

    auto sim = tvx::bench::StartRealTimeSimulator(/*prompt=*/true);
    if (!sim) return 1;
    tvx::link::HartLink link(tvx::link::HartTiming::Standard());
    tvx::host::HostTransport transport(link);
    if (!tvx::bench::OpenSimulatorPort(transport, *sim)) return 1;
    if (!tvx::bench::InitHeadlessUi()) return 1;

    gHost = tvx::host::HostHartCallbacks();
    tvx::hart::HartCallbacks timed = gHost;
    timed.sendHartCommand = &TimedSend;
    {
        tvx::plugin::Plugin plugin(tvx::pages::pressure::Profile("Kestrin_RP"));
        plugin.GetHartHandle(timed);
        tvx::hart::HartTransport& hart = tvx::hart::PluginTransport();
        if (hart.RunHartCommand(0) != 1) {
            std::fprintf(stderr, "the instrument does not answer\n");
            return 1;
        }
        const auto pause = plugin.Profile().Find(3, 1)->options.Get<tvx::pages::PvMonitorOptions>().pause;
        auto count33 = [] {
            int n = 0;
            for (const Stamp& s : Stamps()) n += s.command == 33;
            return n;
        };
        plugin.SetBtnDown(3, 1);
        ui::WaitServing([&] { return count33() >= polls + 1; }, std::chrono::seconds(120));

        // A click on page 1.1 while the monitor polls.
        const auto clicked = Clock::now();
        plugin.SetBtnDown(1, 1);
        const std::vector<Stamp> stamps = Stamps();

        std::vector<Stamp> poll;
        for (const Stamp& s : stamps)
            if (s.command == 33) poll.push_back(s);
        double worst = 0.0;
        double transaction = 0.0;
        std::printf("pause %lld ms; %5s %12s %12s\n", static_cast<long long>(pause.count()), "poll", "33 took ms",
                    "gap ms");
        for (std::size_t i = 1; i < poll.size() && i <= static_cast<std::size_t>(polls); ++i) {
            const double gap = Ms(poll[i].start - poll[i - 1].end).count();
            const double took = Ms(poll[i].end - poll[i].start).count();
            transaction = std::max(transaction, took);
            worst = std::max(worst, std::abs(gap - static_cast<double>(pause.count())) / static_cast<double>(pause.count()));
            std::printf("%20zu %12.1f %12.1f\n", i, took, gap);
        }
        double toFirst = -1.0;
        for (const Stamp& s : stamps)
            if (s.start >= clicked && s.command != 33) {
                toFirst = Ms(s.start - clicked).count();
                break;
            }
        std::printf("worst deviation of the gap from the pause: %.2f %% (target <= 2 %%)\n", worst * 100.0);
        std::printf("click on 1.1 to its first command: %.1f ms; one transaction %.1f ms (target: within it)\n",
                    toFirst, transaction);
        const bool ok = worst <= 0.02 && toFirst >= 0.0 && toFirst <= transaction;
        plugin.TerminalDll();
        tvx::bench::FinishHostRun(transport, *sim);
        return ok ? 0 : 3;
    }
}
