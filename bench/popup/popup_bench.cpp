// tavrix-popup-bench: how soon a page's next command can follow the closing
// of the value-acquisition popup, with the real timing against the simulated
// instrument on a pseudo-terminal. The popup polls command 200 through the
// main program's transport; Cancel is pressed at a different moment of the
// poll cycle each round (in a transaction or in the pause), and the time
// from the press until the page's next command starts is compared with one
// transaction time: the popup may finish the transaction it is in, nothing
// more.
//
//   tavrix-popup-bench [--rounds N] [--no-pause]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "tvx/bench/bench_setup.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/popups/value_capture_dlg.h"
#include "ui/ui.h"

namespace {

using tvx::bench::Clock;
using tvx::bench::Ms;

}  // namespace

int main(int argc, char** argv) {
    int rounds = 10;
    bool noPause = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (arg == "--no-pause") {
            noPause = true;
        } else {
            std::fprintf(stderr, "usage: tavrix-popup-bench [--rounds N] [--no-pause]\n");
            return 2;
        }
    }
    if (rounds < 1) return 2;

    auto sim = tvx::bench::StartRealTimeSimulator(/*prompt=*/true);
    if (!sim) return 1;
    tvx::link::HartLink link(tvx::link::HartTiming::Standard());
    tvx::host::HostTransport transport(link);
    if (!tvx::bench::OpenSimulatorPort(transport, *sim)) return 1;
    tvx::hart::HartTransport& hart = tvx::hart::PluginTransport();
    hart.Attach(tvx::host::HostHartCallbacks());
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
        hart.SetRequestByte(0, 1);
        const auto start = Clock::now();
        if (hart.RunHartCommand(200) != 1) return 1;
        transaction = std::max(transaction, Ms(Clock::now() - start).count());
    }

    const tvx::popups::CaptureOptions form =
        noPause ? tvx::popups::CaptureOptions{std::chrono::milliseconds(0), false, ""} : tvx::popups::CaptureOptions{};
    const double cycle = transaction + static_cast<double>(form.pause.count());
    std::printf("one transaction (command 200, longest of %d): %.1f ms; poll cycle %.1f ms\n", kSamples, transaction,
                cycle);
    std::printf("%5s %12s %18s %8s\n", "round", "press at ms", "to next command ms", "ratio");
    double worst = 0.0;
    for (int round = 0; round < rounds; ++round) {
        tvx::popups::CValueCaptureDlg capture;
        capture.mode = 1;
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

    tvx::bench::FinishHostRun(transport, *sim);
    return worst <= 1.0 ? 0 : 3;
}
