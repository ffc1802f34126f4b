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
// plus one transaction). With --trim --model corvel the torque-tube
// room's form against the simulated "corvel": the popup polls mode 3 and
// has no stop wait, so OK must start the next command within one
// transaction. With --trim --model elvaro the two-float form against the
// simulated "elvaro": mode 3 in millimetres shown in the PV unit, no stop
// wait, the same bars as the torque-tube room's.
//
// With --model jorvale the temperature family's form against the simulated
// "jorvale": the popup polls command 33 every 200 ms and its close waits
// 1000 ms before it waits for the poll, so the next command is measured
// against that wait and one transaction; the first reading of each opening
// is measured against the pause and one transaction.
//
// With --quellan the popup is the Quellan layer's form against the simulated
// "quellan" instrument, and one more opening counts its polls for two
// seconds: one transaction right after the other, so the poll interval must
// stay within a tenth above the transaction time.
//
// With --flow it measures the flow family's capture popup of the user
// calibration (device variables through command 33, one poll after the
// other) against the simulated Wendrik flowmeter, OK and Cancel pressed in
// turn: the page's next command starts within one transaction time.
//
// With --capacitive it measures the point capture popup of the capacitive
// target flowmeters' sensor compensation (command 33 with 3, 4, 1, 2, one
// poll after the other) against the simulated Yorvant, OK and Cancel
// pressed in turn: the page's next command starts within one transaction
// time of the press.
//
// With --model galvent it measures the vortex flowmeters' capture popup of
// the user calibration (the target flowmeters' form: command 33 with 4, 0,
// 1, 2 in mode 250, one poll after the other) against the simulated
// Galvent, OK and Cancel pressed in turn: the page's next command starts
// within one transaction time of the press.
//
//   tavrix-popup-bench [--rounds N] [--no-pause | --trim | --quellan | --flow | --capacitive]
//                      [--model jorvale | --model corvel | --model elvaro | --model galvent]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/pages/corvel/elvaro_calibration.h"
#include "tvx/pages/corvel/elvaro_decoder.h"
#include "tvx/bench/bench_setup.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/corvel/corvel_calibration.h"
#include "tvx/pages/corvel/corvel_table.h"
#include "tvx/pages/flow/flow_table.h"
#include "tvx/pages/level/fixed_point_trim_dlg.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/pages/quellan/quellan_table.h"
#include "tvx/pages/target/target_capacitive_table.h"
#include "tvx/pages/vortex/vortex_table.h"
#include "tvx/pages/vortex/vortex_user_trim.h"
#include "tvx/pages/target/target_sensor_temp_comp_dlg.h"
#include "tvx/pages/target/target_units.h"
#include "tvx/pages/temperature/temperature_units.h"
#include "tvx/pages/temperature/temperature_user_trim_dlg.h"
#include "tvx/plugin/page_wait.h"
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

// The fixed-point trim popup: `rounds` openings, each OK pressed after a
// few polls; the level family's form, or with `corvel` the torque-tube
// room's, with `elvaro` the two-float plug-in's. 0 when both bars hold.
int RunTrimBench(int rounds, bool corvel, bool elvaro) {
    using tvx::pages::level::CTrimCaptureDlg;
    auto sim = tvx::bench::StartRealTimeSimulator(/*prompt=*/true, elvaro ? "elvaro" : corvel ? "corvel" : "nalbet");
    if (!sim) return 1;
    tvx::link::HartLink link(tvx::link::HartTiming::Standard());
    tvx::host::HostTransport transport(link);
    if (!tvx::bench::OpenSimulatorPort(transport, *sim)) return 1;
    tvx::hart::HartTransport& hart = tvx::hart::PluginTransport();
    hart.SetDecoder(elvaro   ? tvx::pages::corvel::elvaro::Decoder()
                    : corvel ? tvx::pages::corvel::Decoder()
                             : tvx::pages::level::Decoder());
    hart.Attach(tvx::bench::TimedHostCallbacks());
    if (!tvx::bench::InitHeadlessUi()) return 1;
    hart.SetRequestLength(0);
    if (hart.RunHartCommand(0) != 1 || hart.RunHartCommand(1) != 1) {
        std::fprintf(stderr, "the instrument does not answer\n");
        return 1;
    }
    const double pauseMs = static_cast<double>(CTrimCaptureDlg::kPollPause.count());
    const tvx::pages::level::FixedPointTrimOptions form = elvaro   ? tvx::pages::corvel::elvaro::FixedPointTrimForm()
                                                          : corvel ? tvx::pages::corvel::FixedPointTrimForm()
                                                                   : tvx::pages::level::FixedPointTrimOptions{};
    const double stopMs = form.stopWait ? static_cast<double>(form.stopWait->count()) : 0.0;
    const ui::ResourceSet modules = elvaro   ? ui::ResourceSet{"Elvaro", "corvel", "level", "framework"}
                                    : corvel ? ui::ResourceSet{"corvel", "level", "framework"}
                                             : ui::ResourceSet{"level", "framework"};
    constexpr int kPollsPerRound = 6;
    std::printf("%5s %16s %16s %16s %18s\n", "round", "transaction ms", "pause min ms", "pause max ms",
                "to next command ms");
    double worstPause = 0.0, worstLatency = 0.0, longestTransaction = 0.0;
    for (int round = 0; round < rounds; ++round) {
        tvx::bench::TakeStamps();
        CTrimCaptureDlg capture(modules, form, tvx::pages::level::UnitNames());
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
    bool temperature = false;
    bool quellan = false;
    bool flow = false;
    bool capacitive = false;
    bool corvel = false;
    bool elvaro = false;
    bool vortex = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (arg == "--no-pause") {
            noPause = true;
        } else if (arg == "--trim") {
            trim = true;
        } else if (arg == "--quellan") {
            quellan = true;
        } else if (arg == "--flow") {
            flow = true;
        } else if (arg == "--capacitive") {
            capacitive = true;
        } else if (arg == "--model" && i + 1 < argc && std::string_view(argv[i + 1]) == "jorvale") {
            temperature = true;
            ++i;
        } else if (arg == "--model" && i + 1 < argc && std::string_view(argv[i + 1]) == "corvel") {
            corvel = true;
            ++i;
        } else if (arg == "--model" && i + 1 < argc && std::string_view(argv[i + 1]) == "elvaro") {
            elvaro = true;
            ++i;
        } else if (arg == "--model" && i + 1 < argc && std::string_view(argv[i + 1]) == "galvent") {
            vortex = true;
            ++i;
        } else {
            std::fprintf(stderr, "usage: tavrix-popup-bench [--rounds N] [--no-pause | --trim | --quellan | --flow | "
                                 "--capacitive] [--model jorvale | --model corvel | --model elvaro | --model galvent]\n");
            return 2;
        }
    }
    if (rounds < 1) return 2;
    if (trim || corvel || elvaro) return RunTrimBench(rounds, corvel, elvaro);

    auto sim = tvx::bench::StartRealTimeSimulator(/*prompt=*/true, temperature ? "jorvale"
                                                                  : quellan   ? "quellan"
                                                                  : flow      ? "wendrik"
                                                                  : vortex    ? "galvent"
                                                                  : capacitive ? "yorvant"
                                                                              : "kestrin");
    if (!sim) return 1;
    tvx::link::HartLink link(tvx::link::HartTiming::Standard());
    tvx::host::HostTransport transport(link);
    if (!tvx::bench::OpenSimulatorPort(transport, *sim)) return 1;
    tvx::hart::HartTransport& hart = tvx::hart::PluginTransport();
    if (flow) hart.SetDecoder(tvx::pages::flow::Decoder());
    if (vortex) hart.SetDecoder(tvx::pages::vortex::Decoder());
    if (capacitive) hart.SetDecoder(tvx::pages::target::CapacitiveDecoder());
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
    // The poll of the popup: command 200, or command 33 for device
    // variables (the temperature form's 2, 0, 1, 2; the flow form's 4, 0, 1, 2).
    // The capacitive point capture's 3, 4, 1, 2.
    const int pollCommand = temperature || flow || vortex || capacitive ? 33 : 200;
    const std::vector<std::uint8_t> pollBytes = temperature ? std::vector<std::uint8_t>{2, 0, 1, 2}
                                                : flow || vortex ? std::vector<std::uint8_t>{4, 0, 1, 2}
                                                : capacitive
                                                    ? std::vector<std::uint8_t>(
                                                          tvx::pages::target::CCompPointCaptureDlg::kPollVariables.begin(),
                                                          tvx::pages::target::CCompPointCaptureDlg::kPollVariables.end())
                                                : quellan   ? std::vector<std::uint8_t>{0}
                                                            : std::vector<std::uint8_t>{1};
    for (int i = 0; i < kSamples; ++i) {
        hart.SetRequestLength(static_cast<int>(pollBytes.size()));
        for (std::size_t k = 0; k < pollBytes.size(); ++k) hart.SetRequestByte(static_cast<int>(k), pollBytes[k]);
        const auto start = Clock::now();
        if (hart.RunHartCommand(pollCommand) != 1) return 1;
        transaction = std::max(transaction, Ms(Clock::now() - start).count());
    }

    // The temperature form reads variable 2 (an instrument below version 35).
    const auto version = std::make_shared<std::uint8_t>(34);
    const tvx::popups::CaptureOptions form =
        temperature ? tvx::pages::temperature::CaptureForm(version)
        : quellan   ? tvx::pages::quellan::CaptureForm()
        : flow      ? tvx::pages::flow::CaptureForm()
        : vortex    ? tvx::pages::vortex::UserTrimForm().capture
        : capacitive ? tvx::pages::target::CCompPointCaptureDlg::Form()
        : noPause   ? tvx::popups::CaptureOptions{std::chrono::milliseconds(0), false, ""}
                    : tvx::popups::CaptureOptions{};
    const ui::ResourceSet modules =
        quellan      ? ui::ResourceSet{"level", "pages", "framework"}
        : capacitive ? ui::ResourceSet{std::string(tvx::pages::target::kCapacitiveResourceModule), "framework"}
                     : ui::ResourceSet{"framework"};
    const tvx::hart::UnitTable& units = quellan      ? tvx::pages::level::UnitNames()
                                        : flow       ? tvx::pages::flow::UnitNames()
                                        : vortex     ? tvx::pages::vortex::UnitNames()
                                        : capacitive ? tvx::pages::target::UnitNames()
                                                     : tvx::hart::DefaultUnitTable();
    // The Quellan form converts millimetres into the PV unit: metres.
    if (quellan) hart.Record().pvUnit = tvx::pages::level::kUnitMetre;
    const double cycle = transaction + static_cast<double>(form.pause.count());
    const double closeWait = Ms(tvx::plugin::PageTime(form.stopPause)).count();
    std::printf("one transaction (command %d, longest of %d): %.1f ms; poll cycle %.1f ms; close wait %.0f ms\n",
                pollCommand, kSamples, transaction, cycle, closeWait);
    std::printf("%5s %12s %18s %8s %16s\n", "round", "press at ms", "to next command ms", "ratio", "first reading ms");
    double worst = 0.0;
    double worstFirst = 0.0;
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<tvx::popups::CValueCaptureDlg> made =
            temperature  ? std::make_unique<tvx::pages::temperature::CValueCaptureDlg>(
                              ui::ResourceSet{"framework"}, form, tvx::pages::temperature::Units())
            : capacitive ? std::make_unique<tvx::pages::target::CCompPointCaptureDlg>(modules, units)
                         : std::make_unique<tvx::popups::CValueCaptureDlg>(modules, form, units);
        tvx::popups::CValueCaptureDlg& capture = *made;
        capture.mode = flow || vortex || capacitive ? tvx::popups::CValueCaptureDlg::kVariablesMode : quellan ? 0 : 1;
        // The flow, vortex and capacitive modes press OK and Cancel in turn.
        const int button = (flow || vortex || capacitive) && round % 2 == 0 ? ui::kIdOk : ui::kIdCancel;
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
            ui::test::Click(box, button);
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
    return worst <= 1.0 && firstOk && backToBack ? 0 : 3;
}
