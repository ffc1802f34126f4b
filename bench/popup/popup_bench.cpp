// tavrix-popup-bench: how soon a page's next command can follow the closing
// of the value-acquisition popup, with the real timing against the simulated
// instrument on a pseudo-terminal. The popup polls command 200 through the
// main program's transport; Cancel is pressed at a different moment of the
// poll cycle each round (in a transaction or in the pause), and the time
// from the press until the page's next command starts is compared with one
// transaction time: the popup may finish the transaction it is in, nothing
// more.
//
// With --model jorvale the temperature family's form against the simulated
// "jorvale": the popup polls command 33 every 200 ms and its close waits
// 1000 ms before it waits for the poll, so the next command is measured
// against that wait and one transaction; the first reading of each opening
// is measured against the pause and one transaction.
//
//   tavrix-popup-bench [--rounds N] [--no-pause] [--model jorvale]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "tvx/bench/bench_setup.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/temperature/temperature_units.h"
#include "tvx/pages/temperature/temperature_user_trim_dlg.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/popups/value_capture_dlg.h"
#include "ui/ui.h"

namespace {

using tvx::bench::Clock;
using tvx::bench::Ms;

}  // namespace

int main(int argc, char** argv) {
    int rounds = 10;
    bool noPause = false;
    bool temperature = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (arg == "--no-pause") {
            noPause = true;
        } else if (arg == "--model" && i + 1 < argc && std::string_view(argv[i + 1]) == "jorvale") {
            temperature = true;
            ++i;
        } else {
            std::fprintf(stderr, "usage: tavrix-popup-bench [--rounds N] [--no-pause] [--model jorvale]\n");
            return 2;
        }
    }
    if (rounds < 1) return 2;

    auto sim = temperature ? tvx::bench::StartRealTimeSimulator(/*prompt=*/true, "jorvale")
                           : tvx::bench::StartRealTimeSimulator(/*prompt=*/true);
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
    const int pollCommand = temperature ? 33 : 200;
    for (int i = 0; i < kSamples; ++i) {
        if (temperature) {
            hart.SetRequestLength(4);
            for (std::size_t k = 0; k < 4; ++k) hart.SetRequestByte(k, static_cast<std::uint8_t>(k == 0 ? 2 : k - 1));
        } else {
            hart.SetRequestLength(1);
            hart.SetRequestByte(0, 1);
        }
        const auto start = Clock::now();
        if (hart.RunHartCommand(pollCommand) != 1) return 1;
        transaction = std::max(transaction, Ms(Clock::now() - start).count());
    }

    // The temperature form reads variable 2 (an instrument below version 35).
    const auto version = std::make_shared<std::uint8_t>(34);
    const tvx::popups::CaptureOptions form =
        temperature ? tvx::pages::temperature::CaptureForm(version)
        : noPause   ? tvx::popups::CaptureOptions{std::chrono::milliseconds(0), false, ""}
                    : tvx::popups::CaptureOptions{};
    const double cycle = transaction + static_cast<double>(form.pause.count());
    const double closeWait = Ms(tvx::plugin::PageTime(form.stopPause)).count();
    std::printf("one transaction (command %d, longest of %d): %.1f ms; poll cycle %.1f ms; close wait %.0f ms\n",
                pollCommand, kSamples, transaction, cycle, closeWait);
    std::printf("%5s %12s %18s %8s %16s\n", "round", "press at ms", "to next command ms", "ratio", "first reading ms");
    double worst = 0.0;
    double worstFirst = 0.0;
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<tvx::popups::CValueCaptureDlg> made =
            temperature ? std::make_unique<tvx::pages::temperature::CValueCaptureDlg>(
                              ui::ResourceSet{"framework"}, form, tvx::pages::temperature::Units())
                        : std::make_unique<tvx::popups::CValueCaptureDlg>(ui::ResourceSet{"framework"}, form);
        tvx::popups::CValueCaptureDlg& capture = *made;
        capture.mode = 1;
        Clock::time_point pressed;
        double firstReading = 0.0;
        // Press Cancel at an even spread of moments over the poll cycle,
        // counted from the first reading on the screen.
        const double pressAt = cycle * round / rounds;
        ui::test::OnModal(capture.TemplateId(), [&](ui::Dialog& box) {
            const auto opened = Clock::now();
            ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, std::chrono::seconds(30));
            firstReading = Ms(Clock::now() - opened).count();
            const auto target = Clock::now() + std::chrono::duration_cast<Clock::duration>(Ms(pressAt));
            ui::WaitServing([&] { return Clock::now() >= target; }, std::chrono::seconds(30));
            pressed = Clock::now();
            ui::test::Click(box, ui::kIdCancel);
        });
        capture.DoModal();
        // The page's next command starts here.
        const double latency = Ms(Clock::now() - pressed).count();
        if (hart.RunHartCommand(1) != 1) std::fprintf(stderr, "the next command failed\n");
        const double ratio = (latency - closeWait) / transaction;
        worst = std::max(worst, ratio);
        worstFirst = std::max(worstFirst, firstReading);
        std::printf("%5d %12.1f %18.1f %8.3f %16.1f\n", round + 1, pressAt, latency, ratio, firstReading);
    }
    std::printf("worst ratio %.3f (target <= 1: within the close wait and one transaction time)\n", worst);
    const bool firstOk = !temperature || worstFirst <= cycle;
    if (temperature)
        std::printf("first reading at most %.1f ms (target <= %.1f: the pause and one transaction)\n", worstFirst, cycle);

    tvx::bench::FinishHostRun(transport, *sim);
    return worst <= 1.0 && firstOk ? 0 : 3;
}
