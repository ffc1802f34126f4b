// tavrix-popup-bench: how soon a page's next command can follow the closing
// of the value-acquisition popup, with the real timing against the simulated
// instrument on a pseudo-terminal. The popup polls command 200 through the
// main program's transport; Cancel is pressed at a different moment of the
// poll cycle each round (in a transaction or in the pause), and the time
// from the press until the page's next command starts is compared with one
// transaction time: the popup may finish the transaction it is in, nothing
// more.
//
// With --trim it measures the level family's fixed-point trim popup
// against the simulated Nalbet instrument instead: the pause between two
// polls of command 200 (200 ms, within 2 %), and, after OK, the time until
// the page's next command starts (at most the popup's 1500 ms stop wait
// plus one transaction).
//
// With --flow it measures the flow family's capture popup of the user
// calibration (device variables through command 33, one poll after the
// other) against the simulated Wendrik flowmeter, OK and Cancel pressed in
// turn: the page's next command starts within one transaction time.
//
//   tavrix-popup-bench [--rounds N] [--no-pause | --trim | --flow]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/bench/bench_setup.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/flow/flow_table.h"
#include "tvx/pages/level/fixed_point_trim_dlg.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/popups/value_capture_dlg.h"
#include "ui/ui.h"

namespace {

using tvx::bench::Clock;
using tvx::bench::Ms;

// The fixed-point trim popup: `rounds` openings, each OK pressed after a
// few polls. 0 when both bars hold.
int RunTrimBench(int rounds) {
    using tvx::pages::level::CTrimCaptureDlg;
    auto sim = tvx::bench::StartRealTimeSimulator(/*prompt=*/true, "nalbet");
    if (!sim) return 1;
    tvx::link::HartLink link(tvx::link::HartTiming::Standard());
    tvx::host::HostTransport transport(link);
    if (!tvx::bench::OpenSimulatorPort(transport, *sim)) return 1;
    tvx::hart::HartTransport& hart = tvx::hart::PluginTransport();
    hart.SetDecoder(tvx::pages::level::Decoder());
    hart.Attach(tvx::bench::TimedHostCallbacks());
    if (!tvx::bench::InitHeadlessUi()) return 1;
    hart.SetRequestLength(0);
    if (hart.RunHartCommand(0) != 1 || hart.RunHartCommand(1) != 1) {
        std::fprintf(stderr, "the instrument does not answer\n");
        return 1;
    }
    const double pauseMs = static_cast<double>(CTrimCaptureDlg::kPollPause.count());
    const double stopMs = static_cast<double>(CTrimCaptureDlg::kStopPause.count());
    constexpr int kPollsPerRound = 6;
    std::printf("%5s %16s %16s %16s %18s\n", "round", "transaction ms", "pause min ms", "pause max ms",
                "to next command ms");
    double worstPause = 0.0, worstLatency = 0.0, longestTransaction = 0.0;
    for (int round = 0; round < rounds; ++round) {
        tvx::bench::TakeStamps();
        CTrimCaptureDlg capture(ui::ResourceSet{"level", "framework"});
        Clock::time_point pressed;
        ui::test::OnModal(CTrimCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
            const auto polls = [] {
                int n = 0;
                for (const auto& s : tvx::bench::Stamps()) n += s.command == CTrimCaptureDlg::kPollCommand;
                return n;
            };
            ui::WaitServing([&] { return polls() >= kPollsPerRound; }, std::chrono::seconds(30));
            pressed = Clock::now();
            ui::test::Click(box, ui::kIdOk);
        });
        capture.DoModal();
        hart.SetRequestLength(0);
        if (hart.RunHartCommand(1) != 1) std::fprintf(stderr, "the next command failed\n");
        const std::vector<tvx::bench::Stamp> stamps = tvx::bench::TakeStamps();
        double pauseMin = 1e9, pauseMax = 0.0, transaction = 0.0, latency = -1.0;
        const tvx::bench::Stamp* previous = nullptr;
        for (const auto& s : stamps) {
            if (s.command == CTrimCaptureDlg::kPollCommand) {
                transaction = std::max(transaction, Ms(s.end - s.start).count());
                if (previous) {
                    const double pause = Ms(s.start - previous->end).count();
                    pauseMin = std::min(pauseMin, pause);
                    pauseMax = std::max(pauseMax, pause);
                }
                previous = &s;
            } else if (s.start >= pressed && latency < 0.0) {
                latency = Ms(s.start - pressed).count();
            }
        }
        longestTransaction = std::max(longestTransaction, transaction);
        worstPause = std::max({worstPause, std::fabs(pauseMin - pauseMs), std::fabs(pauseMax - pauseMs)});
        worstLatency = std::max(worstLatency, latency);
        std::printf("%5d %16.1f %16.1f %16.1f %18.1f\n", round + 1, transaction, pauseMin, pauseMax, latency);
    }
    const bool pauseHolds = worstPause <= pauseMs * 0.02;
    const bool latencyHolds = worstLatency >= 0.0 && worstLatency <= stopMs + longestTransaction;
    std::printf("worst pause deviation %.1f ms (target <= %.1f ms: 2 %% of %.0f ms)\n", worstPause, pauseMs * 0.02,
                pauseMs);
    std::printf("worst time to the next command %.1f ms (target <= %.0f ms + one transaction, %.1f ms)\n",
                worstLatency, stopMs, stopMs + longestTransaction);
    tvx::bench::FinishHostRun(transport, *sim);
    return pauseHolds && latencyHolds ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 10;
    bool noPause = false;
    bool trim = false;
    bool flow = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (arg == "--no-pause") {
            noPause = true;
        } else if (arg == "--trim") {
            trim = true;
        } else if (arg == "--flow") {
            flow = true;
        } else {
            std::fprintf(stderr, "usage: tavrix-popup-bench [--rounds N] [--no-pause | --trim | --flow]\n");
            return 2;
        }
    }
    if (rounds < 1) return 2;
    if (trim) return RunTrimBench(rounds);

    auto sim = flow ? tvx::bench::StartRealTimeSimulator(/*prompt=*/true, "wendrik")
                    : tvx::bench::StartRealTimeSimulator(/*prompt=*/true);
    if (!sim) return 1;
    tvx::link::HartLink link(tvx::link::HartTiming::Standard());
    tvx::host::HostTransport transport(link);
    if (!tvx::bench::OpenSimulatorPort(transport, *sim)) return 1;
    tvx::hart::HartTransport& hart = tvx::hart::PluginTransport();
    if (flow) hart.SetDecoder(tvx::pages::flow::Decoder());
    hart.Attach(tvx::host::HostHartCallbacks());
    if (!tvx::bench::InitHeadlessUi()) return 1;

    // Identify (the long address), then the time of one poll's transaction.
    if (hart.RunHartCommand(0) != 1) {
        std::fprintf(stderr, "the instrument does not answer\n");
        return 1;
    }
    constexpr int kSamples = 5;
    double transaction = 0.0;
    // The poll of the popup: command 200, or in the flow mode command 33
    // for device variables 4, 0, 1 and 2.
    const int pollCommand = flow ? 33 : 200;
    const std::vector<std::uint8_t> pollBytes =
        flow ? std::vector<std::uint8_t>{4, 0, 1, 2} : std::vector<std::uint8_t>{1};
    for (int i = 0; i < kSamples; ++i) {
        hart.SetRequestLength(static_cast<int>(pollBytes.size()));
        for (std::size_t k = 0; k < pollBytes.size(); ++k) hart.SetRequestByte(static_cast<int>(k), pollBytes[k]);
        const auto start = Clock::now();
        if (hart.RunHartCommand(pollCommand) != 1) return 1;
        transaction = std::max(transaction, Ms(Clock::now() - start).count());
    }

    const tvx::popups::CaptureOptions form =
        flow      ? tvx::pages::flow::CaptureForm()
        : noPause ? tvx::popups::CaptureOptions{std::chrono::milliseconds(0), false, ""}
                  : tvx::popups::CaptureOptions{};
    const double cycle = transaction + static_cast<double>(form.pause.count());
    std::printf("one transaction (command %d, longest of %d): %.1f ms; poll cycle %.1f ms\n", pollCommand, kSamples,
                transaction, cycle);
    std::printf("%5s %12s %18s %8s\n", "round", "press at ms", "to next command ms", "ratio");
    double worst = 0.0;
    for (int round = 0; round < rounds; ++round) {
        const auto made = flow ? std::make_unique<tvx::popups::CValueCaptureDlg>(ui::ResourceSet{"framework"}, form,
                                                                                tvx::pages::flow::UnitNames())
                               : std::make_unique<tvx::popups::CValueCaptureDlg>();
        tvx::popups::CValueCaptureDlg& capture = *made;
        capture.mode = flow ? tvx::popups::CValueCaptureDlg::kVariablesMode : 1;
        // The flow mode presses OK and Cancel in turn.
        const int button = flow && round % 2 == 0 ? ui::kIdOk : ui::kIdCancel;
        Clock::time_point pressed;
        // Press Cancel at an even spread of moments over the poll cycle,
        // counted from the first reading on the screen.
        const double pressAt = cycle * round / rounds;
        ui::test::OnModal(capture.TemplateId(), [&](ui::Dialog& box) {
            ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, std::chrono::seconds(30));
            const auto target = Clock::now() + std::chrono::duration_cast<Clock::duration>(Ms(pressAt));
            ui::WaitServing([&] { return Clock::now() >= target; }, std::chrono::seconds(30));
            pressed = Clock::now();
            ui::test::Click(box, button);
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

    tvx::bench::FinishHostRun(transport, *sim);
    return worst <= 1.0 ? 0 : 3;
}
