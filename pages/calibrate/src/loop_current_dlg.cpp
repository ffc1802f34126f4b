/*
 * Calibrates and tests the 4-20 mA output of a HART transmitter by making the device hold a fixed
 * current. In calibration the user measures that current, directly or as the voltage across a
 * resistor, and the reading goes back as a trim in mA; in the test a chosen current is simply
 * held. Either mode ends by sending 0 mA, and calibrationActive_ and testActive_ stay 1 until the
 * device accepts it, so LeaveModes knows what still has to be ended. The mode radios themselves
 * store the measuring mode, which both the expected readings and the trims depend on.
 */
#include "tvx/pages/loop_current_dlg.h"

#include <cmath>

#include "plain_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"

namespace tvx::pages {

using calibrate::PlainBox;

namespace {

// In HART, command 40 makes the device hold the given mA, and 0 returns the output to normal; 45
// and 46 trim the zero and the gain of the loop current.
constexpr int kFixedCurrentCommand = 40;
constexpr int kZeroTrimCommand = 45;
constexpr int kGainTrimCommand = 46;
// Indexed by the point combo and by point_: 0 is the 4 mA end, 1 the 20 mA end.
constexpr double kPointCurrents[] = {4.0, 20.0};
constexpr double kStandardOhms = 250.0;
constexpr int kModeAmmeter = 1, kModeStd250 = 2, kModeOther = 3;

}  // namespace

CLoopCurrentDlg::CLoopCurrentDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

void CLoopCurrentDlg::InitPage() {
    reading_.SubclassDlgItem(kReading, *this);
    testCurrent_.SubclassDlgItem(kTestCurrent, *this);
    if (controls::CColorLabel* ohm = Label(kOhmLabel)) ohm->SetFontSize(16);
    OnClick(kEnterCal, [this] { OnEnterCalibration(); });
    OnClick(kSendCal, [this] { OnSendCalibration(); });
    OnClick(kExitCal, [this] { OnExitCalibration(); });
    OnClick(kEnterTest, [this] { OnEnterTest(); });
    OnClick(kSendTest, [this] { OnSendTest(); });
    OnClick(kExitTest, [this] { OnExitTest(); });
    OnClick(kAmmeter, [this] { OnMilliampMode(); });
    OnClick(kStd250Ohm, [this] { OnStd250OhmMode(); });
    OnClick(kOtherResistor, [this] { OnOtherResistorMode(); });
    // The index is captured by value, because the loop variable is gone by the time a radio is
    // clicked.
    for (int i = 0; i < kTestPointCount; ++i) OnClick(kTestPoints[i], [this, i] { OnTestPoint(i); });
    OnClick(kManual, [this] { OnManualTestValue(); });
    OnNotify(kPoint, ui::Notify::SelChange, [this] { OnCalPointChanged(); });
}

void CLoopCurrentDlg::ResetPage() {
    GetCombo(kPoint).SetCurSel(0);
    point_ = 0;
    SetItemText(kReading, "4.000");
    SelectMode(kAmmeter);
    SetItemText(kReadingUnit, "mA");
    SetItemText(kTestCurrent, kTestTexts[0]);
    Item(kTestCurrent).Enable(false);
    Item(kResistance).Enable(false);
    for (int i = 0; i < kTestPointCount; ++i) {
        GetButton(kTestPoints[i]).SetCheck(i == 0 ? 1 : 0);
        Item(kTestPoints[i]).Enable(false);
    }
    GetButton(kManual).SetCheck(0);
    Item(kManual).Enable(false);
    // The enter buttons, the mode radios and the test radios follow the
    // write protection (the template's write controls).
    EnableWriteControls();
}

// Sets each radio explicitly so that exactly one is checked; GetMeasureMode stops at the first
// checked one.
void CLoopCurrentDlg::SelectMode(int radio) {
    for (int id : {kAmmeter, kStd250Ohm, kOtherResistor}) GetButton(id).SetCheck(id == radio ? 1 : 0);
}

int CLoopCurrentDlg::GetMeasureMode() const {
    if (GetButton(kAmmeter).GetCheck() == 1) return kModeAmmeter;
    if (GetButton(kStd250Ohm).GetCheck() == 1) return kModeStd250;
    if (GetButton(kOtherResistor).GetCheck() == 1) return kModeOther;
    return kModeAmmeter;
}

std::string CLoopCurrentDlg::ExpectedReading(double milliamps) const {
    switch (GetMeasureMode()) {
    case kModeStd250: return hart::FormatFloat(static_cast<float>(kStandardOhms * milliamps * 0.001), 3);
    case kModeOther: {
        // Only shown; a resistor out of its limits is refused where it counts.
        const double ohms = plugin::ParseNumber(GetItemText(kResistance)).value_or(0.0);
        return hart::FormatFloat(calibrate::FiniteFloat(ohms * milliamps * 0.001).value_or(0.0f), 3);
    }
    default: return hart::FormatFloat(static_cast<float>(milliamps), 3);
    }
}

void CLoopCurrentDlg::ShowBox(const plugin::PageBox LoopCurrentOptions::*box) const {
    const plugin::Plugin* p = plugin::Plugin::Current();
    plugin::ShowPageBox(Entry().options.Get<LoopCurrentOptions>().*box, Section(), p ? p->HostWindow() : ui::Window{});
}

// Both limits themselves are accepted. On refusal the box has already been shown, so callers just
// stop.
std::optional<double> CLoopCurrentDlg::CheckedResistance() const {
    const std::optional<double> ohms = plugin::ParseNumber(GetItemText(kResistance));
    if (!ohms || *ohms < kLowestOhms || *ohms > kHighestOhms) {
        ShowBox(&LoopCurrentOptions::resistor);
        return std::nullopt;
    }
    return ohms;
}

bool CLoopCurrentDlg::SendFixedCurrent(float milliamps) {
    return hart::SendRequest(kFixedCurrentCommand, hart::RequestWriter().Float(milliamps)) == 1;
}

// The resistor is checked before the device is touched, and the controls change only once it holds
// 4 mA, so a refusal leaves the page as it was.
void CLoopCurrentDlg::OnEnterCalibration() {
    const int mode = GetMeasureMode();
    if (mode == kModeOther && !CheckedResistance()) return;
    if (!SendFixedCurrent(static_cast<float>(kPointCurrents[0]))) {
        plugin::ShowReadFailure();
        return;
    }
    // Locks the modes not chosen, since a switch during calibration would change how the reading
    // is converted.
    for (int id : {kAmmeter, kStd250Ohm, kOtherResistor})
        if (GetButton(id).GetCheck() != 1) Item(id).Enable(false);
    if (mode == kModeAmmeter) SetItemText(kReadingUnit, "mA");
    Item(kPoint).Enable(true);
    Item(kReading).Enable(true);
    Item(kEnterCal).Enable(false);
    Item(kEnterTest).Enable(false);
    Item(kSendCal).Enable(true);
    Item(kExitCal).Enable(true);
    GetCombo(kPoint).SetCurSel(0);
    point_ = 0;
    calibrationActive_ = 1;
    ShowLowReading();
}

void CLoopCurrentDlg::ShowLowReading() { SetItemText(kReading, ExpectedReading(kPointCurrents[0])); }

// The device moves first and point_ follows only on success. A failed request or an empty
// selection puts the combo back, so it shows the point the device last accepted.
void CLoopCurrentDlg::OnCalPointChanged() {
    const int index = GetCombo(kPoint).GetCurSel();
    if (index < 0 || index > 1) {
        GetCombo(kPoint).SetCurSel(point_);
        return;
    }
    if (!SendFixedCurrent(static_cast<float>(kPointCurrents[index]))) {
        GetCombo(kPoint).SetCurSel(point_);
        plugin::ShowReadFailure();
        return;
    }
    point_ = index;
    SetItemText(kReading, ExpectedReading(kPointCurrents[index]));
}

void CLoopCurrentDlg::OnSendCalibration() {
    // An empty or non-numeric reading is never sent as 0 mA.
    const std::optional<double> reading = plugin::ParseNumber(GetItemText(kReading));
    if (!reading) {
        PlainBox(kUnreasonableText);
        return;
    }
    double measured = *reading;
    switch (GetMeasureMode()) {
    // Volts over 250 ohms written as a factor, 1 / 250 = 0.004, then times 1000 for mA: 1.002 V
    // becomes 4.008 mA.
    case kModeStd250: measured = *reading * 0.004 * 1000.0; break;
    case kModeOther: {
        // The resistor may have been changed since the entry: checked again.
        const std::optional<double> ohms = CheckedResistance();
        if (!ohms) return;
        // With 500 ohms, 9.98 V gives 9.98 / 500 * 1000 = 19.96 mA.
        measured = *reading / *ohms * 1000.0;
        break;
    }
    default: break;
    }
    const std::optional<float> current = calibrate::FiniteFloat(measured);
    if (!current) {
        PlainBox(kUnreasonableText);
        return;
    }
    // Follows point_, not the combo, because point_ changes only after the device took the new
    // current.
    const int command = point_ == 0 ? kZeroTrimCommand : kGainTrimCommand;
    if (hart::SendRequest(command, hart::RequestWriter().Float(*current)) != 1) ShowBox(&LoopCurrentOptions::trimFailed);
}

// If the 0 mA request fails, the flag stays 1 so that LeaveModes tries again, though the controls
// go idle either way.
void CLoopCurrentDlg::OnExitCalibration() {
    if (SendFixedCurrent(0.0f)) calibrationActive_ = 0;
    else plugin::ShowReadFailure();
    if (!IsCreated()) return;
    IdleControls();
    for (int id : {kAmmeter, kStd250Ohm, kOtherResistor}) Item(id).Enable(true);
    SelectMode(kAmmeter);
    Item(kResistance).Enable(false);
    SetItemText(kResistance, "");
    SetItemText(kReadingUnit, "mA");
}

void CLoopCurrentDlg::IdleControls() {
    Item(kPoint).Enable(false);
    Item(kReading).Enable(false);
    Item(kEnterCal).Enable(true);
    Item(kEnterTest).Enable(true);
    Item(kSendCal).Enable(false);
    Item(kExitCal).Enable(false);
}

// Sends nothing and does not set testActive_; that happens when OnSendTest gets its first current
// accepted.
void CLoopCurrentDlg::OnEnterTest() {
    Item(kEnterCal).Enable(false);
    Item(kEnterTest).Enable(false);
    Item(kSendTest).Enable(true);
    Item(kExitTest).Enable(true);
}

void CLoopCurrentDlg::OnTestPoint(int index) {
    if (index < 0 || index >= kTestPointCount) return;
    SetItemText(kTestCurrent, kTestTexts[index]);
    Item(kTestCurrent).Enable(false);
}

void CLoopCurrentDlg::OnManualTestValue() {
    Item(kTestCurrent).Enable(true);
    SetItemText(kTestCurrent, "");
}

void CLoopCurrentDlg::OnSendTest() {
    const std::string text = GetItemText(kTestCurrent);
    const std::optional<double> x = plugin::ParseNumber(text);
    // The special current is matched exactly and may lie outside the limits. The negated form also
    // refuses NaN, for which these comparisons are all false.
    if (!x || !(*x == kSpecialTestCurrent || (*x >= kLowestTestCurrent && *x <= kHighestTestCurrent))) {
        ShowBox(&LoopCurrentOptions::testCurrent);
        return;
    }
    if (!SendFixedCurrent(static_cast<float>(*x))) {
        plugin::ShowReadFailure();
        SetItemText(kTestCurrent, acceptedTest_);
        return;
    }
    // Kept as typed, so that a later failed request can put back the last accepted text.
    acceptedTest_ = text;
    testActive_ = 1;
}

void CLoopCurrentDlg::OnExitTest() {
    if (SendFixedCurrent(0.0f)) testActive_ = 0;
    else plugin::ShowReadFailure();
    if (!IsCreated()) return;
    IdleControls();
    Item(kSendTest).Enable(false);
    Item(kExitTest).Enable(false);
    for (int id : kTestPoints) Item(id).Enable(true);
    Item(kManual).Enable(true);
    // The field reopens only for manual entry; a preset radio keeps its text locked.
    Item(kTestCurrent).Enable(GetButton(kManual).GetCheck() == 1);
}

void CLoopCurrentDlg::OnMilliampMode() {
    SelectMode(kAmmeter);
    SetItemText(kReadingUnit, "mA");
    Item(kResistance).Enable(false);
}

void CLoopCurrentDlg::OnStd250OhmMode() {
    SelectMode(kStd250Ohm);
    SetItemText(kReadingUnit, "V");
    Item(kResistance).Enable(false);
}

void CLoopCurrentDlg::OnOtherResistorMode() {
    SelectMode(kOtherResistor);
    SetItemText(kReadingUnit, "V");
    Item(kResistance).Enable(true);
    SetItemText(kResistance, "500");
}

void CLoopCurrentDlg::LeaveModes() {
    if (calibrationActive_ == 1) {
        ShowBox(&LoopCurrentOptions::calibrationLeft);
        OnExitCalibration();
    }
    if (testActive_ == 1) {
        ShowBox(&LoopCurrentOptions::testLeft);
        OnExitTest();
    }
}

}  // namespace tvx::pages
