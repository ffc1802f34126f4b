// tavrix-monitor-bench: the poll period of the process-value monitor with
// the real timing against the simulated instrument on a pseudo-terminal.
// Page 3.1 of the pressure family's table polls command 33 through the main
// program's transport; the time from the return of one command 33 to the
// start of the next is measured over the polls and compared with the
// entry's pause (within 2 %), and the period, from the start of one poll to
// the start of the next, with the pause + the quiet gap the link held + the
// transaction's floor (the RTS hold of its frame and the link's pause after
// the first character), within 2 %: a page's pause keeps its length and the
// quiet gap is waited after it. Then a click on page 1.1 while the monitor
// polls: the time until that page's first command starts, against one
// transaction time.
//
// Then the key test of page 6.3 (command 244), stopped at a different
// moment of its poll cycle each round (in a transaction or in the pause):
// by a click on page 1.1, or by "停止" followed by that click. The key test
// may finish the transaction it is in, nothing more: no 244 starts after the
// stop (the click, or the end of the wait the page makes there, heard from
// the page's wait itself: "停止"'s, or a page click's), and page 1.1's
// first command starts within the hand-over bound (kHandOverMs, printed with
// the worst hand-over measured) of the end of the 244 that was in flight at
// the stop, or of the stop itself when it fell in a pause.
//
// With --model tolvane the pages are Tolvane's (its monitor's pause, its key
// test) against the simulated Tolvane instrument; with --model nalbet the
// level family's entry (Nalbet's table against the simulated "nalbet", its
// monitor pausing 300 ms; its key test polls without a pause, and a page
// click stops it as "停止" does, after its box: the time to page 1.1's first
// command is counted after that 800 ms wait); with --model fenrow Fenrow's
// monitor (its 700 ms pause and its rows' codes; it has no key test) against
// the simulated "fenrow"; with --model wendrik the flow family's entry
// (Wendrik's table against the simulated "wendrik", its monitor pausing
// 1000 ms, its three-key test); with --model kalvent the vibration
// transmitter's monitor (1000 ms, the request [2, 0, 1, 4]) against the
// simulated "kalvent", the poll and the click only; with --model jorvale the
// temperature family's entry (Jorvale's table against the simulated
// "jorvale": its monitor pausing 500 ms and waiting 800 ms before a stop
// waits for the poll, so the click on page 1.1 is measured against that wait
// and one transaction; its key test at 6.2); with --model quellan the
// Quellan layer's (Quellan's table against the simulated "quellan": the
// level family's monitor pausing 300 ms, its key test at 6.2); with --model
// ulmarin the target-flow room's entry (Ulmarin's table against the
// simulated "ulmarin": its monitor pausing 1000 ms with the flow rows'
// request [2, 0, 1, 5]), the poll and the click only; with --model galvent
// the vortex room's entry (Galvent's table against the simulated
// "galvent": its monitor 3.1 pausing 1000 ms, then its vortex signal
// monitor 3.2 pausing 300 ms, each with the click on page 1.1; its key test
// is Wendrik's and not measured again); with --model corvel the
// torque-tube room's entry (Corvel's table against the simulated "corvel":
// its monitor pausing 1000 ms with the request [2, 0, 1, 3], and its
// four-key test at 6.3, stopped within its 800 ms wait and one
// transaction); with --model elvaro the two-float entry (Elvaro's table
// against the simulated "elvaro": its monitor pausing 1000 ms, and its
// three-key test at 6.3); with --model mervale the other maker's entry (Mervale's
// table against the simulated "mervale": its monitor polls 1, then 2,
// pausing 50 ms after each pair, so the gap from the end of a 2 to the
// start of the next 1 is measured, and the click on page 1.1 must find no
// poll command after it and page 1.1's first command within one
// transaction), the poll and the click only. The default is
// Kestrin_RP's against "kestrin".
//
// With --model jorvale and --model wendrik also the key press on the
// three-key test page (Jorvale's 6.2, Wendrik's 6.3; both poll command 244
// without a pause): the simulated instrument's key script holds ZERO
// pressed for a few polls between released ones, once a round; the time
// from the end of the first 244 whose answer carries the press until the
// page shows ZERO "按下" is compared with one transaction time.
//
//   tavrix-monitor-bench [--polls N] [--rounds N]
//                        [--model kestrin|tolvane|nalbet|quellan|fenrow|wendrik|galvent|kalvent|jorvale|ulmarin|corvel|elvaro|mervale]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pressure/pressure_commands.h"
#include "profile.h"
#include "../../plugins/Kalvent/src/profile.h"
#include "tvx/bench/bench_setup.h"
#include "tvx/hart/hart_transport.h"
#include "../../plugins/Elvaro/src/profile.h"
#include "tvx/pages/corvel/corvel_table.h"
#include "tvx/pages/flow/flow_table.h"
#include "tvx/pages/key_test_dlg.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/quellan/quellan_table.h"
#include "tvx/pages/target/target_table.h"
#include "tvx/pages/pressure/indexed_parameter_table.h"
#include "tvx/pages/pressure/pressure_table.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/temperature/temperature_table.h"
#include "tvx/pages/three_key_test_dlg.h"
#include "tvx/pages/vortex/vortex_monitor_dlg.h"
#include "tvx/pages/vortex/vortex_table.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/plugin.h"
#include "ui/ui.h"

// Fenrow's profile (plugins/Fenrow/src/profile.h, whose file name Tolvane's
// shares).
namespace fenrow {
tvx::plugin::PluginProfile Profile();
}

namespace {

using tvx::bench::Clock;
using tvx::bench::Ms;
using tvx::bench::Stamp;
using tvx::bench::Stamps;

int Count(int command) {
    int n = 0;
    for (const Stamp& s : Stamps()) n += s.command == command;
    return n;
}

// The first command other than `except` that started at or after `from`;
// -1 ms when there is none.
double ToFirstCommand(Clock::time_point from, int except) {
    for (const Stamp& s : Stamps())
        if (s.start >= from && s.command != except) return Ms(s.start - from).count();
    return -1.0;
}

// The longest transaction of `command` so far.
double LongestTransaction(int command) {
    double longest = 0.0;
    for (const Stamp& s : Stamps())
        if (s.command == command) longest = std::max(longest, Ms(s.end - s.start).count());
    return longest;
}

// The time from the end of the last transaction of `command` that ended
// before `at` until `at`.
double SinceLastEnd(Clock::time_point at, int command) {
    double since = -1.0;
    for (const Stamp& s : Stamps())
        if (s.command == command && s.end <= at) since = Ms(at - s.end).count();
    return since;
}

// The floor of one transaction after its quiet gap: the RTS hold of its
// frame ((n + 1) byte times) and the link's pause. (The first character of
// an answer after an answer is no wait: "ReadEvent" is still signalled by
// the last one's later bytes.)
double TransactionFloor(const Stamp& s) {
    const std::size_t frame = (s.command == 0 ? 10u : 14u) + s.requestBytes;
    return (static_cast<double>(frame) + 1.0) * tvx::link::HartTiming::kRtsHoldPerByteMs +
           tvx::link::HartTiming::kPauseMs;
}

// The longest time from the start of one transaction of `command` to the
// start of the next, after the first `skip` of them.
double PollCycle(int command, int skip) {
    double longest = 0.0;
    std::optional<Clock::time_point> last;
    for (const Stamp& s : Stamps()) {
        if (s.command != command || skip-- > 0) continue;
        if (last) longest = std::max(longest, Ms(s.start - *last).count());
        last = s.start;
    }
    return longest;
}

// From the end of the key test's last transaction (or the stop, when the
// stop fell in a pause) to the start of the next page's first command: the
// worker's end, the page change and the next page's start, no transaction.
// A 244 that starts within this much of the stop's nominal moment counts as
// in flight: the user-interface thread's wait may end that much later than
// asked (it serves paint meanwhile) before it tells the worker to stop.
constexpr double kHandOverMs = 50.0;

// Page 6.3's key test stopped `rounds` times by a click on page 1.1 and
// `rounds` times by "停止" and that click; true when after every stop no
// 244 started and page 1.1's first command followed the end of the one in
// flight within the hand-over bound.
bool MeasureKeyTestStops(tvx::plugin::Plugin& plugin, int rounds, int keySub) {
    using tvx::pages::CKeyTestDlg;
    constexpr int kKeys = CKeyTestDlg::kCommandKeys;
    // The stop button's wait: the entry's own where its page has one.
    const tvx::plugin::PageEntry* entry = plugin.Profile().Find(6, keySub);
    std::chrono::milliseconds wait = CKeyTestDlg::kButtonWait;
    // A page click that stops the test as "停止" does (after its box), with
    // the button's wait.
    bool leaveAsStop = false;
    // The three-key test page waits its stop wait on every stop, its
    // transaction in flight ending within it.
    const bool threeKeys = entry && entry->options.Holds<tvx::pages::KeyTestOptions>();
    if (threeKeys) wait = entry->options.Get<tvx::pages::KeyTestOptions>().stopWait;
    if (entry && entry->options.Holds<tvx::pages::PictureKeyTestOptions>()) {
        const auto& o = entry->options.Get<tvx::pages::PictureKeyTestOptions>();
        wait = o.buttonWait;
        leaveAsStop = o.leftBox.has_value();
    }
    const double buttonWait = Ms(tvx::plugin::PageTime(wait)).count();

    struct Round {
        bool byStop;
        double stopAt;     // after the end of the last poll before it, ms
        double latency;    // from the stop to page 1.1's first command, ms
        double waited;     // the stop's own wait (the page's), ms
        double inFlight;   // from the stop to the end of the 244 in flight (0 in a pause), ms
        double handOver;   // from that end to page 1.1's first command, ms
        int lateStarts;    // 244s that started after the stop
    };
    std::vector<Round> done;
    // The stop's wait on the user-interface thread ("停止", or a page click
    // with a wait of its own): when it began and how long it was asked to
    // be, heard from the page's wait itself.
    std::optional<Clock::time_point> waitBegan;
    std::chrono::milliseconds waitAsked{0};
    tvx::plugin::ObservePageWaits([&](std::chrono::milliseconds ms) {
        if (waitBegan || ms.count() <= 0) return;
        waitBegan = Clock::now();
        waitAsked = ms;
    });
    double cycle = 0.0;
    for (int round = 0; round < 2 * rounds; ++round) {
        const bool byStop = round >= rounds;
        plugin.SetBtnDown(6, keySub);
        ui::Dialog* page = ui::test::FindDialog(CKeyTestDlg::kDialogId).OwnerDialog();
        if (!page) {
            std::fprintf(stderr, "page 6.%d is not shown\n", keySub);
            return false;
        }
        const int before = Count(kKeys);
        ui::test::Click(*page, CKeyTestDlg::kStartButton);
        // The first polls measure the cycle; the rounds of each kind stop at
        // an even spread of moments over it, counted from the end of a poll
        // (the table shows where each stop fell).
        if (!ui::WaitServing([&] { return Count(kKeys) >= before + 2; }, std::chrono::seconds(30))) {
            std::fprintf(stderr, "the key test does not poll\n");
            return false;
        }
        if (cycle == 0.0) cycle = PollCycle(kKeys, before);
        // The stops by "停止" half a step later: a page click at 0 and one
        // of them early in the cycle both fall in the pause.
        const double stopAt = cycle * ((round % rounds) + (byStop ? 0.5 : 0.0)) / rounds;
        // "停止" is pressed its wait earlier, or a cycle later less its wait.
        double pressAt = stopAt;
        if (byStop) {
            pressAt -= buttonWait;
            while (pressAt < 0.0) pressAt += cycle;
        }
        const Clock::time_point polled = Stamps().back().end;
        const auto target = polled + std::chrono::duration_cast<Clock::duration>(Ms(pressAt));
        ui::WaitServing([&] { return Clock::now() >= target; }, std::chrono::seconds(30));
        const Clock::time_point pressed = Clock::now();
        waitBegan.reset();
        if (byStop) ui::test::Click(*page, CKeyTestDlg::kStopButton);
        if (leaveAsStop && !byStop) ui::test::ExpectMessageBox(ui::kIdOk);
        const Clock::time_point clicked = Clock::now();
        plugin.SetBtnDown(1, 1);
        // The stop: the end of its wait where it has one (as the page's wait
        // heard it began, else from the press or click), else the click.
        Clock::time_point stopped = byStop ? pressed : clicked;
        const bool waits = byStop || leaveAsStop || threeKeys;
        if (waitBegan && waitAsked.count() > 0) {
            stopped = std::max(stopped, *waitBegan + tvx::plugin::PageTime(waitAsked));
        } else if (waits) {
            stopped += tvx::plugin::PageTime(wait);
            waitAsked = wait;
            waitBegan = byStop ? pressed : clicked;
        }
        const auto slack = std::chrono::duration_cast<Clock::duration>(Ms(kHandOverMs));
        Clock::time_point lastEnd = stopped;
        std::optional<Clock::time_point> next;
        int late = 0;
        for (const Stamp& s : Stamps()) {
            if (s.start < pressed) continue;
            if (s.command == kKeys) {
                if (s.start < stopped + slack) lastEnd = std::max(lastEnd, s.end);
                else ++late;
            } else if (!next && s.start >= stopped) {
                next = s.start;
            }
        }
        // A 244 in flight at the press itself started before it.
        for (const Stamp& s : Stamps())
            if (s.command == kKeys && s.start < pressed && s.end > stopped) lastEnd = std::max(lastEnd, s.end);
        const double latency = next ? Ms(*next - stopped).count() : -1.0;
        const double handOver = next ? Ms(*next - lastEnd).count() : -1.0;
        const double waitedMs = waitBegan ? Ms(tvx::plugin::PageTime(waitAsked)).count() : 0.0;
        waitAsked = std::chrono::milliseconds{0};
        done.push_back(
            {byStop, SinceLastEnd(stopped, kKeys), latency, waitedMs, Ms(lastEnd - stopped).count(), handOver, late});
    }
    tvx::plugin::ObservePageWaits({});

    const double transaction = LongestTransaction(kKeys);
    std::printf("key test: one transaction (command 244, longest) %.1f ms; poll cycle %.1f ms\n", transaction,
                cycle);
    std::printf("%5s %-10s %12s %10s %18s %14s %13s %11s\n", "round", "stopped by", "stop at ms", "wait ms",
                "to 1.1 command ms", "in flight ms", "hand-over ms", "244s after");
    double worst[2] = {0.0, 0.0};
    int late = 0;
    bool ok = true;
    for (std::size_t i = 0; i < done.size(); ++i) {
        const Round& r = done[i];
        ok = ok && r.latency >= 0.0 && r.handOver >= 0.0;
        worst[r.byStop] = std::max(worst[r.byStop], r.handOver);
        late += r.lateStarts;
        std::printf("%5zu %-10s %12.1f %10.0f %18.1f %14.1f %13.1f %11d\n", i + 1, r.byStop ? "stop" : "page 1.1",
                    r.stopAt, r.waited, r.latency, r.inFlight, r.handOver, r.lateStarts);
    }
    std::printf("key test stopped by a page click: worst hand-over %.1f ms, after the page's own wait "
                "(target <= %.0f ms after the 244 in flight)\n",
                worst[0], kHandOverMs);
    std::printf("key test stopped by its stop button: worst hand-over %.1f ms, after the button's %.0f ms wait "
                "(target <= %.0f ms)\n",
                worst[1], buttonWait, kHandOverMs);
    std::printf("key test: 244s started after a stop: %d (target 0)\n", late);
    return ok && late == 0 && worst[0] <= kHandOverMs && worst[1] <= kHandOverMs;
}

// The three-key test page (`keySub` of menu 6) started once against a key
// script that presses ZERO `rounds` times; true when every press was shown
// within one transaction time of the end of the first poll that carried it.
bool MeasureKeyPressShown(tvx::plugin::Plugin& plugin, tvx::sim::Simulator& sim, int rounds, int keySub) {
    using tvx::pages::CThreeKeyTestDlg;
    using tvx::sim::pressure::KeyBytes;
    constexpr int kKeys = CThreeKeyTestDlg::kCommandKeys;
    // ZERO (bit 0x02 of the first byte) held down, the other two released.
    constexpr KeyBytes kReleased = tvx::sim::pressure::kThreeKeysReleased;
    constexpr KeyBytes kZeroPressed{static_cast<std::uint8_t>(kReleased[0] & ~0x02u), kReleased[1], kReleased[2]};
    // Per round: released for kLead polls, then pressed for kHeld polls.
    constexpr int kLead = 3;
    constexpr int kHeld = 3;
    std::vector<KeyBytes> rows;
    std::vector<int> pressRows;  // the row (the n-th 244 of the test) of each press
    for (int round = 0; round < rounds; ++round) {
        rows.insert(rows.end(), kLead, kReleased);
        pressRows.push_back(static_cast<int>(rows.size()));
        rows.insert(rows.end(), kHeld, kZeroPressed);
    }
    rows.insert(rows.end(), kLead, kReleased);  // the last row stays

    plugin.SetBtnDown(6, keySub);
    ui::Dialog* page = ui::test::FindDialog(CThreeKeyTestDlg::kDialogId).OwnerDialog();
    const tvx::plugin::PageEntry* entry = plugin.Profile().Find(6, keySub);
    if (!page || !entry || !entry->options.Holds<tvx::pages::KeyTestOptions>()) {
        std::fprintf(stderr, "page 6.%d is not the three-key test\n", keySub);
        return false;
    }
    const int zeroText = entry->options.Get<tvx::pages::KeyTestOptions>().keys.at(0).stateText;

    sim.updateState([&](tvx::sim::InstrumentState& s) { tvx::sim::pressure::SetKeyScript(s, rows); });
    const std::size_t requestsBefore = sim.requestsToUs().size();
    const Clock::time_point started = Clock::now();
    ui::test::Click(*page, CThreeKeyTestDlg::kStartButton);

    // The moments the page turned ZERO's text to "按下", seen right after the
    // posted work that set it has run.
    std::vector<Clock::time_point> shown;
    bool wasPressed = true;  // a press counts once the page has shown a release
    const auto polls = [&] {
        int n = 0;
        for (const Stamp& s : Stamps()) n += s.command == kKeys && s.start >= started;
        return n;
    };
    const int wanted = static_cast<int>(rows.size()) + 1;
    const bool polled = ui::WaitServing(
        [&] {
            const bool pressed = page->GetItemText(zeroText) == CThreeKeyTestDlg::kPressedText;
            if (pressed && !wasPressed) shown.push_back(Clock::now());
            wasPressed = pressed;
            return polls() >= wanted;
        },
        std::chrono::seconds(60));
    ui::test::Click(*page, CThreeKeyTestDlg::kStopButton);
    if (!polled) {
        std::fprintf(stderr, "the key test does not poll\n");
        return false;
    }

    std::vector<Stamp> keyPolls;
    for (const Stamp& s : Stamps())
        if (s.command == kKeys && s.start >= started) keyPolls.push_back(s);
    // Each answer takes one row of the script: a poll the host sent twice
    // (a retry) would shift the rows against the transactions counted here.
    std::size_t answered = 0;
    const std::vector<tvx::sim::RequestRecord> requests = sim.requestsToUs();
    for (std::size_t i = requestsBefore; i < requests.size(); ++i) answered += requests[i].command == kKeys;
    const bool aligned = answered >= keyPolls.size() && answered <= keyPolls.size() + 1;
    if (!aligned)
        std::fprintf(stderr, "the instrument answered %zu key polls for %zu transactions: rows not aligned\n",
                     answered, keyPolls.size());

    const double transaction = LongestTransaction(kKeys);
    std::printf("key press on page 6.%d: one transaction (command 244, longest) %.1f ms\n", keySub, transaction);
    std::printf("%5s %10s %22s %8s\n", "press", "poll", "poll end to shown ms", "ratio");
    double worst = 0.0;
    bool ok = aligned && shown.size() == pressRows.size();
    if (shown.size() != pressRows.size())
        std::fprintf(stderr, "%zu presses scripted, %zu shown\n", pressRows.size(), shown.size());
    for (std::size_t i = 0; i < pressRows.size() && i < shown.size(); ++i) {
        const Stamp& carrier = keyPolls.at(static_cast<std::size_t>(pressRows[i]));
        const double latency = Ms(shown[i] - carrier.end).count();
        const double ratio = latency / transaction;
        ok = ok && latency >= 0.0;
        worst = std::max(worst, ratio);
        std::printf("%5zu %10d %22.2f %8.3f\n", i + 1, pressRows[i] + 1, latency, ratio);
    }
    std::printf("key press shown: worst ratio %.3f (target <= 1: within one transaction time)\n", worst);
    return ok && worst <= 1.0;
}

// The loop-reading monitor of 3.1 (1, then 2, then the pause): the gap from
// the end of each 2 to the start of the next 1 against the pause (within
// 2 %), then a click on page 1.1: no 1 or 2 may start after it, and page
// 1.1's first command (0) follows the end of the poll command in flight
// within one transaction time.
bool MeasureLoopReadingPoll(tvx::plugin::Plugin& plugin, std::chrono::milliseconds pause, int polls) {
    constexpr int kPrimary = 1, kCurrent = 2, kPageOneFirst = 0;
    const std::size_t before = Stamps().size();
    const int pairsBefore = Count(kCurrent);
    plugin.SetBtnDown(3, 1);
    ui::WaitServing([&] { return Count(kCurrent) >= pairsBefore + polls + 1; }, std::chrono::seconds(120));
    const auto clicked = Clock::now();
    plugin.SetBtnDown(1, 1);
    const std::vector<Stamp> all = Stamps();
    const std::vector<Stamp> stamps(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());

    std::printf("pause %lld ms; %5s %12s %12s %12s %12s %12s %8s\n", static_cast<long long>(pause.count()), "pair",
                "1 took ms", "2 took ms", "gap ms", "period ms", "expected ms", "ratio");
    double worst = 0.0;
    double worstPeriod = 0.0;
    double transaction = 0.0;
    double periods = 0.0;
    double expectedPeriods = 0.0;
    int pair = 0;
    for (std::size_t i = 0; i + 2 < stamps.size() && pair < polls; ++i) {
        const Stamp& one = stamps[i];
        const Stamp& two = stamps[i + 1];
        const Stamp& next = stamps[i + 2];
        if (one.command != kPrimary || two.command != kCurrent || next.command != kPrimary || next.start > clicked) continue;
        const double gap = Ms(next.start - two.end).count();
        const double tookOne = Ms(one.end - one.start).count();
        const double tookTwo = Ms(two.end - two.start).count();
        // A pair's period: both transactions, each after its quiet gap, and the pause.
        const double period = Ms(next.start - one.start).count();
        const double expected = static_cast<double>(pause.count()) + one.gapMs + TransactionFloor(one) + two.gapMs +
                                TransactionFloor(two);
        transaction = std::max({transaction, tookOne, tookTwo});
        worst = std::max(worst, std::abs(gap - static_cast<double>(pause.count())) / static_cast<double>(pause.count()));
        worstPeriod = std::max(worstPeriod, std::abs(period - expected) / expected);
        periods += period;
        expectedPeriods += expected;
        std::printf("%20d %12.1f %12.1f %12.1f %12.1f %12.1f %8.4f\n", ++pair, tookOne, tookTwo, gap, period, expected,
                    period / expected);
    }
    // After the click: no poll command starts; page 1.1's first command
    // follows the one in flight.
    int late = 0;
    Clock::time_point lastEnd = clicked;
    std::optional<Clock::time_point> pageOne;
    for (const Stamp& s : stamps) {
        if (s.command == kPrimary || s.command == kCurrent) {
            if (pageOne) continue;   // page 1.1 reads 1 itself
            if (s.start >= clicked) ++late;
            else lastEnd = std::max(lastEnd, s.end);
        } else if (s.command == kPageOneFirst && s.start >= clicked && !pageOne) {
            pageOne = s.start;
        }
    }
    const double toFirst = pageOne ? Ms(*pageOne - clicked).count() : -1.0;
    const double handOver = pageOne ? Ms(*pageOne - lastEnd).count() : -1.0;
    std::printf("worst deviation of the gap from the pause: %.2f %% over %d pairs (target <= 2 %%)\n", worst * 100.0,
                pair);
    std::printf("period %.1f ms against pause + gaps + transactions %.1f ms (ratio %.4f); worst deviation %.2f %% "
                "(target <= 2 %%)\n",
                pair ? periods / pair : 0.0, pair ? expectedPeriods / pair : 0.0,
                expectedPeriods > 0.0 ? periods / expectedPeriods : 0.0, worstPeriod * 100.0);
    std::printf("click on 1.1 to its first command: %.1f ms, %.1f ms after the poll command in flight; one "
                "transaction %.1f ms (target: within it); poll commands started after the click: %d (target 0)\n",
                toFirst, handOver, transaction, late);
    return pair >= polls - 1 && worst <= 0.02 && worstPeriod <= 0.02 && pageOne && toFirst <= transaction && late == 0;
}

}  // namespace

int main(int argc, char** argv) {
    int polls = 30;
    int rounds = 4;
    std::string model = "kestrin";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--polls" && i + 1 < argc) {
            polls = std::atoi(argv[++i]);
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (arg == "--model" && i + 1 < argc) {
            model = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: tavrix-monitor-bench [--polls N] [--rounds N] "
                         "[--model kestrin|tolvane|nalbet|quellan|fenrow|wendrik|galvent|kalvent|jorvale|ulmarin|corvel|elvaro|mervale]\n");
            return 2;
        }
    }
    if (polls < 2 || rounds < 1 ||
        (model != "kestrin" && model != "tolvane" && model != "nalbet" && model != "quellan" && model != "fenrow" &&
         model != "wendrik" && model != "galvent" &&
         model != "kalvent" && model != "jorvale" && model != "ulmarin" && model != "corvel" && model != "elvaro" &&
         model != "mervale"))
        return 2;
    // The pages whose key test is not measured here.
    const bool noKeyTest = model == "fenrow" || model == "kalvent" || model == "ulmarin" || model == "galvent" ||
                           model == "mervale";
    const bool temperature = model == "jorvale";
    setenv("TAVRIX_TIME_SCALE", "1", 1);

    auto sim = tvx::bench::StartRealTimeSimulator(/*prompt=*/true, model);
    if (!sim) return 1;
    tvx::link::HartLink link(tvx::link::HartTiming::Standard());
    tvx::host::HostTransport transport(link);
    if (!tvx::bench::OpenSimulatorPort(transport, *sim)) return 1;
    if (!tvx::bench::InitHeadlessUi()) return 1;

    const tvx::hart::HartCallbacks timed = tvx::bench::TimedHostCallbacks(&link);
    {
        tvx::plugin::Plugin plugin(model == "tolvane"  ? tolvane::Profile()
                                   : model == "nalbet" ? tvx::pages::level::Profile("Nalbet")
                                   : model == "quellan" ? tvx::pages::quellan::Profile("Quellan")
                                   : temperature       ? tvx::pages::temperature::Profile("Jorvale")
                                   : model == "fenrow" ? fenrow::Profile()
                                   : model == "wendrik" ? tvx::pages::flow::Profile("Wendrik")
                                   : model == "galvent" ? tvx::pages::vortex::Profile("Galvent")
                                   : model == "kalvent" ? kalvent::Profile()
                                   : model == "ulmarin" ? tvx::pages::target::Profile("Ulmarin", "UlmarinPRINT")
                                   : model == "corvel" ? tvx::pages::corvel::Profile("Corvel", "CorvelPRINT")
                                   : model == "elvaro" ? elvaro::Profile()
                                   : model == "mervale" ? tvx::pages::pressure::IndexedParameterProfile("Mervale")
                                                       : tvx::pages::pressure::Profile("Kestrin_RP"));
        plugin.GetHartHandle(timed);
        tvx::hart::HartTransport& hart = tvx::hart::PluginTransport();
        if (hart.RunHartCommand(0) != 1) {
            std::fprintf(stderr, "the instrument does not answer\n");
            return 1;
        }
        const auto& monitor = plugin.Profile().Find(3, 1)->options.Get<tvx::pages::PvMonitorOptions>();
        // One monitor at entry 3.`sub`: its poll period and a click on 1.1.
        const auto measure = [&](int sub, std::chrono::milliseconds pause, double stopPause) {
            const int before = Count(33);
            plugin.SetBtnDown(3, sub);
            ui::WaitServing([&] { return Count(33) >= before + polls + 1; }, std::chrono::seconds(120));

            // A click on page 1.1 while the monitor polls.
            const auto clicked = Clock::now();
            plugin.SetBtnDown(1, 1);
            const std::vector<Stamp> stamps = Stamps();

            std::vector<Stamp> poll;
            for (const Stamp& s : stamps)
                if (s.command == 33) poll.push_back(s);
            // Only this monitor's polls.
            poll.erase(poll.begin(), poll.begin() + std::min<std::ptrdiff_t>(before, std::ssize(poll)));
            double worst = 0.0;
            double worstPeriod = 0.0;
            double transaction = 0.0;
            double periods = 0.0;
            double expectedPeriods = 0.0;
            int counted = 0;
            std::printf("pause %lld ms; %5s %12s %12s %12s %12s %8s\n", static_cast<long long>(pause.count()), "poll",
                        "33 took ms", "gap ms", "period ms", "expected ms", "ratio");
            for (std::size_t i = 1; i < poll.size() && i <= static_cast<std::size_t>(polls); ++i) {
                const double gap = Ms(poll[i].start - poll[i - 1].end).count();
                const double took = Ms(poll[i].end - poll[i].start).count();
                // From the start of the poll before: its transaction, the
                // pause, then this poll's quiet gap, which the link waits
                // after the pause.
                const double period = Ms(poll[i].start - poll[i - 1].start).count();
                const double expected =
                    static_cast<double>(pause.count()) + poll[i - 1].gapMs + TransactionFloor(poll[i - 1]);
                transaction = std::max(transaction, took);
                worst = std::max(worst, std::abs(gap - static_cast<double>(pause.count())) / static_cast<double>(pause.count()));
                worstPeriod = std::max(worstPeriod, std::abs(period - expected) / expected);
                periods += period;
                expectedPeriods += expected;
                ++counted;
                std::printf("%20zu %12.1f %12.1f %12.1f %12.1f %8.4f\n", i, took, gap, period, expected,
                            period / expected);
            }
            const double toFirst = ToFirstCommand(clicked, 33);
            std::printf("worst deviation of the gap from the pause: %.2f %% (target <= 2 %%)\n", worst * 100.0);
            std::printf("period %.1f ms against pause + gap + transaction %.1f ms (ratio %.4f); worst deviation "
                        "%.2f %% (target <= 2 %%)\n",
                        counted ? periods / counted : 0.0, counted ? expectedPeriods / counted : 0.0,
                        expectedPeriods > 0.0 ? periods / expectedPeriods : 0.0, worstPeriod * 100.0);
            std::printf("click on 1.1 to its first command: %.1f ms; the stop's wait %.0f ms and one transaction %.1f ms "
                        "(target: within them)\n",
                        toFirst, stopPause, transaction);
            return worst <= 0.02 && worstPeriod <= 0.02 && toFirst >= 0.0 && toFirst <= stopPause + transaction;
        };
        const bool loopReading = monitor.poll == tvx::pages::PvMonitorPoll::PrimaryThenCurrent;
        bool monitorsOk = loopReading ? MeasureLoopReadingPoll(plugin, monitor.pause, polls)
                                      : measure(1, monitor.pause, Ms(tvx::plugin::PageTime(monitor.stopPause)).count());
        // The vortex signal monitor of 3.2: 300 ms, no wait before its stop.
        if (model == "galvent")
            monitorsOk = measure(2, tvx::pages::vortex::CVortexMonitorDlg::kPause, 0.0) && monitorsOk;
        const bool keyTestOk = noKeyTest || MeasureKeyTestStops(plugin, rounds, temperature || model == "quellan" ? 2 : 3);
        // The three-key test pages: a key press shown within one transaction.
        const bool pressOk =
            (model != "jorvale" && model != "wendrik") || MeasureKeyPressShown(plugin, *sim, rounds, temperature ? 2 : 3);
        const bool ok = monitorsOk && keyTestOk && pressOk;
        plugin.TerminalDll();
        tvx::bench::FinishHostRun(transport, *sim);
        return ok ? 0 : 3;
    }
}
