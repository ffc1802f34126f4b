// The numbered steps of the adaptive configuration and the chains made of
// them. A step takes the chain's mode: 0 for the diffused-silicon chain of
// the standard page, 1 for a plug-in's chain with its own window limits and
// its error codes starting with 1.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/pages/sensor/adc_pattern.h"
#include "tvx/pages/sensor/excitation.h"
#include "tvx/pages/sensor_auto_config_dlg.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages {

using P = CSensorAutoConfigDlg;

namespace {

using sensor::kMilliampPerCode;
// In the three passes the wait steps put this pause between an excitation write and the next
// reading; the window check waits as long before its own.
constexpr int kPauseMs = 1500;

// The limits of each mode.
struct ModeLimits {
    float firstLower, firstUpper;   // the first window
    double smallestSpan, largestSpan;
    double checkHigh;               // the window check's upper share
};
constexpr std::array<ModeLimits, 2> kLimits{{{-625.0f, 625.0f, 25.0, 625.0, 0.96},
                                             {-100.0f, 2400.0f, 150.0, 2400.0, 0.95}}};
// A mode other than 1 takes row 0, so the index stays inside the table.
const ModeLimits& Limits(int mode) { return kLimits[mode == 1 ? 1 : 0]; }

constexpr double kWindowFactor = 1.2;
constexpr double kSpanFactor = 1.1;
constexpr double kCheckLow = 0.85;
constexpr double kGrow = 1.08;
constexpr double kShrink = 0.8928571428571428;
constexpr double kModeOneLower = -100.0;
constexpr double kBandLow = 0.98, kBandHigh = 1.02;
constexpr double kTargetFactor = 0.9;
constexpr double kDoneExcitation = 0.105;

// The bands of the three passes' ratio checks.
struct PassBands {
    // The band lies around ex2 / ex1 of the pass, the ratio that results when both currents give
    // the same reading: 0.35 / 0.7 = 0.5 in pass 2, inside 0.48..0.52. Such a signal did not
    // follow the excitation, so the pass decides nothing.
    double undecidedLow, undecidedHigh;
    double smallestTarget;
    const char* noSignal;
    const char* outside;
};
constexpr std::array<PassBands, 3> kPasses{{
    {0.456, 0.496, 0.1, "错误代号0151: 传感器信号不合理!", "错误代号0152: 传感器信号不合理!"},
    {0.48, 0.52, 0.1, "错误代号0220: 传感器信号不合理!", "错误代号0222: 传感器信号不合理!"},
    {0.24, 0.28, 0.105, "错误代号0291: 传感器信号不合理!", "错误代号0292: 传感器信号不合理!"},
}};

// The chains, as tables of steps.
constexpr P::Step kPass1[] = {&P::AutoConfigStep0010, &P::InitExcitationCurrents, &P::AutoConfigStep0030,
                              &P::AutoConfigWait,     &P::AutoConfigStep0050,     &P::AutoConfigStep0060,
                              &P::AutoConfigStep0070, &P::AutoConfigStep0080,     &P::AutoConfigStep0090,
                              &P::AutoConfigWait,     &P::AutoConfigStep0110,     &P::AutoConfigStep0120,
                              &P::AutoConfigWait,     &P::AutoConfigStep0140,     &P::AutoConfigStep0150};
// Passes 2 and 3 reuse the zero reading and the window of pass 1, so they have to run after it.
constexpr P::Step kPass2[] = {&P::AutoConfigStep0160, &P::AutoConfigWait, &P::AutoConfigStep0180,
                              &P::AutoConfigStep0190, &P::AutoConfigWait, &P::AutoConfigStep0210,
                              &P::AutoConfigStep0220};
constexpr P::Step kPass3[] = {&P::AutoConfigStep0230, &P::AutoConfigWait, &P::AutoConfigStep0250,
                              &P::AutoConfigStep0260, &P::AutoConfigWait, &P::AutoConfigStep0280,
                              &P::AutoConfigStep0290};
// The signal has to be read at the final excitation before the span is derived from it, and the
// span must exist before the window is written.
constexpr P::Step kFinal[] = {&P::AutoConfigStep0300, &P::AutoConfigStep0310, &P::AutoConfigStep0320,
                              &P::AutoConfigStep0330};

}  // namespace

// "错误代号0xxx" in mode 0, "错误代号1xxx" in mode 1.
std::string P::ModeText(const char* text, int mode) {
    std::string out(text);
    static constexpr std::string_view kPrefix = "错误代号";
    // The index is the byte length of the prefix, so just the first digit after it changes: 0151
    // becomes 1151.
    if (mode == 1 && out.starts_with(kPrefix) && out.size() > kPrefix.size()) out[kPrefix.size()] = '1';
    return out;
}

void P::ShowError(const std::string& text) { ui::MessageBox(plugin::BoxOwner(), text, "警告", ui::kMbOk | ui::kMbIconWarning); }

// A step returning 0 ends the chain at once, and the steps after it are not run. The failing step
// has shown its own message by then, so none is added here.
bool P::RunSteps(std::span<const Step> steps, int mode) {
    for (Step step : steps)
        if ((this->*step)(mode) == 0) return false;
    return true;
}

int P::Reading(double& value, const char* failText, int mode) {
    hart::RequestWriter r;
    // Command 33 takes up to four variable codes; the same code fills the four slots and only the
    // first value is used.
    r.Byte(4).Byte(4).Byte(4).Byte(4);
    const bool ok = hart::SendRequest(33, r) == 1 && std::isfinite(Record().variables[0].value);
    if (!ok) {
        if (failText) ShowError(ModeText(failText, mode));
        return 0;
    }
    value = Record().variables[0].value;
    return 1;
}

// Sets a current and reads back the one the instrument reports, because the ratio check divides by
// the read-back values and not by the requested ones. With readAfterFailedWrite the read is still
// tried after a failed write, but the step returns 0 all the same.
int P::ExcitationStep(double mA, double& readBack, const char* writeText, const char* readText, int mode,
                      bool readAfterFailedWrite) {
    const bool written = WriteExcitation(mA) == 1;
    if (!written) {
        ShowError(ModeText(writeText, mode));
        if (!readAfterFailedWrite) return 0;
    }
    if (!plugin::ReadBlock(sensor::kExcitationReadBlock)) {
        // A step whose two failures carry one message shows it once.
        if (written || std::string_view(readText) != writeText) ShowError(ModeText(readText, mode));
        return 0;
    }
    readBack = Record().calBlock.unit1 * kMilliampPerCode;
    // The last current read back in this run (what 19007 shows after step 0300).
    run_.finalExcitation = readBack;
    return written ? 1 : 0;
}

// ---- Pass 1 ----

int P::AutoConfigStep0010(int mode) {
    // A wide window comes first, so that the unknown signal can be measured before step 0060 fits
    // the window to it.
    run_.lower = Limits(mode).firstLower;
    run_.upper = Limits(mode).firstUpper;
    if (WriteAdcConfig()) return 1;
    ShowError(mode == 1 ? "错误代号1010: ADC范围-100.0~2400.0mV写入失败!" : "错误代号0010: ADC范围-625~625mV写入失败!");
    return 0;
}

int P::InitExcitationCurrents(int) {
    run_.exc1 = 1.23;
    run_.exc2 = 0.6;
    return 1;
}

int P::AutoConfigStep0030(int mode) {
    return ExcitationStep(run_.exc1, run_.ex1, "错误代号0030: 激励电流写入失败!", "错误代号0031: 激励电流读取失败!", mode,
                          false);
}

int P::AutoConfigWait(int) {
    WaitWithCursor(kPauseMs);
    return 1;
}

int P::AutoConfigStep0050(int mode) { return Reading(run_.full, "错误代号0050: 传感器采集值读取失败!", mode); }

int P::AutoConfigStep0060(int mode) {
    if (mode == 1) {
        // A reading of 100 mV gives 120, which is raised to 150; one of 1000 mV gives 1200 and
        // stays. The lower limit is fixed in this mode.
        run_.upper = static_cast<float>(std::clamp(kWindowFactor * run_.full, Limits(1).smallestSpan, Limits(1).largestSpan));
        run_.lower = static_cast<float>(kModeOneLower);
        return 1;
    }
    double w = kWindowFactor * run_.full;
    // Below the page's threshold the window becomes -25..25 mV. Above it a reading of 300 mV gives
    // -360..360.
    if (!(w >= numbers_.firstSpanRaisedBelow)) w = Limits(0).smallestSpan;
    run_.upper = static_cast<float>(w);
    run_.lower = static_cast<float>(-w);
    return 1;
}

int P::AutoConfigStep0070(int mode) {
    const int ok = WriteAdcConfig();
    if (mode == 1) {
        run_.achievedLower = sensor::AdcWindowLow;
        run_.achievedUpper = sensor::AdcWindowHigh;
    }
    if (!ok) ShowError(ModeText("错误代号0070: ADC范围写入失败!", mode));
    return ok;
}

// The same current as in step 0050, measured again in the fitted window; this reading, not the
// first, enters the ratio.
int P::AutoConfigStep0080(int mode) { return Reading(run_.atExc1, "错误代号0080: 传感器采集值读取失败!", mode); }

int P::AutoConfigStep0090(int mode) {
    // Without excitation the next reading is the bridge's zero signal, which RatioCheck subtracts
    // from both readings.
    if (WriteExcitation(0.0)) return 1;
    ShowError(ModeText("错误代号0090: 激励电流0.0写入失败!", mode));
    return 0;
}

int P::AutoConfigStep0110(int mode) { return Reading(run_.zero, "错误代号0110: 传感器采集值写入失败!", mode); }

int P::AutoConfigStep0120(int mode) {
    return ExcitationStep(run_.exc2, run_.ex2, "错误代号0120: 激励电流值写入失败!", "错误代号0120: 激励电流值写入失败!",
                          mode, true);
}

int P::AutoConfigStep0140(int mode) { return Reading(run_.atExc2, "错误代号0140: 传感器采集值读取失败!", mode); }

// The ratio of the bridge's growth to the excitation's over one pass. Every
// band is tested as "within", so a ratio that is not a number is outside.
int P::RatioCheck(int pass, int mode) {
    const PassBands& bands = kPasses[static_cast<std::size_t>(pass - 1)];
    const double d = run_.atExc2 - run_.zero;
    if (d == 0) {
        ShowError(ModeText(bands.noSignal, mode));
        return 0;
    }
    const double n = run_.atExc1 - run_.zero;
    // With 100 mV at 1.2 mA and 50 mV at 0.6 mA, both counted from the zero signal, the ratio is 2
    // / 2 = 1: the signal grows as the current does.
    const double r = (n / d) / (run_.ex1 / run_.ex2);
    run_.ratio = r;
    if (r >= kBandLow && r <= kBandHigh) {
        run_.target = kTargetFactor * run_.ex1;
        // A ratio near 1 ends the search in passes 1 and 2. No further pass follows pass 3, so
        // there the target is just kept at 0.105 mA or more.
        if (pass < 3) run_.status = kDecided;
        else run_.target = std::max(run_.target, kDoneExcitation);
        return 1;
    }
    if (r >= bands.undecidedLow && r <= bands.undecidedHigh) {
        // In passes 1 and 2 the status stays undecided, which sends the chain on to smaller
        // currents. Pass 3 has no successor: it sets flag 1 yet returns 1, so the final steps
        // still run before the chain reports the fault.
        if (pass == 3) {
            run_.target = kDoneExcitation;
            run_.failureKind |= 1;
        }
        return 1;
    }
    if (r > bands.undecidedHigh && r < kBandLow) {
        // ex2 * n / d is the current at which a line through the smaller reading would reach the
        // larger one; a tenth is taken off. With ex2 = 0.6 mA, n = 160 and d = 100 the target is
        // 0.9 * 0.96 = 0.864 mA.
        const double target = kTargetFactor * run_.ex2 * n / d;
        if (pass < 3) {
            run_.target = std::max(target, bands.smallestTarget);
            run_.status = kDecided;
        } else if (!(target >= kDoneExcitation)) {
            run_.target = kDoneExcitation;
            run_.failureKind |= 2;
        } else {
            run_.target = target;
        }
        return 1;
    }
    ShowError(ModeText(bands.outside, mode));
    if (pass == 3) run_.status = kFailed;
    return 0;
}

int P::AutoConfigStep0150(int mode) { return RatioCheck(1, mode); }

// ---- Passes 2 and 3 ----

int P::AutoConfigStep0160(int mode) {
    // Passes 2 and 3 overwrite the currents and readings of the pass before, so each ratio check
    // sees its own pass, together with the zero from step 0110.
    run_.exc1 = 0.7;
    return ExcitationStep(run_.exc1, run_.ex1, "错误代号0160: 激励电流值写入失败!", "错误代号0160: 激励电流值读取失败!",
                          mode, true);
}

int P::AutoConfigStep0180(int mode) { return Reading(run_.atExc1, "错误代号0180: 传感器采集值读取失败!", mode); }

int P::AutoConfigStep0190(int mode) {
    run_.exc2 = 0.35;
    return ExcitationStep(run_.exc2, run_.ex2, "错误代号0190: 激励电流值写入失败!", "错误代号0190: 激励电流值读取失败!",
                          mode, true);
}

int P::AutoConfigStep0210(int mode) { return Reading(run_.atExc2, "错误代号0210: 激励电流值读取失败!", mode); }

int P::AutoConfigStep0220(int mode) { return RatioCheck(2, mode); }

int P::AutoConfigStep0230(int mode) {
    run_.exc1 = 0.4;
    return ExcitationStep(run_.exc1, run_.ex1, "错误代号0230: 激励电流值写入失败!", "错误代号0231: 激励电流值读取失败!",
                          mode, true);
}

int P::AutoConfigStep0250(int mode) { return Reading(run_.atExc1, "错误代号0250: 传感器采集值读取失败!", mode); }

int P::AutoConfigStep0260(int mode) {
    run_.exc2 = 0.105;
    return ExcitationStep(run_.exc2, run_.ex2, "错误代号0260: 激励电流值写入失败!", "错误代号0261: 激励电流值读取失败!",
                          mode, true);
}

int P::AutoConfigStep0280(int mode) { return Reading(run_.atExc2, "错误代号0280: 传感器采集值读取失败!", mode); }

int P::AutoConfigStep0290(int mode) { return RatioCheck(3, mode); }

// ---- The final steps ----

int P::AutoConfigStep0300(int mode) {
    int ok = WriteExcitation(run_.target);
    if (!ok) {
        ShowError(ModeText("错误代号0300: 激励电流值写入失败!", mode));
    } else if (!plugin::ReadBlock(sensor::kExcitationReadBlock)) {
        ShowError(ModeText("错误代号0301: 激励电流值读取失败!", mode));
        ok = 0;
    } else {
        run_.finalExcitation = Record().calBlock.unit1 * kMilliampPerCode;
    }
    // Shown on failure too; it is then the last current that a step of this run read back.
    SetItemText(kExcitation, hart::FormatFloat(run_.finalExcitation, 3));
    return ok;
}

int P::AutoConfigStep0310(int mode) { return Reading(run_.full, "错误代号0310: 传感器采集值读取失败!", mode); }

int P::AutoConfigStep0320(int mode) {
    if (mode == 0 && !numbers_.rescaleLessZero) {
        run_.span = std::max(kSpanFactor * run_.full, Limits(0).smallestSpan);
        return 1;
    }
    // Here the zero signal is no part of the span: 300 mV with a zero of 20 mV gives 1.1 * 280 =
    // 308 mV.
    const double signal = kSpanFactor * (run_.full - run_.zero);
    if (mode == 1) {
        run_.span = std::clamp(signal, Limits(1).smallestSpan, Limits(1).largestSpan);
        run_.upper = static_cast<float>(run_.span);
        run_.lower = static_cast<float>(kModeOneLower);
        return 1;
    }
    run_.span = std::max(signal, Limits(0).smallestSpan);
    return 1;
}

int P::AutoConfigStep0330(int mode) {
    if (mode == 0) {
        // The limits are derived from the span at each call, because in mode 0 step 0370 changes
        // only the span and then has this step run again. A span of 330 mV gives -330..330 or
        // -33..330; another selection leaves the limits as they were.
        const int polarity = GetCombo(kPolarity).GetCurSel();
        if (polarity == 0) {
            run_.upper = static_cast<float>(run_.span);
            run_.lower = static_cast<float>(-run_.span);
        } else if (polarity == 1) {
            run_.upper = static_cast<float>(run_.span);
            run_.lower = static_cast<float>(-0.1 * run_.span);
        }
    }
    const int ok = WriteAdcConfig();
    if (mode == 1) {
        run_.achievedLower = sensor::AdcWindowLow;
        run_.achievedUpper = sensor::AdcWindowHigh;
    }
    if (!ok) ShowError(ModeText("错误代号0330: ADC量程写入失败!", mode));
    SetItemText(kWindowLower, hart::FormatFloat(run_.lower, 3));
    SetItemText(kWindowUpper, hart::FormatFloat(run_.upper, 3));
    return ok;
}

int P::AutoConfigStep0350(int mode) { return Reading(run_.full, "错误代号0350: 传感器采集值读取失败!", mode); }

int P::AutoConfigFinish(int mode) {
    // At the smallest excitation or the smallest span the run counts as done without the window
    // check. A 0 here is no error; it sends the chain to step 0370.
    if (!(run_.target <= kDoneExcitation || run_.span <= Limits(mode).smallestSpan)) return 0;
    ui::MessageBox(plugin::BoxOwner(), "     配置成功!       ", "提示", ui::kMbOk);
    return 1;
}

// Returns 1 to end the check loop, on success as on a second miss, and 0 to ask for one rewritten
// window.
int P::AutoConfigStep0370(int mode) {
    const ModeLimits& limits = Limits(mode);
    const double edge = run_.upper;
    const double shift = mode == 1 ? run_.achievedLower : 0.0;
    // In mode 0, a signal unchanged since step 0310 lies at 1 / 1.1, about 0.91 of the edge, when
    // the span is 1.1 times that reading.
    const double lo = kCheckLow * edge - shift;
    const double hi = (mode == 1 ? limits.checkHigh : numbers_.checkHigh) * edge - shift;
    const double f = run_.full;
    if (f >= lo && f <= hi) {
        ui::MessageBox(plugin::BoxOwner(), "     配置成功!        ", "提示", ui::kMbOk | ui::kMbIconWarning);
        return 1;
    }
    const bool tooSmall = f > hi;
    if (run_.windowAdjusted == 0) {
        run_.span = tooSmall ? std::min(run_.span * kGrow, limits.largestSpan)
                             : std::max(run_.span * kShrink, limits.smallestSpan);
        // Step 0330 derives no limits in mode 1, so the new upper limit is set here.
        if (mode == 1) run_.upper = static_cast<float>(run_.span);
        run_.windowAdjusted = 1;
        run_.status = kRewriteWindow;
        return 0;
    }
    if (tooSmall) ShowError(mode == 1 ? "错误代号1375: ADC量程配置过小" : "错误代号0371: ADC量程配置过小");
    else ShowError(mode == 1 ? "错误代号1376: ADC量程配置过大" : "错误代号0372: ADC量程配置过大");
    // The 1 returned below just leaves the loop; this flag makes the run fail.
    run_.checkFailed = true;
    return 1;
}

// ---- The chains ----

int P::RunAdaptiveChain(int mode) {
    // Nothing of an earlier run is shown for this one.
    run_.finalExcitation = 0;
    run_.status = kUndecided;
    run_.windowAdjusted = 0;
    run_.checkFailed = false;
    if (!RunSteps(kPass1, mode)) return 0;
    if (run_.status != kDecided) {
        run_.status = kUndecided;
        if (!RunSteps(kPass2, mode)) return 0;
        if (run_.status != kDecided) {
            run_.status = kUndecided;
            if (!RunSteps(kPass3, mode)) return 0;
        }
    }
    if (!RunSteps(kFinal, mode)) return 0;
    // The window check rewrites the window at most once (the adjusted flag).
    while (run_.failureKind == 0) {
        WaitWithCursor(kPauseMs);
        if (!AutoConfigStep0350(mode)) return 0;
        if (AutoConfigFinish(mode)) return 1;
        if (AutoConfigStep0370(mode) != 0) break;
        if (run_.status != kRewriteWindow) break;
        if (!AutoConfigStep0330(mode)) return 0;
    }
    // A flagged pass 3 kept the loop above from running, so no success message comes before this
    // error.
    if (run_.failureKind == 1) {
        ShowError("错误代号0293: 传感器有故障，请检查!");
        return 0;
    }
    if (run_.failureKind == 2) {
        ShowError("错误代号0294: 桥路阻抗过大，退出!");
        return 0;
    }
    // A window check that showed its error text fails the run.
    return run_.checkFailed ? 0 : 1;
}

int P::RunDiffusedSiliconAdaptive() {
    hart::StartProgress(16);
    return RunAdaptiveChain(0);
}

}  // namespace tvx::pages
