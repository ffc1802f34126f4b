// tavrix-link-bench: transactions against the simulated instrument with the
// real timing, compared with the floor that the waits and the line impose;
// then the CPU time of the idle receive thread.
//
// Floor of one transaction: quiet gap + RTS hold (n + 1 byte times) + the
// pause, or the answer's own line time where that ends later. "first +ms" is
// how much the first transaction of a row took beyond its floor: the pause
// starts with the first character, and before the first answer no earlier
// character has left "ReadEvent" signalled.
//
//   tavrix-link-bench [--count N] [--idle SECONDS]
#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tvx/bench/bench_setup.h"

namespace {

using tvx::bench::Clock;
using tvx::bench::Ms;
using tvx::link::HartLink;
using tvx::link::HartTiming;

struct Probe {
    const char* name;
    std::uint8_t command;
    std::size_t answerDataBytes;  // data bytes of the kestrin answer
};

// On-CPU time of the thread named `name` in this process, in nanoseconds
// (from /proc/self/task/*/schedstat); -1 when there is none.
long long ThreadCpuNs(std::string_view name) {
    DIR* dir = ::opendir("/proc/self/task");
    if (!dir) return -1;
    long long result = -1;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const std::string base = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm(base + "/comm");
        std::string threadName;
        std::getline(comm, threadName);
        if (threadName != name) continue;
        std::ifstream stat(base + "/schedstat");
        long long onCpu = -1;
        if (stat >> onCpu) result = onCpu;
    }
    ::closedir(dir);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 20;
    double idleSeconds = 10.0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--count" && i + 1 < argc) {
            count = std::atoi(argv[++i]);
        } else if (arg == "--idle" && i + 1 < argc) {
            idleSeconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: tavrix-link-bench [--count N] [--idle SECONDS]\n");
            return 2;
        }
    }
    if (count < 1 || !(idleSeconds > 0.0)) return 2;

    const HartTiming timing = HartTiming::Standard();
    auto sim = tvx::bench::StartRealTimeSimulator(/*prompt=*/true);
    if (!sim) return 1;
    HartLink link(timing);
    if (!tvx::bench::OpenSimulatorPort(link, *sim)) return 1;
    link.SetLongAddress({0xC5 & 0x3F, 0x0A, 0x12, 0x34, 0x56});

    const Probe probes[] = {{"command 0 (short frame)", 0, 12}, {"command 1", 1, 5}, {"command 13", 13, 21}};
    std::printf("%-26s %5s %12s %12s %8s %14s\n", "transaction", "n", "measured ms", "floor ms", "ratio",
                "first +ms");
    double worst = 0.0;
    for (const Probe& p : probes) {
        double measured = 0.0;
        double floor = 0.0;
        double first = 0.0;
        int done = 0;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t frameBytes = p.command == 0 ? 10 : 14;
            const std::size_t answerBytes = 5 + 1 + (p.command == 0 ? 1 : 5) + 1 + 1 + 2 + p.answerDataBytes + 1;
            const double gap = Ms(timing.quietGap(link.QuietGapMs())).count();
            const double rts = Ms(timing.rtsHold(frameBytes)).count();
            const double afterSend = std::max(Ms(timing.pause()).count(), Ms(timing.lineTime(answerBytes)).count());
            const auto start = Clock::now();
            const auto outcome = link.Transact(p.command);
            const double elapsed = Ms(Clock::now() - start).count();
            if (!outcome.ok || outcome.attemptsUsed != 1) {
                std::fprintf(stderr, "%s: %s after %d attempts\n", p.name, tvx::link::AttemptResultName(outcome.last()),
                             outcome.attemptsUsed);
                continue;
            }
            if (done == 0) first = elapsed - (gap + rts + afterSend);
            measured += elapsed;
            floor += gap + rts + afterSend;
            ++done;
        }
        if (done == 0) return 1;
        const double ratio = measured / floor;
        worst = std::max(worst, ratio);
        std::printf("%-26s %5d %12.2f %12.2f %8.4f %14.2f\n", p.name, done, measured / done, floor / done, ratio,
                    first);
    }
    std::printf("worst ratio %.4f (target <= 1.02)\n", worst);

    // Idle: the port stays open, nothing is sent.
    const long long before = ThreadCpuNs("hart-rx");
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    const long long after = ThreadCpuNs("hart-rx");
    if (before < 0 || after < 0) {
        std::fprintf(stderr, "receive thread not found\n");
        return 1;
    }
    std::printf("receive thread CPU while idle for %.0f s: %.6f s (target <= 0.01 s per 10 s)\n", idleSeconds,
                static_cast<double>(after - before) / 1e9);
    link.CloseCommPort();
    sim->stop();
    return 0;
}
