// tavrix-link-bench: transactions against the simulated instrument with the
// real timing, compared with the floor that the waits and the line impose;
// then attempts whose answer comes but is rejected; then the CPU time of the
// idle receive thread.
//
// Floor of one transaction: quiet gap + RTS hold (n + 1 byte times) + the
// pause, or the answer's own line time where that ends later. "first +ms" is
// how much the first transaction of a row took beyond its floor: the pause
// starts with the first character, and before the first answer no earlier
// character has left "ReadEvent" signalled.
//
// Rejected answers: the simulated instrument answers every attempt of a
// transaction with the fault of the row (a bad check byte, another address,
// a byte count over 27, a fifth of the bytes lost), so the transaction
// fails after three attempts. An
// attempt runs from its frame (the link's debug output names it as the
// quiet-line wait begins) to the next attempt's frame or the end; its floor
// is the quiet gap it held + the RTS hold + the pause + one answer wait. The
// rows run with the instrument's 5 preambles and with 20, against an
// instrument that answers within the slave time-out and one that takes
// 100 ms: the longer answers still come in after the pause has ended.
//
//   tavrix-link-bench [--count N] [--rejected N] [--idle SECONDS]
#include <dirent.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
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
using tvx::sim::Fault;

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

// The moments the link begins each attempt: it hands the attempt's frame to
// its debug output as the quiet-line wait begins.
class AttemptClock {
public:
    void attach(HartLink& link) {
        link.SetMessageSink([this](tvx::link::LinkMessageKind kind, const std::string& text) {
            if (kind != tvx::link::LinkMessageKind::Frame || text.rfind("TX", 0) != 0) return;
            std::lock_guard lock(mutex_);
            starts_.push_back(Clock::now());
        });
    }
    std::vector<Clock::time_point> take() {
        std::lock_guard lock(mutex_);
        std::vector<Clock::time_point> out;
        out.swap(starts_);
        return out;
    }

private:
    std::mutex mutex_;
    std::vector<Clock::time_point> starts_;
};

struct RejectedRow {
    Fault fault;
    std::uint8_t command;
    std::uint8_t preambles;
};

// Rejected answers, `count` transactions a row; false when an attempt ended
// otherwise than by its answer wait. The worst ratio goes to `worst`.
bool MeasureRejected(HartLink& link, tvx::sim::Simulator& sim, const char* instrument, int count, double& worst) {
    const HartTiming& timing = link.Timing();
    AttemptClock clock;
    clock.attach(link);
    const RejectedRow rows[] = {
        {Fault::BadChecksum, 1, 5},       {Fault::WrongAddress, 1, 5},  {Fault::ByteCountOver27, 1, 5},
        {Fault::BadChecksum, 13, 20},     {Fault::WrongAddress, 13, 20}, {Fault::ByteCountOver27, 13, 20},
        {Fault::LostBytes, 1, 5},         {Fault::LostBytes, 13, 20},
    };
    tvx::sim::LineFaults lost;
    lost.share = 0.2;
    sim.setLineFaults(lost);
    // An answer before the rows, as a link that has run has had: the first
    // character of the first row's first attempt is no later than any other.
    if (!link.Transact(1).ok) {
        std::fprintf(stderr, "the instrument does not answer\n");
        return false;
    }
    std::printf("\nrejected answers (three attempts each), instrument answering %s\n", instrument);
    std::printf("%-20s %4s %9s %5s %12s %12s %8s %12s %8s\n", "fault", "cmd", "preambles", "n", "attempt ms",
                "floor ms", "ratio", "worst ms", "ratio");
    bool ok = true;
    for (const RejectedRow& row : rows) {
        sim.updateState([&](tvx::sim::InstrumentState& s) { s.responsePreambles = row.preambles; });
        sim.setFaultPlan({}, row.fault);
        double measured = 0.0;
        double floor = 0.0;
        double worstAttempt = 0.0;
        double worstAttemptFloor = 1.0;
        int attempts = 0;
        for (int i = 0; i < count; ++i) {
            clock.take();
            const int gapBefore = link.QuietGapMs();
            const auto outcome = link.Transact(row.command);
            const auto end = Clock::now();
            const std::vector<Clock::time_point> starts = clock.take();
            if (starts.size() != static_cast<std::size_t>(outcome.attemptsUsed)) {
                std::fprintf(stderr, "%s: %d attempts, %zu frames\n", tvx::sim::FaultName(row.fault),
                             outcome.attemptsUsed, starts.size());
                ok = false;
                continue;
            }
            const std::size_t frameBytes = 14;
            for (int a = 0; a < outcome.attemptsUsed; ++a) {
                const tvx::link::AttemptResult result = outcome.attempts[static_cast<std::size_t>(a)];
                // Lost bytes may leave an answer whole: that attempt is not one of the row's.
                if (result == tvx::link::AttemptResult::Answered && row.fault == Fault::LostBytes) continue;
                if (result != tvx::link::AttemptResult::AnswerTimeout) {
                    std::fprintf(stderr, "%s: attempt %d %s\n", tvx::sim::FaultName(row.fault), a + 1,
                                 tvx::link::AttemptResultName(result));
                    ok = false;
                }
                const auto from = starts[static_cast<std::size_t>(a)];
                const auto to = a + 1 < outcome.attemptsUsed ? starts[static_cast<std::size_t>(a) + 1] : end;
                const int gap = a == 0 ? gapBefore : HartTiming::kQuietGapAfterTimeoutMs;
                const double took = Ms(to - from).count();
                const double attemptFloor = Ms(timing.quietGap(gap) + timing.rtsHold(frameBytes) + timing.pause() +
                                               timing.answerWait())
                                                .count();
                measured += took;
                floor += attemptFloor;
                if (took / attemptFloor > worstAttempt / worstAttemptFloor) {
                    worstAttempt = took;
                    worstAttemptFloor = attemptFloor;
                }
                ++attempts;
            }
        }
        if (attempts == 0) return false;
        const double ratio = measured / floor;
        const double worstRatio = worstAttempt / worstAttemptFloor;
        worst = std::max(worst, worstRatio);
        std::printf("%-20s %4u %9u %5d %12.2f %12.2f %8.4f %12.2f %8.4f\n", tvx::sim::FaultName(row.fault),
                    row.command, row.preambles, attempts, measured / attempts, floor / attempts, ratio, worstAttempt,
                    worstRatio);
    }
    sim.clearFaults();
    sim.updateState([](tvx::sim::InstrumentState& s) { s.responsePreambles = 5; });
    link.SetMessageSink({});
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 20;
    int rejected = 3;
    double idleSeconds = 10.0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--count" && i + 1 < argc) {
            count = std::atoi(argv[++i]);
        } else if (arg == "--rejected" && i + 1 < argc) {
            rejected = std::atoi(argv[++i]);
        } else if (arg == "--idle" && i + 1 < argc) {
            idleSeconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: tavrix-link-bench [--count N] [--rejected N] [--idle SECONDS]\n");
            return 2;
        }
    }
    if (count < 1 || rejected < 0 || !(idleSeconds > 0.0)) return 2;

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

    bool rejectedOk = true;
    if (rejected > 0) {
        double worstRejected = 0.0;
        rejectedOk = MeasureRejected(link, *sim, "within the slave time-out", rejected, worstRejected);
        auto slow = tvx::bench::StartRealTimeSimulator(/*prompt=*/false);
        HartLink slowLink(timing);
        if (!slow || !tvx::bench::OpenSimulatorPort(slowLink, *slow)) return 1;
        slowLink.SetLongAddress({0xC5 & 0x3F, 0x0A, 0x12, 0x34, 0x56});
        rejectedOk = MeasureRejected(slowLink, *slow, "after 100 ms", rejected, worstRejected) && rejectedOk;
        slowLink.CloseCommPort();
        slow->stop();
        std::printf("rejected answers: worst attempt ratio %.4f (target <= 1.02)\n", worstRejected);
        rejectedOk = rejectedOk && worstRejected <= 1.02;
    }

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
    return rejectedOk ? 0 : 3;
}
