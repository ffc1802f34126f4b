/*
 * Runs the automatic configuration for four sensor kinds, sizing the ADC window from readings that
 * arrive in counts. The kind table drives the controls, and the start button sends the checked
 * kind to a run of the base class; those runs call back into the overrides here for the arithmetic
 * in counts. The steps pass their results through run_: the readings go in as full and zero, and
 * the span and window edges come out. A run starts only if the last show read the device, which
 * showRead_ records.
 */
#include "tvx/pages/lumvar/lumvar_sensor_auto_config_dlg.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/sensor/adc_pattern.h"
#include "tvx/pages/sensor/excitation.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::lumvar {

namespace ss = tvx::pages::sensor;
namespace hart = tvx::hart;
namespace plugin = tvx::plugin;
using Base = tvx::pages::CSensorAutoConfigDlg;

namespace {

// One sensor kind: its prompt, the start button's caption and text colour,
// the polarity list (empty: hidden) and whether the drive voltage is shown.
struct SensorKind {
    int radio;
    const char* prompt;
    const char* caption;
    ui::Color colour;
    std::array<const char*, 2> polarity;
    bool voltage;
};
constexpr const char* kPressurePrompt = "提示：请给仪表加入满量程(实际应用量程)压力!";
// The order of the polarity texts matters: ConfigureConstantVoltage takes entry 0 as bipolar and
// entry 1 as unipolar. A kind with a list must fill entry 0, because OnSelectKind hides the list
// when that entry is null.
constexpr std::array<SensorKind, 4> kKinds{{
    {Base::kSilicon, kPressurePrompt, "扩散硅自动配置", 0xFF0000, {"双极性", "单极性"}, false},
    {Base::kCeramic, kPressurePrompt, "陶瓷电容自动配置", 0xFF0080, {"单极性", nullptr}, false},
    {CSensorAutoConfigDlg::kFloat, "提示：请将浮子移动到阻值最大点!", "磁翻板自动配置", 0x8080FF, {nullptr, nullptr},
     false},
    {CSensorAutoConfigDlg::kConstantVoltage, kPressurePrompt, "恒压驱动传感器配置", 0x8000FF, {"双极性", "单极性"}, true},
}};

// The windows of the two chain modes and their span limits (mV).
struct ModeWindow {
    // Edges of the window that the mode's first reading is taken over. Mode 0 keeps its windows
    // symmetric about zero; mode 1 keeps the lower edge fixed and moves the upper one.
    double lower, upper;
    double smallestSpan, largestSpan;
};
constexpr std::array<ModeWindow, 2> kModes{{{-625.0, 625.0, 25.0, 625.0}, {-100.0, 2400.0, 150.0, 2400.0}}};
// Any mode other than 1 gets the row of mode 0.
const ModeWindow& Mode(int mode) { return kModes[mode == 1 ? 1 : 0]; }
constexpr double kWindowFactor = 1.2;
constexpr double kSpanFactor = 1.1;
// A first window below this (mV) is raised to the smallest span.
constexpr double kSmallestFirstSpan = 10.0;
// The share of the upper edge that the final reading must reach: for 900 mV, from 765 to 855 mV.
constexpr double kCheckLow = 0.85, kCheckHigh = 0.95;
constexpr double kGrow = 1.08;
// This is 1 / 1.12, so a span of 900 mV shrinks to about 803.57 mV.
constexpr double kShrink = 0.8928571428571428;

// The constant-voltage sensor: the shared run with the reading in counts
// across the 4750 mV reference, 1.2 × its offset from the centre.
constexpr double kVoltageReference = 4750.0;
tvx::pages::ConstantVoltageForm LumvarVoltageForm(bool bipolar) {
    tvx::pages::ConstantVoltageForm f = bipolar ? tvx::pages::BipolarVoltageForm() : tvx::pages::UnipolarVoltageForm();
    // About 0.0181 mV a count. In the bipolar form 131070 counts come to 2375 mV, which is the
    // centre and so a signal of zero.
    f.scale = kVoltageReference / CSensorAutoConfigDlg::kFullCount;
    f.centre = bipolar ? 2375.0 : 0.0;
    f.factor = kWindowFactor;
    return f;
}

}  // namespace

CSensorAutoConfigDlg::CSensorAutoConfigDlg(const plugin::PageEntry& entry) : Base(entry) {
    windowSend_ = ss::AdcSendForm::AsEncoded;
    numbers_ = tvx::pages::CeramicOn4100Numbers();
}

// ---- Set-up, read and fill ----

void CSensorAutoConfigDlg::InitPage() {
    if (controls::CColorLabel* label = Label(kHint)) {
        label->SetFontSize(16);
        label->SetTextColor(0xFF0000);
    }
    start_.Attach(*this, kStartButton);
    start_.SetShade(controls::kShadeBevelled, 8, 10, 0, 0);
    for (const SensorKind& kind : kKinds) OnClick(kind.radio, [this, radio = kind.radio] { OnSelectKind(radio); });
    OnClick(kStartButton, [this] { OnAutoConfig(); });
    // Opens on silicon by the same path as a click, so prompt, caption and polarity list agree
    // with the checked button from the start.
    OnSelectKind(kSilicon);
}

int CSensorAutoConfigDlg::ReadDevice() {
    // Kept for OnAutoConfig, which refuses to start a run while this is false.
    showRead_ = ReadExcitationAndWindow() == 1;
    return showRead_ ? 1 : 0;
}

void CSensorAutoConfigDlg::FillControls() {
    ShowRangeExcitationAndWindow();
    const auto& flag = Entry().options.Get<SensorAutoConfigOptions>().sensorConfigPageFlag;
    // A page without the flag counts as an even revision.
    const bool evenRevision = !flag || *flag == 1;
    for (int id : {kPolarity, kStartButton, kSilicon, kCeramic, kFloat}) Item(id).Enable(evenRevision);
}

int CSensorAutoConfigDlg::CheckedKind() const {
    for (const SensorKind& kind : kKinds)
        if (GetButton(kind.radio).GetCheck() == 1) return kind.radio;
    // No button checked: OnAutoConfig matches 0 with no kind and runs nothing.
    return 0;
}

void CSensorAutoConfigDlg::OnSelectKind(int radio) {
    const auto it = std::find_if(kKinds.begin(), kKinds.end(), [radio](const SensorKind& k) { return k.radio == radio; });
    // An unknown id leaves the page unchanged, as nothing has been set yet.
    if (it == kKinds.end()) return;
    for (const SensorKind& kind : kKinds) GetButton(kind.radio).SetCheck(kind.radio == radio ? 1 : 0);
    SetItemText(kHint, it->prompt);
    SetItemText(kStartButton, "");
    SetStartButton(it->caption, it->colour);
    ui::ComboBox list = GetCombo(kPolarity);
    // Refilling the list drops the user's polarity, and entry 0 is selected again below, even when
    // the same kind is clicked twice.
    list.ResetContent();
    for (const char* item : it->polarity)
        if (item) list.AddString(item);
    const bool listed = it->polarity[0] != nullptr;
    if (listed) list.SetCurSel(0);
    Item(kPolarity).Show(listed);
    Item(kPolarityCaption).Show(listed);
    Item(kVoltageCaption).Show(it->voltage);
    Item(kVoltage).Show(it->voltage);
    Item(kStartButton).Invalidate();
}

void CSensorAutoConfigDlg::OnAutoConfig() {
    // Every run starts from the excitation and window the show read: after
    // a failed show it says the read failed and sends nothing.
    if (!showRead_) {
        plugin::ShowReadFailure();
        return;
    }
    run_.failureKind = 0;
    // Emptied before the run, so that a run that fails early does not leave the old values on
    // show.
    for (int id : {kExcitation, kWindowLower, kWindowUpper}) SetItemText(id, "");
    switch (CheckedKind()) {
    case kSilicon: RunDiffusedSiliconAdaptive(); break;
    case kCeramic: RunCeramicAdaptive(); break;
    case kFloat: RunFloatAdaptive(); break;
    case kConstantVoltage: ConfigureConstantVoltage(); break;
    default: break;
    }
}

// ---- The chain's steps in counts ----

int CSensorAutoConfigDlg::AutoConfigStep0060(int mode) {
    const ModeWindow& w = Mode(mode);
    // Maps 0..262140 counts onto the mode's first window. In mode 0, 196605 counts are three
    // quarters of 1250 mV above -625, so 312.5 mV, and the window becomes ±375. In mode 1, 131070
    // counts are 1150 mV and the upper edge becomes 1380.
    const double mv = w.lower + run_.full * (w.upper - w.lower) / kFullCount;
    if (mode == 1) {
        // The clamp also catches negative readings: 0 counts are -100 mV and give an upper edge of
        // 150. This branch leaves run_.span alone.
        run_.upper = static_cast<float>(std::clamp(mv * kWindowFactor, w.smallestSpan, w.largestSpan));
        run_.lower = static_cast<float>(w.lower);
        return 1;
    }
    double span = mv * kWindowFactor;
    // Tested as "at least", so a span that is not a number becomes the smallest.
    if (!(span >= kSmallestFirstSpan)) span = w.smallestSpan;
    run_.span = span;
    run_.upper = static_cast<float>(span);
    run_.lower = static_cast<float>(-span);
    return 1;
}

int CSensorAutoConfigDlg::AutoConfigStep0320(int mode) {
    const ModeWindow& w = Mode(mode);
    // The difference of two readings, so an offset common to both drops out and no lower edge is
    // added below.
    const double signal = run_.full - run_.zero;
    if (mode == 1) {
        // Scaled by the width the last fit achieved: over -100..2400, 52428 counts are 500 mV, and
        // a tenth more makes 550.
        const double span = signal * (run_.achievedUpper - run_.achievedLower) / kFullCount * kSpanFactor;
        // The finite test comes first because a clamp would let a value that is not a number
        // through.
        run_.span = std::isfinite(span) ? std::clamp(span, w.smallestSpan, w.largestSpan) : w.smallestSpan;
        run_.upper = static_cast<float>(run_.span);
        run_.lower = static_cast<float>(w.lower);
        return 1;
    }
    // The window in force is ±span, hence twice the span: at ±100 mV, 131070 counts are 100 mV and
    // the result is 110. Just the span is set here, and the edges stay as they were.
    const double span = signal * run_.span * 2.0 / kFullCount * kSpanFactor;
    run_.span = span >= w.smallestSpan ? span : w.smallestSpan;
    return 1;
}

int CSensorAutoConfigDlg::AutoConfigStep0370(int mode) {
    const ModeWindow& w = Mode(mode);
    // The reading over the window the last fit achieved.
    const double mv = ss::AdcWindowLow + run_.full * (ss::AdcWindowHigh - ss::AdcWindowLow) / kFullCount;
    const double s = run_.upper;
    if (mv >= kCheckLow * s && mv <= kCheckHigh * s) {
        ui::MessageBox(tvx::plugin::BoxOwner(), "     配置成功!        ", "提示", ui::kMbOk | ui::kMbIconWarning);
        return 1;
    }
    // A reading that is not a number counts as too large a window.
    const bool tooSmall = mv > kCheckHigh * s;
    // One adjustment is allowed for a run. A reading still outside the band after it ends the
    // check with an error.
    if (run_.windowAdjusted != 0) {
        if (tooSmall) ShowError(mode == 1 ? "错误代号1375: ADC量程配置过小" : "错误代号0371: ADC量程配置过小");
        else ShowError(mode == 1 ? "错误代号1376: ADC量程配置过大" : "错误代号0372: ADC量程配置过大");
        run_.checkFailed = true;
        return 1;
    }
    run_.windowAdjusted = 1;
    // The span stays within the mode's limits: in mode 0 a span of 900 would grow to 972 and is
    // held at 625.
    run_.span = tooSmall ? std::min(run_.span * kGrow, w.largestSpan) : std::max(run_.span * kShrink, w.smallestSpan);
    if (mode == 1) run_.upper = static_cast<float>(run_.span);
    // Asks the chain to write the window again; the result 0 goes with this status, while a
    // finished check returns 1.
    run_.status = kRewriteWindow;
    return 0;
}

int CSensorAutoConfigDlg::RunFloatAdaptive() {
    hart::StartProgress(16);
    return RunAdaptiveChain(1);
}

// ---- Ceramic capacitance at 4100 mV ----

double CSensorAutoConfigDlg::CeramicMillivolts(double reading, float windowTop) const {
    // Counts to mV over a window from 0 to windowTop: 60000 counts under 4100 mV are about 938.4
    // mV.
    return reading * windowTop / kFullCount;
}

// ---- The constant-voltage sensor ----

int CSensorAutoConfigDlg::ConfigureConstantVoltage() {
    const int polarity = GetCombo(kPolarity).GetCurSel();
    // With nothing selected the index is neither 0 nor 1, and the run ends before it sends
    // anything.
    if (polarity != 0 && polarity != 1) {
        ui::MessageBox(tvx::plugin::BoxOwner(), "错误: 请选择\"ADC极性\"!", "错误", ui::kMbOk | ui::kMbIconError);
        return 0;
    }
    // The run keeps the wait cursor.
    return polarity == 0 ? ConfigureConstantVoltageBipolar() : ConfigureConstantVoltageUnipolar();
}

int CSensorAutoConfigDlg::ConfigureConstantVoltageBipolar() { return ConfigureConstantVoltageWindows(true); }
int CSensorAutoConfigDlg::ConfigureConstantVoltageUnipolar() { return ConfigureConstantVoltageWindows(false); }

int CSensorAutoConfigDlg::ConfigureConstantVoltageWindows(bool bipolar) {
    return RunConstantVoltageWindows(LumvarVoltageForm(bipolar));
}

}  // namespace tvx::pages::lumvar
