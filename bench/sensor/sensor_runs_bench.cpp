// tavrix-sensor-runs-bench: the waits of pages 9.3 and 9.4 with the real
// timing against the simulated instrument on a pseudo-terminal. The pages
// of the pressure family's table run through the main program's transport:
// page 9.4's adaptive diffused-silicon run (its 1500 ms pauses) and page
// 9.3's calibration with a resistor (two 3000 ms settling waits, fifteen
// 200 ms pauses between the points). Every gap between the end of one
// transaction and the start of the next that is longer than a transaction
// is one of those waits; each is compared with the wait it stands for
// (within 2 %), and their number with the run's. With --model nalbet the
// level family's page 9.3 against the simulated "nalbet" instead: its
// diffused-silicon and ceramic runs, their 1500 ms waits measured the same
// way. With --model ulmarin the target flowmeters' page 9.3 against the
// simulated "ulmarin": the constant-voltage search (excitation off, the
// widest window, one reading after the 2000 ms wait, the chosen window),
// which must end within the wait and its four transactions (within 2 % of
// the wait).
//
//   tavrix-sensor-runs-bench [--model nalbet|ulmarin]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/bench/bench_setup.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/pressure/pressure_table.h"
#include "tvx/pages/rtd_trim_dlg.h"
#include "tvx/pages/sensor_auto_config_dlg.h"
#include "tvx/pages/target/target_table.h"
#include "tvx/plugin/plugin.h"
#include "ui/ui.h"

namespace {

using tvx::bench::Clock;
using tvx::bench::Ms;
using tvx::bench::Stamp;
using tvx::bench::TakeStamps;
namespace simp = tvx::sim::pressure;

constexpr double kBar = 0.02;
// A gap this long is a wait, not the line's turnaround.
constexpr double kWaitAtLeastMs = 120.0;

// The waits of one run against the waits it should have made: each gap
// matched to the nearest of `waits` (ms), the count of each compared.
bool Report(const char* run, const std::vector<Stamp>& stamps, const std::vector<std::pair<double, int>>& waits) {
    std::vector<int> seen(waits.size(), 0);
    double worst = 0.0;
    std::printf("%s: %zu transactions\n", run, stamps.size());
    std::printf("%8s %8s %10s %10s %9s\n", "after", "before", "wait ms", "gap ms", "dev %");
    for (std::size_t i = 1; i < stamps.size(); ++i) {
        const double gap = Ms(stamps[i].start - stamps[i - 1].end).count();
        if (gap < kWaitAtLeastMs) continue;
        std::size_t k = 0;
        for (std::size_t j = 1; j < waits.size(); ++j)
            if (std::abs(gap - waits[j].first) < std::abs(gap - waits[k].first)) k = j;
        ++seen[k];
        const double dev = std::abs(gap - waits[k].first) / waits[k].first;
        worst = std::max(worst, dev);
        std::printf("%8d %8d %10.0f %10.1f %9.2f\n", stamps[i - 1].command, stamps[i].command, waits[k].first, gap,
                    dev * 100.0);
    }
    bool counts = true;
    for (std::size_t j = 0; j < waits.size(); ++j) {
        std::printf("  %.0f ms waits: %d (expected %d)\n", waits[j].first, seen[j], waits[j].second);
        counts = counts && seen[j] == waits[j].second;
    }
    std::printf("%s: worst deviation of a wait %.2f %% (target <= 2 %%)\n", run, worst * 100.0);
    return counts && worst <= kBar;
}

// The level family's page 9.3 against the simulated "nalbet": the
// diffused-silicon search on a proportional bridge (three pauses of pass 1
// and one window check) and the ceramic run (its two settling waits).
template <class Sim>
bool MeasureLevelRuns(Sim& sim, tvx::host::HostTransport& transport, const tvx::hart::HartCallbacks& timed) {
    bool ok = true;
    {
        tvx::plugin::Plugin plugin(tvx::pages::level::Profile("Nalbet"));
        plugin.GetHartHandle(timed);
        if (tvx::hart::PluginTransport().RunHartCommand(0) != 1) {
            std::fprintf(stderr, "the level instrument does not answer\n");
            return false;
        }
        using tvx::pages::CSensorAutoConfigDlg;
        sim->updateState([](tvx::sim::InstrumentState& s) {
            simp::SetSensorSignal(s, {.bridge = true, .millivoltsPerCode = 2.0f});
        });
        plugin.SetBtnDown(9, 3);
        ui::Dialog* page = ui::test::FindDialog(CSensorAutoConfigDlg::kDialogId).OwnerDialog();
        if (!page) {
            std::fprintf(stderr, "the level page 9.3 is not shown (%zu boxes, %zu modals)\n",
                         ui::test::MessageBoxes().size(), ui::test::ModalsShown().size());
            return false;
        }
        ui::test::Click(*page, CSensorAutoConfigDlg::kSilicon);
        ui::test::ExpectMessageBox(ui::kIdOk, "配置成功");
        TakeStamps();
        ui::test::Click(*page, CSensorAutoConfigDlg::kStartButton);
        ok = Report("level page 9.3, diffused silicon", TakeStamps(), {{1500.0, 4}}) && ok;

        sim->updateState([](tvx::sim::InstrumentState& s) {
            simp::SetSensorSignal(s, {.millivolts = 1000.0f});
        });
        ui::test::Click(*page, CSensorAutoConfigDlg::kCeramic);
        TakeStamps();
        ui::test::Click(*page, CSensorAutoConfigDlg::kStartButton);
        ok = Report("level page 9.3, ceramic capacitance", TakeStamps(), {{1500.0, 2}}) && ok;
        if (ui::test::MessageBoxes().size() != 1) {
            std::fprintf(stderr, "the level runs did not end as expected\n");
            ok = false;
        }
        plugin.TerminalDll();
        tvx::bench::FinishHostRun(transport, *sim);
    }
    return ok;
}

// The target flowmeters' page 9.3 against the simulated "ulmarin": the
// constant-voltage search on a 100 mV bipolar signal, from the click to its
// end against the 2000 ms wait and its four transactions.
template <class Sim>
bool MeasureTargetSearch(Sim& sim, tvx::host::HostTransport& transport, const tvx::hart::HartCallbacks& timed) {
    constexpr double kSearchWaitMs = 2000.0;
    bool ok = true;
    {
        tvx::plugin::Plugin plugin(tvx::pages::target::Profile("Ulmarin", "UlmarinPRINT"));
        plugin.GetHartHandle(timed);
        if (tvx::hart::PluginTransport().RunHartCommand(0) != 1) {
            std::fprintf(stderr, "the target instrument does not answer\n");
            return false;
        }
        using tvx::pages::CSensorAutoConfigDlg;
        constexpr int kVoltageRadio = 19104;
        sim->updateState([](tvx::sim::InstrumentState& s) { simp::SetSensorSignal(s, {.millivolts = 100.0f}); });
        plugin.SetBtnDown(9, 3);
        ui::Dialog* page = ui::test::FindDialog(CSensorAutoConfigDlg::kDialogId).OwnerDialog();
        if (!page) {
            std::fprintf(stderr, "the target page 9.3 is not shown\n");
            return false;
        }
        ui::test::Click(*page, kVoltageRadio);
        TakeStamps();
        const Clock::time_point started = Clock::now();
        ui::test::Click(*page, CSensorAutoConfigDlg::kStartButton);
        const double took = Ms(Clock::now() - started).count();
        const std::vector<Stamp> stamps = TakeStamps();
        double transactions = 0.0;
        for (const Stamp& s : stamps) transactions += Ms(s.end - s.start).count();
        const double bar = kSearchWaitMs * (1.0 + kBar) + transactions;
        std::printf("target page 9.3, constant voltage: %zu transactions (%.1f ms), %.1f ms in all (bar %.1f ms)\n",
                    stamps.size(), transactions, took, bar);
        const bool fourCommands = stamps.size() == 4 && stamps[0].command == 201 && stamps[1].command == 142 &&
                                  stamps[2].command == 33 && stamps[3].command == 142;
        if (!fourCommands) std::fprintf(stderr, "the search did not send its four commands\n");
        if (!ui::test::MessageBoxes().empty()) std::fprintf(stderr, "the search ended with a message\n");
        ok = fourCommands && ui::test::MessageBoxes().empty() && took <= bar && took >= kSearchWaitMs;
        plugin.TerminalDll();
        tvx::bench::FinishHostRun(transport, *sim);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view model = argc == 3 && std::string_view(argv[1]) == "--model" ? argv[2] : "";
    const bool level = model == "nalbet";
    const bool target = model == "ulmarin";
    if (argc > 1 && !level && !target) {
        std::fprintf(stderr, "usage: tavrix-sensor-runs-bench [--model nalbet|ulmarin]\n");
        return 2;
    }
    setenv("TAVRIX_TIME_SCALE", "1", 1);

    auto sim = tvx::bench::StartRealTimeSimulator(/*prompt=*/true, level ? "nalbet" : target ? "ulmarin" : "kestrin");
    if (!sim) return 1;
    tvx::link::HartLink link(tvx::link::HartTiming::Standard());
    tvx::host::HostTransport transport(link);
    if (!tvx::bench::OpenSimulatorPort(transport, *sim)) return 1;
    if (!tvx::bench::InitHeadlessUi()) return 1;

    const tvx::hart::HartCallbacks timed = tvx::bench::TimedHostCallbacks();
    if (target) {
        const bool targetOk = MeasureTargetSearch(sim, transport, timed);
        std::printf("%s\n", targetOk ? "ok" : "OVER");
        return targetOk ? 0 : 3;
    }
    if (level) {
        const bool levelOk = MeasureLevelRuns(sim, transport, timed);
        std::printf("%s\n", levelOk ? "ok" : "OVER");
        return levelOk ? 0 : 3;
    }
    bool ok = true;
    {
        tvx::plugin::Plugin plugin(tvx::pages::pressure::Profile("Kestrin_RP"));
        plugin.GetHartHandle(timed);
        if (tvx::hart::PluginTransport().RunHartCommand(0) != 1) {
            std::fprintf(stderr, "the instrument does not answer\n");
            return 1;
        }

        // Page 9.4: a proportional bridge, settled in pass 1 (three pauses)
        // and one window check (a fourth).
        using tvx::pages::CSensorAutoConfigDlg;
        sim->updateState([](tvx::sim::InstrumentState& s) {
            simp::SetSensorSignal(s, {.bridge = true, .millivoltsPerCode = 2.0f});
        });
        plugin.SetBtnDown(9, 4);
        ui::Dialog* autoPage = ui::test::FindDialog(CSensorAutoConfigDlg::kDialogId).OwnerDialog();
        if (!autoPage) {
            std::fprintf(stderr, "page 9.4 is not shown\n");
            return 1;
        }
        ui::test::Click(*autoPage, CSensorAutoConfigDlg::kSilicon);
        ui::test::Select(autoPage->Item(CSensorAutoConfigDlg::kPressure), 1);
        ui::test::ExpectMessageBox(ui::kIdOk, "配置成功");
        TakeStamps();
        ui::test::Click(*autoPage, CSensorAutoConfigDlg::kStartButton);
        ok = Report("page 9.4, diffused silicon under pressure", TakeStamps(), {{1500.0, 4}}) && ok;

        // Page 9.3 with the calibration resistor.
        using tvx::pages::CRtdTrimDlg;
        sim->updateState([](tvx::sim::InstrumentState& s) {
            simp::SetSensorSignal(s, {.offsetMillivolts = 100.0f, .resistanceInput = true, .inputOhms = 250.0f,
                                      .millivoltsPerOhm = 0.1f});
        });
        plugin.SetBtnDown(9, 3);
        ui::Dialog* rtdPage = ui::test::FindDialog(CRtdTrimDlg::kDialogId).OwnerDialog();
        if (!rtdPage) {
            std::fprintf(stderr, "page 9.3 is not shown\n");
            return 1;
        }
        ui::test::ExpectMessageBox(ui::kIdYes, CRtdTrimDlg::kQuestion);
        TakeStamps();
        ui::test::Click(*rtdPage, CRtdTrimDlg::kStartButton);
        ok = Report("page 9.3, with the resistor", TakeStamps(), {{200.0, 15}, {3000.0, 2}}) && ok;
        if (!ui::test::ScriptsDone()) {
            std::fprintf(stderr, "a run did not end as expected (its message box did not come)\n");
            ok = false;
        }
        plugin.TerminalDll();
        tvx::bench::FinishHostRun(transport, *sim);
    }
    std::printf("%s\n", ok ? "ok" : "OVER");
    return ok ? 0 : 3;
}
