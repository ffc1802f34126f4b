#include "tvx/pages/level/level_sensor_auto_config_dlg.h"

#include "tvx/pages/sensor/adc_pattern.h"
#include "tvx/pages/sensor/excitation.h"
#include "tvx/plugin/plugin.h"

namespace tvx::pages::level {

namespace ss = sensor;

namespace {

// Caption colours of the start button (COLORREF) by the configuration.
constexpr ui::Color kAutoBlue = 0xFF0000, kAutoPurple = 0xFF0080;
constexpr int kAutoHintFont = 16;

}  // namespace

AutoConfigNumbers LevelAutoConfigNumbers() {
    AutoConfigNumbers n = CeramicOn4100Numbers();
    n.firstSpanRaisedBelow = 10.0;
    n.rescaleLessZero = false;
    n.checkHigh = 0.95;
    return n;
}

CSensorAutoConfigDlg::CSensorAutoConfigDlg(const plugin::PageEntry& entry) : pages::CSensorAutoConfigDlg(entry) {
    numbers_ = LevelAutoConfigNumbers();
    windowSend_ = ss::AdcSendForm::AsEncoded;
}

void CSensorAutoConfigDlg::InitPage() {
    if (controls::CColorLabel* hint = Label(kHint)) {
        hint->SetFontSize(kAutoHintFont);
        hint->SetTextColor(kAutoBlue);
    }
    start_.Attach(*this, kStartButton);
    start_.SetShade(controls::kShadeBevelled, 8, 10, 0, 0);
    OnClick(kSilicon, [this] { OnSelectKind(kSilicon); });
    OnClick(kCeramic, [this] { OnSelectKind(kCeramic); });
    if (OffersConstantVoltage()) {
        OnClick(kConstantVoltage, [this] { OnSelectKind(kConstantVoltage); });
        for (int id : {kVoltageCaption, kVoltage}) {
            if (controls::CColorLabel* label = Label(id)) {
                label->SetFontSize(kAutoHintFont);
                label->SetTextColor(kAutoBlue);
            }
        }
    }
    OnClick(kStartButton, [this] { OnAutoConfig(); });
    OnSelectKind(kSilicon);
}

bool CSensorAutoConfigDlg::OffersConstantVoltage() const {
    return Entry().options.Get<LevelAutoConfigOptions>().constantVoltage;
}

void CSensorAutoConfigDlg::OnSelectKind(int radio) {
    for (int id : {kSilicon, kCeramic, kFlap}) GetButton(id).SetCheck(id == radio ? 1 : 0);
    if (OffersConstantVoltage()) {
        GetButton(kConstantVoltage).SetCheck(radio == kConstantVoltage ? 1 : 0);
        for (int id : {kVoltageCaption, kVoltage}) Item(id).Show(radio == kConstantVoltage);
    }
    if (radio == kConstantVoltage) {
        FillPolarity({"双极性", "单极性"}, 0);
        SetItemText(kHint, kSignalHint);
        SetStartButton("恒压自动配置", kAutoBlue);
    } else if (radio == kCeramic) {
        FillPolarity({"单极性"}, 0);
        SetItemText(kHint, kPressureHint);
        SetStartButton("陶瓷电容自动配置", kAutoPurple);
    } else {
        FillPolarity({"双极性", "单极性"}, 0);
        SetItemText(kHint, kSignalHint);
        SetStartButton("扩散硅自动配置", kAutoBlue);
    }
}

int CSensorAutoConfigDlg::CheckedKind() const {
    for (int id : {kSilicon, kCeramic})
        if (GetButton(id).GetCheck() == 1) return id;
    if (OffersConstantVoltage() && GetButton(kConstantVoltage).GetCheck() == 1) return kConstantVoltage;
    return 0;
}

int CSensorAutoConfigDlg::ReadDevice() { return ReadExcitationAndWindow(); }

void CSensorAutoConfigDlg::FillControls() {
    ShowRangeExcitationAndWindow();
    const bool writable = Record().writeProtect != 1;
    for (int id : {kStartButton, kPolarity}) Item(id).Enable(writable);
}

void CSensorAutoConfigDlg::OnAutoConfig() {
    run_.failureKind = 0;
    for (int id : {kExcitation, kWindowLower, kWindowUpper}) SetItemText(id, "");
    switch (CheckedKind()) {
        case kSilicon: RunDiffusedSiliconAdaptive(); break;
        case kCeramic: RunCeramicAdaptive(); break;
        case kConstantVoltage:
            RunConstantVoltageWindows(GetCombo(kPolarity).GetCurSel() == 1 ? UnipolarVoltageForm() : BipolarVoltageForm());
            break;
        default: break;
    }
}

}  // namespace tvx::pages::level
