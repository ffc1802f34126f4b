/*
 * Shows the sensor's range, excitation and ADC window, and configures the last two for the sensor
 * kind picked by radio button. ReadDevice or ReadExcitationAndWindow brings the present values and
 * marks them in excitationCode_ and windowRead_; OnAutoConfig does not start without both. For
 * silicon and ceramic the pressure choice picks between a fixed setting and an adaptive run. The
 * ceramic run and RunConstantVoltageWindows both measure in a wide window, pick one that suits the
 * signal and report problems through run_.failureKind.
 */
#include "tvx/pages/sensor_auto_config_dlg.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/sensor/adc_pattern.h"
#include "tvx/pages/sensor/excitation.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages {

using hart::RequestWriter;
namespace ss = sensor;

namespace {

using ss::kCodesPerMilliamp;
using ss::kExcitationOff;
using ss::kMilliampPerCode;
using ss::WriteExcitationCode;
constexpr std::uint8_t kExcitationReadBack = ss::kExcitationReadBlock;
constexpr int kSettleMs = 1500;

// Button text colours (COLORREF) by sensor kind.
constexpr ui::Color kBlue = 0xFF0000, kViolet = 0xFF0080, kLightRed = 0x8080FF;
constexpr const char* kPressureHint = "提示：请给仪表加入满量程(实际应用量程)压力!";

using hart::Fixed3;

// The constant-voltage sensor's reference, settling time and texts by kind.
constexpr double kVoltageReference = 4750.0;
constexpr int kVoltageSettleMs = 2000;
constexpr double kVoltageSmallSignal = 2.0;
// Indexed by run_.failureKind in RunConstantVoltageWindows; 0 means no failure and has no text.
constexpr std::array<const char*, 5> kVoltageKindTexts{
    nullptr,
    "错误代号2067: 传感器输出电压过低，请检查传感器接线!",
    "错误代号2068: 传感器输出电压过高，请检查传感器接线!",
    "错误代号2010: ADC配置失败!",
    "错误代号2095: 信号量程过小!",
};

std::string VoltageWindowText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

bool SendPattern(const ss::AdcPatternBytes& pattern, float upper, float lower) {
    return hart::SendRequest(ss::kAdcConfigCommand, ss::AdcConfigRequest(pattern, upper, lower)) == 1;
}

// Block 14 and command 141: the excitation and the window as the instrument has them.
bool ReadBack() {
    return plugin::ReadBlock(kExcitationReadBack) == 1 &&
           hart::SendRequest(ss::kAdcReadCommand, plugin::ReadBlockRequest(kExcitationReadBack)) == 1;
}

std::string ExcitationText(std::uint8_t code) { return code == kExcitationOff ? "OFF" : Fixed3(code * kMilliampPerCode); }

}  // namespace

// The edges must ascend, since RunConstantVoltageWindows takes the first one that encloses the
// signal: 100 gets the window ±112.
ConstantVoltageForm BipolarVoltageForm() {
    ConstantVoltageForm f;
    f.firstUpper = 2350.0;
    f.firstLower = -2350.0;
    f.bipolar = true;
    f.factor = 1.2;
    f.tooHigh = 2200.0;
    f.tooLow = -2200.0;
    f.smallBand = true;
    f.edges = {10, 18, 38, 56, 75, 112, 150, 188, 225, 282, 564, 1128, 2350};
    return f;
}

// Each edge is twice its bipolar counterpart, so both forms offer windows of the same total width:
// 0 to 20 here against −10 to 10 there. A signal under 2.0 is reported as too low, so the small
// band is not needed.
ConstantVoltageForm UnipolarVoltageForm() {
    ConstantVoltageForm f;
    f.firstUpper = 4700.0;
    f.firstLower = 0.0;
    f.bipolar = false;
    f.factor = 1.0;
    f.tooHigh = 4500.0;
    f.tooLow = 2.0;
    f.smallBand = false;
    f.edges = {20, 36, 76, 112, 150, 224, 300, 376, 450, 564, 1128, 2256, 4700};
    return f;
}

// The five tops are 4100 divided by 1 to 5 (4100 / 3 ≈ 1367), in step with the gain codes 12 to 60
// in RunCeramicAdaptive. ceramicTop lies 10 under the widest window's top, so a reading close to
// full scale counts as too high.
AutoConfigNumbers CeramicOn4100Numbers() {
    AutoConfigNumbers n;
    n.ceramicTop = 4090.0;
    n.ceramicFixedTop = 4100.0f;
    n.ceramicTops = {4100.0f, 2050.0f, 1367.0f, 1025.0f, 820.0f};
    return n;
}

CSensorAutoConfigDlg::CSensorAutoConfigDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

// Truncates the product and keeps its low byte, so 300 gives 44, where sensor::ExcitationCodeOf
// returns nothing for values out of range. Negative and non-finite currents give 0. The cap at
// 65535 keeps the conversion to unsigned within range.
std::uint8_t CSensorAutoConfigDlg::ExcitationCode(double mA) {
    const double code = std::trunc(mA * kCodesPerMilliamp);
    if (!std::isfinite(code) || code < 0) return 0;
    return static_cast<std::uint8_t>(static_cast<unsigned>(std::fmin(code, 65535.0)) & 0xFF);
}

// ---- Set-up, read and fill ----

void CSensorAutoConfigDlg::InitPage() {
    for (int id : {kHint, kSensorType})
        if (controls::CColorLabel* label = Label(id)) {
            label->SetFontSize(16);
            label->SetTextColor(kBlue);
        }
    start_.Attach(*this, kStartButton);
    start_.SetShade(controls::kShadeBevelled, 8, 10, 0, 0);
    SelectRadio(kSilicon);
    SetStartButton("扩散硅自动配置", kBlue);
    SetItemText(kHint, kPressureHint);
    GetCombo(kPressure).SetCurSel(0);
    OnClick(kSilicon, [this] { OnSelectDiffusedSilicon(); });
    OnClick(kCeramic, [this] { OnSelectCeramic(); });
    OnClick(kMetal, [this] { OnSelectMetal(); });
    OnClick(kStartButton, [this] { OnAutoConfig(); });
    OnNotify(kPressure, ui::Notify::SelChange, [this] { OnPressureChoice(); });
    FillPolarity({"双极性"}, 0);
}

// The marks are reset first, so a failed read cannot leave older values looking current. Each mark
// is set as soon as its own part arrives: if command 244 fails, excitation and window still count
// as read although the result is 0.
int CSensorAutoConfigDlg::ReadDevice() {
    hart::StartProgress(4);
    hart::SetRequestLength(0);
    excitationCode_.reset();
    windowRead_ = false;
    bool ok = hart::RunHartCommand(15) == 1 && plugin::ReadBlock(kExcitationReadBack) == 1;
    if (ok) excitationCode_ = Record().calBlock.unit1;
    ok = ok && hart::SendRequest(ss::kAdcReadCommand, plugin::ReadBlockRequest(kExcitationReadBack)) == 1;
    windowRead_ = ok;
    if (ok) {
        hart::SetRequestLength(0);
        ok = hart::RunHartCommand(244) == 1;
    }
    if (!ok) plugin::ShowReadFailure();
    return ok ? 1 : 0;
}

// Repeats ReadDevice without command 244, hence three progress steps; a change to how the marks
// are set belongs in both.
int CSensorAutoConfigDlg::ReadExcitationAndWindow() {
    hart::StartProgress(3);
    hart::SetRequestLength(0);
    excitationCode_.reset();
    windowRead_ = false;
    bool ok = hart::RunHartCommand(15) == 1 && plugin::ReadBlock(kExcitationReadBack) == 1;
    if (ok) excitationCode_ = Record().calBlock.unit1;
    ok = ok && hart::SendRequest(ss::kAdcReadCommand, plugin::ReadBlockRequest(kExcitationReadBack)) == 1;
    windowRead_ = ok;
    if (!ok) plugin::ShowReadFailure();
    return ok ? 1 : 0;
}

void CSensorAutoConfigDlg::ShowRangeExcitationAndWindow() {
    const hart::DeviceRecord& rec = Record();
    const hart::HartTransport& t = hart::PluginTransport();
    GetCombo(kPolarity).SetCurSel(0);
    // What no read of this showing brought shows nothing.
    SetItemText(kLowerLimit, t.Known(rec.sensorLowerLimit) ? Fixed3(rec.sensorLowerLimit) : "");
    SetItemText(kUpperLimit, t.Known(rec.sensorUpperLimit) ? Fixed3(rec.sensorUpperLimit) : "");
    SetItemText(kUnit, t.Known(rec.pvUnit) ? UnitText(rec.pvUnit) : "");
    SetItemText(kExcitation, excitationCode_ ? ExcitationText(*excitationCode_) : "");
    SetItemText(kWindowLower, windowRead_ ? Fixed3(rec.sensorConfig.windowLower) : "");
    SetItemText(kWindowUpper, windowRead_ ? Fixed3(rec.sensorConfig.windowUpper) : "");
}

// Returns true when the start must be refused, and has then already shown the failure message.
bool CSensorAutoConfigDlg::StartUnread() const {
    if (excitationCode_ && windowRead_) return false;
    plugin::ShowReadFailure();
    return true;
}

void CSensorAutoConfigDlg::FillControls() { ShowSensorType(); }

void CSensorAutoConfigDlg::ShowSensorType() {
    const hart::DeviceRecord& rec = Record();
    ShowRangeExcitationAndWindow();
    Item(kCeramicSpan).Show(false);
    std::string type;
    if (rec.keyStates[3] & 0x01) {
        type = "当前传感器类型：VQZ41";
    } else {
        static constexpr const char* kKinds[] = {"单晶硅", "陶瓷电容", "差压", "压力"};
        const int kind = rec.keyStates[4] & 0x03;
        type = std::string("当前传感器类型：RQR731->") + kKinds[kind];
        if (kind == 1) {
            Item(kCeramicSpan).Show(true);
            // Index 4 is the last row of kSpans in ConfigureCeramicFixed, the 0 to 4500 window.
            if (GetCombo(kPressure).GetCurSel() == 0) GetCombo(kCeramicSpan).SetCurSel(4);
        }
    }
    SetItemText(kSensorType, type);
    const bool asked = CheckedKind() != kMetal;
    Item(kPressure).Show(asked);
    Item(kPressureCaption).Show(asked);
    EnableWriteControls();
}

void CSensorAutoConfigDlg::EnableWriteControls() {
    const bool writable = Record().writeProtect != 1;
    for (int id : {kStartButton, kPolarity, kPressure}) Item(id).Enable(writable);
}

// ---- The sensor kinds ----

int CSensorAutoConfigDlg::CheckedKind() const {
    for (int id : {kSilicon, kCeramic, kMetal})
        if (GetButton(id).GetCheck() == 1) return id;
    // With no button checked, 0 matches no kind and OnAutoConfig starts no configuration.
    return 0;
}

void CSensorAutoConfigDlg::SelectRadio(int id) {
    for (int radio : {kSilicon, kCeramic, kMetal}) GetButton(radio).SetCheck(radio == id ? 1 : 0);
}

void CSensorAutoConfigDlg::SetStartButton(const char* caption, ui::Color colour) {
    SetItemText(kStartButton, caption);
    start_.SetColor(1, colour, false);
    start_.SetColor(3, colour, true);
}

void CSensorAutoConfigDlg::FillPolarity(std::initializer_list<const char*> items, int selected) {
    ui::ComboBox list = GetCombo(kPolarity);
    list.ResetContent();
    for (const char* item : items) list.AddString(item);
    list.SetCurSel(selected);
}

// The excitation and window texts are only a preview of the fixed setting; nothing is sent before
// the start button is pressed. The pressure choice goes back to 0, which selects that fixed
// setting.
void CSensorAutoConfigDlg::OnSelectDiffusedSilicon() {
    SelectRadio(kSilicon);
    SetItemText(kPolarityCaption, "ADC极性选择：");
    FillPolarity({"双极性"}, 0);
    GetCombo(kPressure).SetCurSel(0);
    SetItemText(kHint, kPressureHint);
    SetStartButton("扩散硅自动配置", kBlue);
    Item(kPressure).Show(true);
    Item(kPressureCaption).Show(true);
    SetItemText(kExcitation, "0.79");
    SetItemText(kWindowLower, "-125");
    SetItemText(kWindowUpper, "125");
    Item(kCeramicSpan).Show(false);
}

void CSensorAutoConfigDlg::OnSelectCeramic() {
    SelectRadio(kCeramic);
    SetItemText(kPolarityCaption, "ADC极性选择：");
    FillPolarity({"单极性"}, 0);
    SetItemText(kHint, kPressureHint);
    SetStartButton("陶瓷电容自动配置", kViolet);
    Item(kPressure).Show(true);
    Item(kPressureCaption).Show(true);
    SetItemText(kExcitation, "OFF");
    SetItemText(kWindowLower, "0");
    SetItemText(kWindowUpper, "4500");
    // The pressure choice is kept here, unlike for silicon. The span list serves only the fixed
    // configuration, so it shows only with choice 0.
    Item(kCeramicSpan).Show(GetCombo(kPressure).GetCurSel() == 0);
}

void CSensorAutoConfigDlg::OnSelectMetal() {
    SelectRadio(kMetal);
    SetItemText(kHint, "");
    SetStartButton("金属电容自动配置", kLightRed);
    SetItemText(kPolarityCaption, "ADC量程设置：");
    // The entries stand in the order of kWindows in ConfigureMetalCapacitance, which goes by the
    // index; entry 1 matches the ±125 shown below.
    FillPolarity({"-25 ～ 25", "-125 ～ 125", "-150 ～ 150"}, 1);
    Item(kPressure).Show(false);
    Item(kPressureCaption).Show(false);
    SetItemText(kExcitation, "OFF");
    SetItemText(kWindowLower, "-125");
    SetItemText(kWindowUpper, "125");
    Item(kCeramicSpan).Show(false);
}

void CSensorAutoConfigDlg::OnPressureChoice() {
    const int pressure = GetCombo(kPressure).GetCurSel();
    const int kind = CheckedKind();
    Item(kCeramicSpan).Show(pressure == 0 && kind == kCeramic);
    if (kind == kSilicon) {
        if (pressure == 1) FillPolarity({"双极性", "单极性"}, 0);
        else FillPolarity({"双极性"}, 0);
    }
}

void CSensorAutoConfigDlg::OnAutoConfig() {
    if (StartUnread()) return;
    run_.failureKind = 0;
    // The fixed configurations fill these fields again only on success, so a failure leaves them
    // blank instead of showing the preview.
    for (int id : {kExcitation, kWindowLower, kWindowUpper}) SetItemText(id, "");
    const bool pressure = GetCombo(kPressure).GetCurSel() == 1;
    switch (CheckedKind()) {
    case kSilicon: pressure ? RunDiffusedSiliconAdaptive() : ConfigureDiffusedSiliconFixed(); break;
    case kCeramic: pressure ? RunCeramicAdaptive() : ConfigureCeramicFixed(); break;
    case kMetal: ConfigureMetalCapacitance(); break;
    default: break;
    }
}

// ---- Writes ----

int CSensorAutoConfigDlg::WriteAdcConfig() {
    // The fit has to come before the request is built: the request takes the shared ss::AdcPattern
    // together with the limits in run_, and these must belong to the same fit.
    ss::FitAdcWindow(run_.upper, run_.lower, ss::kAdcReference);
    const RequestWriter r = ss::AdcConfigRequest(ss::AdcPattern, run_.upper, run_.lower, windowSend_);
    return hart::SendRequest(ss::kAdcConfigCommand, r) == 1 ? 1 : 0;
}

int CSensorAutoConfigDlg::WriteExcitation(double mA) { return WriteExcitationCode(ExcitationCode(mA)) ? 1 : 0; }

void CSensorAutoConfigDlg::WaitWithCursor(int ms) {
    ui::WaitCursor wait;
    plugin::PageWait(std::chrono::milliseconds(ms));
}

// Call it right after a successful ReadBack: the block reads share calBlock, so another read in
// between could put a foreign unit1 on the page.
void CSensorAutoConfigDlg::ShowReadBack() {
    const hart::DeviceRecord& rec = Record();
    SetItemText(kExcitation, ExcitationText(rec.calBlock.unit1));
    SetItemText(kWindowUpper, Fixed3(rec.sensorConfig.windowUpper));
    SetItemText(kWindowLower, Fixed3(rec.sensorConfig.windowLower));
}

// ---- The fixed configurations and the ceramic run ----

int CSensorAutoConfigDlg::ConfigureDiffusedSiliconFixed() {
    // Four steps: excitation code 38, the ±125 window and the two requests of ReadBack. The chain
    // stops at the first failure, and nothing already written is taken back.
    hart::StartProgress(4);
    run_.upper = 125.0f;
    run_.lower = -125.0f;
    if (!WriteExcitationCode(38) || !WriteAdcConfig() || !ReadBack()) {
        ui::MessageBox(plugin::BoxOwner(), "扩散硅配置失败！", "错误", ui::kMbOk | ui::kMbIconError);
        return 0;
    }
    ShowReadBack();
    return 1;
}

int CSensorAutoConfigDlg::ConfigureCeramicFixed() {
    // In each row gain × upper is 54000 (60 × 900, 12 × 4500), so a higher gain goes with a
    // narrower window.
    struct Span {
        std::uint8_t gain, reference;
        float upper;
    };
    static constexpr Span kSpans[] = {{60, 5, 900.0f}, {48, 5, 1125.0f}, {36, 5, 1500.0f}, {24, 5, 2250.0f},
                                      {12, 1, 4500.0f}};
    hart::StartProgress(4);
    const int sel = GetCombo(kCeramicSpan).GetCurSel();
    // No selection (−1) falls to the last row, the widest window, as index 4 does.
    const Span& s = kSpans[sel >= 0 && sel < 4 ? sel : 4];
    if (!SendPattern(ss::FixedAdcPattern(0x59, 0x40, s.gain, 6, s.reference), s.upper, 0.0f) ||
        !WriteExcitationCode(kExcitationOff) || !ReadBack()) {
        ui::MessageBox(plugin::BoxOwner(), "陶瓷电容配置失败！", "错误", ui::kMbOk | ui::kMbIconError);
        return 0;
    }
    ShowReadBack();
    return 1;
}

// Sends the window chosen in the polarity list, then switches the excitation off. There is no
// read-back, so the page shows the row's own values.
int CSensorAutoConfigDlg::ConfigureMetalCapacitance() {
    struct Window {
        float edge;
        std::uint8_t band, multiplier, gain;
    };
    static constexpr Window kWindows[] = {{25.0f, 0x5F, 0x60, 0x78}, {125.0f, 0x5B, 0x40, 0x78}, {150.0f, 0x5B, 0x40, 0x64}};
    hart::StartProgress(2);
    const int sel = GetCombo(kPolarity).GetCurSel();
    const Window& w = kWindows[sel >= 0 && sel < 2 ? sel : 2];
    if (!SendPattern(ss::FixedAdcPattern(w.band, w.multiplier, w.gain, 0x00, 0x04), w.edge, -w.edge) ||
        !WriteExcitationCode(kExcitationOff)) {
        ui::MessageBox(plugin::BoxOwner(), "金属电容自动配置失败!", "警告", ui::kMbOk | ui::kMbIconError);
        return 0;
    }
    SetItemText(kExcitation, "OFF");
    SetItemText(kWindowLower, Fixed3(-w.edge));
    SetItemText(kWindowUpper, Fixed3(w.edge));
    return 1;
}

// Measures twice with the excitation off: the first reading, in the widest window, gives v and
// picks the window; the second, w, checks it. Kind 3 marks a failed request or reading and returns
// 0. Kinds 1 and 2, signal too low or too high, leave the result at 1 unless a later request
// fails, so a caller learns of them from run_.failureKind.
int CSensorAutoConfigDlg::RunCeramicAdaptive() {
    struct Choice {
        float upper;
        std::uint8_t gain;
        int failureKind;
    };
    run_.failureKind = 0;
    int result = 1;
    hart::StartProgress(4);
    const auto failed = [&] {
        run_.failureKind = 3;
        result = 0;
    };
    if (!WriteExcitationCode(kExcitationOff)) failed();
    const AutoConfigNumbers& n = numbers_;
    if (result && !SendPattern(ss::FixedAdcPattern(0x59, 0x40, 12, 6, 1), n.ceramicFixedTop, 0.0f)) failed();
    plugin::PageWait(std::chrono::milliseconds(kSettleMs));
    double v = 0;
    if (result && !Reading(v, nullptr, 0)) failed();
    if (result) v = CeramicMillivolts(v, n.ceramicFixedTop);
    // With CeramicOn4100Numbers, v = 1000 falls in the band above 900 and gets 0 to 1367 with gain
    // 36. A band's upper bound lies below its window's top (1200 under 1367), which leaves the
    // signal room to rise. The tests are strict, so exactly 1200 still belongs to that band.
    Choice c{n.ceramicTops[0], 12, 0};
    if (result) {
        // Every band written as "within", so a reading that is not a number
        // falls to the last row.
        if (v > n.ceramicTop) c = {n.ceramicTops[0], 12, 2};
        else if (v > 1850) c = {n.ceramicTops[0], 12, 0};
        else if (v > 1200) c = {n.ceramicTops[1], 24, 0};
        else if (v > 900) c = {n.ceramicTops[2], 36, 0};
        else if (v > 700) c = {n.ceramicTops[3], 48, 0};
        else if (v > 550) c = {n.ceramicTops[4], 60, 0};
        else c = {n.ceramicTops[0], 12, 1};
        run_.failureKind = c.failureKind;
        run_.upper = c.upper;
        run_.lower = 0.0f;
        if (!SendPattern(ss::FixedAdcPattern(0x59, 0x40, c.gain, 6, 5), c.upper, 0.0f)) failed();
        plugin::PageWait(std::chrono::milliseconds(kSettleMs));
    }
    double w = 0;
    if (result && !Reading(w, nullptr, 0)) failed();
    if (result) w = CeramicMillivolts(w, c.upper);
    // Compared only when v was in range. For v = 1000, w above 1100 gives kind 4 and below 900
    // kind 5; the negated test puts a NaN in kind 5 too.
    if (result && v > 550 && v < n.ceramicTop) {
        if (w > 1.1 * v) {
            run_.failureKind = 4;
            result = 0;
        } else if (!(w >= 0.9 * v)) {
            run_.failureKind = 5;
            result = 0;
        }
    }
    if (result) {
        SetItemText(kExcitation, "OFF");
        SetItemText(kWindowLower, Fixed3(run_.lower));
        SetItemText(kWindowUpper, Fixed3(run_.upper));
    }
    static constexpr const char* kTexts[] = {
        nullptr,
        "错误代号2067: 传感器输出电压过低，请检查传感器接线!",
        "错误代号2068: 传感器输出电压过高，请检查传感器接线!",
        "错误代号2010: 陶瓷电容ADC配置失败!",
        "错误代号2095: ADC量程配置过小!",
        "错误代号2096: ADC量程配置过大!",
    };
    if (run_.failureKind > 0 && run_.failureKind <= 5) ShowError(kTexts[run_.failureKind]);
    return result;
}

// ---- The constant-voltage sensor ----

int CSensorAutoConfigDlg::RunConstantVoltageWindows(const ConstantVoltageForm& form) {
    // Takes one reading in the form's widest window and sends the first listed window that holds
    // the signal, with no second reading to check it.
    ui::WaitCursor wait;
    run_.failureKind = 0;
    // Fits the window against the 4750 mV reference and sends it as encoded.
    const auto sendFitted = [](double upper, double lower) {
        // Both limits are copies, so run_ and the page keep the plain edge values whatever the fit
        // does to them.
        if (ss::FitAdcWindow(upper, lower, kVoltageReference) == 0) return false;
        return SendPattern(ss::AdcPattern, static_cast<float>(upper), static_cast<float>(lower));
    };
    double reading = 0;
    bool ok = WriteExcitationCode(kExcitationOff) && sendFitted(form.firstUpper, form.firstLower);
    if (ok) {
        plugin::PageWait(std::chrono::milliseconds(kVoltageSettleMs));
        ok = Reading(reading, nullptr, 0) == 1;
    }
    if (ok) {
        // In the bipolar form a bracket of 100 becomes 120, which is past the 112 edge and gets
        // ±150.
        const double v = (reading * form.scale - form.centre) * form.factor;
        // A signal that is no number fits no window: kind 3.
        if (v > form.tooHigh) run_.failureKind = 2;
        else if (v < form.tooLow) run_.failureKind = 1;
        else if (form.smallBand && v > -kVoltageSmallSignal && v < kVoltageSmallSignal) run_.failureKind = 4;
        const auto fits = [&](double edge) { return (form.bipolar ? -edge : 0.0) < v && v < edge; };
        const auto it = std::find_if(form.edges.begin(), form.edges.end(), fits);
        ok = it != form.edges.end();
        if (ok) {
            run_.upper = static_cast<float>(*it);
            run_.lower = static_cast<float>(form.bipolar ? -*it : 0.0);
            ok = sendFitted(run_.upper, run_.lower);
        }
        if (ok) {
            SetItemText(kExcitation, "OFF");
            SetItemText(kWindowLower, VoltageWindowText(run_.lower));
            SetItemText(kWindowUpper, VoltageWindowText(run_.upper));
        }
    }
    // Kind 3 covers only failures not named yet: a bipolar signal of 3000 fits no edge but stays
    // kind 2.
    if (!ok && run_.failureKind == 0) run_.failureKind = 3;
    if (run_.failureKind > 0) ShowError(kVoltageKindTexts[static_cast<std::size_t>(run_.failureKind)]);
    return run_.failureKind == 0 ? 1 : 0;
}

}  // namespace tvx::pages
