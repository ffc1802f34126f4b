/*
 * Drives the automatic sensor configuration of the level pages on top of the shared sensor page. A
 * click on a kind radio goes through OnSelectKind, which keeps the radios, the polarity list, the
 * hint and the start button in step. The start button leads to OnAutoConfig, which asks
 * CheckedKind for the radio and starts the matching adaptive run. The page entry's options decide
 * whether the ceramic and constant voltage kinds are available, and they supply some of the texts
 * and colours.
 */
#include "tvx/pages/level/level_sensor_auto_config_dlg.h"

#include "tvx/pages/sensor/adc_pattern.h"
#include "tvx/pages/sensor/excitation.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::level {

namespace ss = sensor;

namespace {

// Caption colours of the start button (COLORREF) by the configuration.
constexpr ui::Color kAutoBlue = 0xFF0000, kAutoPurple = 0xFF0080;
constexpr int kAutoHintFont = 16;

}  // namespace

// Starts from the ceramic figures and replaces three of them, so a change in CeramicOn4100Numbers
// reaches this page through the fields not set here.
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
    const LevelAutoConfigOptions& form = Form();
    if (controls::CColorLabel* hint = Label(kHint)) {
        hint->SetFontSize(kAutoHintFont);
        hint->SetTextColor(kAutoBlue);
    }
    start_.Attach(*this, kStartButton);
    start_.SetShade(controls::kShadeBevelled, 8, 10, 0, 0);
    OnClick(kSilicon, [this] { OnSelectKind(kSilicon); });
    // CheckedKind tests the same option, so a form without ceramic neither reacts to this radio
    // nor starts its run.
    if (form.ceramic) OnClick(kCeramic, [this] { OnSelectKind(kCeramic); });
    if (OffersConstantVoltage()) {
        OnClick(kConstantVoltage, [this] { OnSelectKind(kConstantVoltage); });
        for (int id : {kVoltageCaption, kVoltage}) {
            controls::CColorLabel* label = Label(id);
            if (label && form.voltageLabelsAsPrompt) {
                label->SetFontSize(kAutoHintFont);
                label->SetTextColor(kAutoBlue);
            }
        }
    }
    OnClick(kStartButton, [this] { OnAutoConfig(); });
    // Must come before the two first texts below, because it writes the hint and the caption
    // itself and would overwrite them.
    OnSelectKind(kSilicon);
    // The texts of the creation stay until the first click on a radio.
    if (!form.firstPrompt.empty()) SetItemText(kHint, form.firstPrompt);
    if (!form.firstCaption.empty()) SetStartButton(form.firstCaption.c_str(), kAutoBlue);
}

const LevelAutoConfigOptions& CSensorAutoConfigDlg::Form() const {
    return Entry().options.Get<LevelAutoConfigOptions>();
}

bool CSensorAutoConfigDlg::OffersConstantVoltage() const { return Form().constantVoltage; }

void CSensorAutoConfigDlg::OnSelectKind(int radio) {
    // The radios are made exclusive by hand. kFlap gets no click handler in InitPage and is only
    // cleared here.
    for (int id : {kSilicon, kCeramic, kFlap}) GetButton(id).SetCheck(id == radio ? 1 : 0);
    if (OffersConstantVoltage()) {
        GetButton(kConstantVoltage).SetCheck(radio == kConstantVoltage ? 1 : 0);
        for (int id : {kVoltageCaption, kVoltage}) Item(id).Show(radio == kConstantVoltage);
    }
    const LevelAutoConfigOptions& form = Form();
    if (radio == kConstantVoltage) {
        // The order of the entries matters: RunConstantVoltageAdaptive takes index 0 as bipolar
        // and index 1 as unipolar.
        FillPolarity({"双极性", "单极性"}, 0);
        SetItemText(kHint, kSignalHint);
        SetStartButton(form.voltageCaption.c_str(), form.voltageColour);
    } else if (radio == kCeramic) {
        // With a single entry, index 0 means unipolar here, unlike in the other two lists.
        FillPolarity({"单极性"}, 0);
        SetItemText(kHint, kPressureHint);
        SetStartButton("陶瓷电容自动配置", kAutoPurple);
    } else {
        FillPolarity({"双极性", "单极性"}, 0);
        SetItemText(kHint, kSignalHint);
        SetStartButton(form.siliconCaption.c_str(), kAutoBlue);
    }
    Item(kStartButton).Invalidate();
}

// Returns the control id of the checked radio, or 0 if no offered kind is checked, in which case
// OnAutoConfig starts no run.
int CSensorAutoConfigDlg::CheckedKind() const {
    if (GetButton(kSilicon).GetCheck() == 1) return kSilicon;
    if (Form().ceramic && GetButton(kCeramic).GetCheck() == 1) return kCeramic;
    if (OffersConstantVoltage() && GetButton(kConstantVoltage).GetCheck() == 1) return kConstantVoltage;
    return 0;
}

int CSensorAutoConfigDlg::ReadDevice() { return ReadExcitationAndWindow(); }

void CSensorAutoConfigDlg::FillControls() {
    ShowRangeExcitationAndWindow();
    // The pattern bit counts only once the window has been read; otherwise the text set by the
    // base page stays.
    if (Form().offUnderVoltageDrive && windowRead_ && (Record().sensorConfig.pattern[5] & 0x01) != 0)
        SetItemText(kExcitation, "OFF");
    // Cautious: the start button and the polarity list follow the write
    // protection, as every writing control of the family does, though the
    // page's own description leaves them enabled.
    const bool writable = Record().writeProtect != 1;
    for (int id : {kStartButton, kPolarity}) Item(id).Enable(writable);
}

void CSensorAutoConfigDlg::OnAutoConfig() {
    // A run starts only from the excitation and window this showing read.
    if (StartUnread()) return;
    run_.failureKind = 0;
    // Blanked before the run, so that the old excitation and window do not stand there as if they
    // were its result.
    for (int id : {kExcitation, kWindowLower, kWindowUpper}) SetItemText(id, "");
    switch (CheckedKind()) {
        case kSilicon: RunDiffusedSiliconAdaptive(); break;
        case kCeramic: RunCeramicAdaptive(); break;
        case kConstantVoltage: RunConstantVoltageAdaptive(); break;
        default: break;
    }
}

int CSensorAutoConfigDlg::RunConstantVoltageAdaptive() {
    const int polarity = GetCombo(kPolarity).GetCurSel();
    // An empty selection gives neither index, so the run is refused before anything is sent.
    if (polarity != 0 && polarity != 1) {
        ui::MessageBox(plugin::BoxOwner(), kNoPolarityText, "错误", ui::kMbOk | ui::kMbIconError);
        return 0;
    }
    // Created after the refusal box, so the wait cursor covers only the run itself.
    ui::WaitCursor wait;
    return polarity == 0 ? RunBipolarAdaptive() : RunUnipolarAdaptive();
}

int CSensorAutoConfigDlg::RunBipolarAdaptive() {
    // The bipolar run takes its factor from the page's options, while the unipolar one uses its
    // form unchanged.
    ConstantVoltageForm f = BipolarVoltageForm();
    f.factor = Form().bipolarFactor;
    return RunConstantVoltageWindows(f);
}

int CSensorAutoConfigDlg::RunUnipolarAdaptive() { return RunConstantVoltageWindows(UnipolarVoltageForm()); }

}  // namespace tvx::pages::level
