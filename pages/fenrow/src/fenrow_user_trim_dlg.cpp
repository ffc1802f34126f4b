/*
 * Leads the user through a calibration by pressure points, one click of the step button at a time.
 * step_ holds the place in the sequence: start, then the pageStep of each point, then store, then
 * start again. OnCalStep chooses the action from it, and the action moves step_ on only after its
 * requests succeeded, so a failed click can be repeated. The type list decides whether the run
 * ends after the third entry of kPoints or goes on through the rest. OnReadCalData works apart
 * from step_ and refreshes the shown values, state text and type.
 */
#include "tvx/pages/fenrow/fenrow_user_trim_dlg.h"

#include "fenrow_boxes.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/fenrow/fenrow_commands.h"

namespace tvx::pages::fenrow {

using hart::DeviceRecord;

namespace {

constexpr int kUserTitleFont = 16;
constexpr int kUserPromptFont = 16;
constexpr ui::Color kUserPromptColour = ui::Rgb(0, 0, 255);

std::string Fixed3(double value) { return FenrowFormat("%.03f", value); }

}  // namespace

CUserTrimDlg::CUserTrimDlg(const plugin::PageEntry& entry) : MenuPage(entry) { SetReadCommands({15, 14}); }

std::string CUserTrimDlg::PointPrompt(float pressure, const std::string& unit) {
    return "请输入压力" + Fixed3(pressure) + " " + unit +
           "，如果输入其他压力，请在“输入标定压力值”处输入实际压力。等待压力稳定后，点击“发送校准数据”按钮！";
}

// With sensor limits of -150 and 2000 the results are -150 for SensorLower, 1000 and 2000 for the
// positive points, and -1000 and -2000 for the negative ones. Only SensorLower uses the lower
// limit; the negative points mirror the upper one.
float CUserTrimDlg::PromptValue(PromptPressure pressure, const DeviceRecord& r) {
    switch (pressure) {
    case PromptPressure::SensorLower: return r.sensorLowerLimit;
    case PromptPressure::HalfUpper: return 0.5f * r.sensorUpperLimit;
    case PromptPressure::Upper: return r.sensorUpperLimit;
    case PromptPressure::MinusHalfUpper: return -0.5f * r.sensorUpperLimit;
    case PromptPressure::MinusUpper: return -r.sensorUpperLimit;
    }
    return 0.0f;
}

// Returns null for a step that belongs to no point, which OnCalStep uses to do nothing.
const UserCalPoint* CUserTrimDlg::PointOfStep(int step) {
    for (const UserCalPoint& p : kPoints)
        if (p.pageStep == step) return &p;
    return nullptr;
}

void CUserTrimDlg::InitPage() {
    if (auto* title = Label(kTitle)) title->SetFontSize(kUserTitleFont);
    if (auto* prompt = Label(kPrompt)) {
        prompt->SetFontSize(kUserPromptFont);
        prompt->SetTextColor(kUserPromptColour);
    }
    OnNotify(kTypeList, ui::Notify::SelChange, [this] { OnCalTypeChange(); });
    OnClick(kSpreadButton, [this] { OnSpreadPressures(); });
    OnClick(kStepButton, [this] { OnCalStep(); });
    OnClick(kReadButton, [this] { OnReadCalData(); });
}

void CUserTrimDlg::EnablePointFields(bool enable) {
    for (const UserCalPoint& p : kPoints) {
        Item(p.acquired).Enable(enable);
        Item(p.standard).Enable(enable);
    }
}

void CUserTrimDlg::FillControls() {
    const DeviceRecord& r = Record();
    GetCombo(kTypeList).SetCurSel(-1);
    SetItemText(kInfo, "");
    for (const UserCalPoint& p : kPoints) {
        SetItemText(p.acquired, "");
        SetItemText(p.standard, "");
    }
    // The standard fields start closed, and PromptFor opens them one by one as the run reaches
    // their points.
    EnablePointFields(false);
    // What the read did not bring shows nothing.
    const hart::HartTransport& transport = hart::PluginTransport();
    const std::string unit = transport.Known(r.pvUnit) ? UnitText(r.pvUnit) : std::string();
    for (int id : kUnitFields) SetItemText(id, unit);
    SetItemText(kSensorUpper, transport.Known(r.sensorUpperLimit) ? Fixed3(r.sensorUpperLimit) : std::string());
    SetItemText(kSensorLower, transport.Known(r.sensorLowerLimit) ? Fixed3(r.sensorLowerLimit) : std::string());
    Item(kSensorUpper).Enable(true);
    Item(kSensorLower).Enable(true);
    SetItemText(kPrompt, kStartPrompt);
    SetItemText(kStepButton, kStartText);
    // A fresh fill also drops a run that was under way: prompt, button text and step_ go back to
    // the start together and must keep matching each other.
    step_ = kStartStep;
    EnableWriteControls();
}

void CUserTrimDlg::OnCalTypeChange() {
    // The old values must go first, because a spread for the positive type writes only three of
    // the standard fields and would leave the negative ones standing.
    for (const UserCalPoint& p : kPoints) {
        SetItemText(p.acquired, "");
        SetItemText(p.standard, "");
    }
    OnSpreadPressures();
}

void CUserTrimDlg::OnSpreadPressures() {
    const int type = GetCombo(kTypeList).GetCurSel();
    if (type < 0) return;
    // Nothing is spread from a range that is not a number.
    const std::optional<float> upper = FenrowNumber(GetItemText(kSensorUpper));
    if (!upper) return;
    const double u = *upper;
    SetItemText(kPoints[0].standard, Fixed3(0.0));
    SetItemText(kPoints[1].standard, Fixed3(u * 0.5));
    SetItemText(kPoints[2].standard, Fixed3(u));
    if (type == kPositiveAndNegative) {
        // An upper limit of 2000 gives 0, 1000 and 2000 for the first three points, and -1000 and
        // -2000 for these two.
        SetItemText(kPoints[3].standard, Fixed3(-(u - u * 0.5)));
        SetItemText(kPoints[4].standard, Fixed3(-u));
    }
    // Writes the limits back in the three-decimal form of the points. A lower limit that is not a
    // number is left as typed.
    SetItemText(kSensorUpper, Fixed3(u));
    if (const std::optional<float> lower = FenrowNumber(GetItemText(kSensorLower)))
        SetItemText(kSensorLower, Fixed3(*lower));
}

void CUserTrimDlg::PromptFor(const UserCalPoint& point) {
    SetItemText(kPrompt, PointPrompt(PromptValue(point.pressure, Record()), UnitText(Record().pvUnit)));
    Item(point.standard).Enable(true);
}

void CUserTrimDlg::OnCalStep() {
    if (GetCombo(kTypeList).GetCurSel() < 0) {
        FenrowWarning(kNoTypeText);
        return;
    }
    // Every step carries the PV unit and prompts by the sensor limits as
    // read: none of them goes without a read that brought them.
    const hart::HartTransport& transport = hart::PluginTransport();
    const DeviceRecord& r = Record();
    if (!transport.Known(r.pvUnit) || !transport.Known(r.sensorUpperLimit) || !transport.Known(r.sensorLowerLimit)) {
        plugin::ShowReadFailure();
        return;
    }
    // Start and store are handled before the point lookup, as they stand for no pressure of their
    // own.
    if (step_ == kStartStep) return StartCalibration();
    if (step_ == kStoreStep) return SaveCalibration();
    if (const UserCalPoint* point = PointOfStep(step_)) SendCalPoint(*point);
}

void CUserTrimDlg::StartCalibration() {
    PromptFor(kPoints[0]);
    SetItemText(kStepButton, kSendText);
    const std::uint8_t unit = Record().pvUnit;
    const bool opened = hart::SendRequest(kUserCalibrationCommand, UserCalibrationStep(kStartCode, unit, 0.0f)) == 1;
    if (!opened) FenrowWarning(kCalSendFailedText);
    // The range is requested even when the start request failed, so one click can show two
    // warnings.
    const bool ranged = hart::SendRequest(kAdRangeReadCommand, hart::RequestWriter{}) == 1;
    if (!ranged) FenrowWarning(kCalSendFailedText);
    // Both requests must succeed before the first point can be sent; otherwise the next click
    // sends the start again.
    if (opened && ranged) step_ = kPoints[0].pageStep;
}

void CUserTrimDlg::ShowPointValues(std::uint8_t index) {
    for (const UserCalPoint& p : kPoints) {
        // The instrument's index is matched against the entry's own index and not its place in
        // kPoints, so the two may be in different orders.
        if (p.index != index) continue;
        const hart::FenrowUserPoint& v = Record().userCalPoints[index];
        SetItemText(p.acquired, Fixed3(v.acquired));
        SetItemText(p.standard, Fixed3(v.standard));
    }
}

void CUserTrimDlg::SendCalPoint(const UserCalPoint& point) {
    // An empty or non-numeric standard pressure never reaches the
    // instrument's calibration.
    const std::optional<float> standard = FenrowNumber(GetItemText(point.standard));
    if (!standard) {
        FenrowWarning(kUnreasonableText);
        return;
    }
    // The point is sent, read back and shown before step_ moves. If either request fails, step_
    // stays, and the next click sends the same point again.
    if (hart::SendRequest(kUserCalibrationCommand, UserCalibrationStep(point.code, Record().pvUnit, *standard)) != 1) {
        FenrowWarning(kCalSendFailedText);
        return;
    }
    if (hart::SendRequest(kReadBackCommand, ReadBack(ReadBackKind::UserPoint, point.index)) != 1) {
        FenrowWarning(kReadSendFailedText);
        return;
    }
    ShowPointValues(point.index);
    const bool positiveOnly = GetCombo(kTypeList).GetCurSel() == kPositiveOnly;
    // A positive run is finished at the third entry, any other at the last one. The type is read
    // from the list at each point, so the choice made at that moment counts.
    const bool last = point.pageStep == kPoints.back().pageStep || (positiveOnly && point.pageStep == kPoints[2].pageStep);
    if (!last) {
        Item(point.standard).Enable(false);
        // The page steps of kPoints must follow each other without a gap: the result is used
        // without a null check, and step_ is raised by one to reach the same point.
        PromptFor(*PointOfStep(point.pageStep + 1));
        ++step_;
        return;
    }
    // The last positive point's field closes; the last negative one's stays
    // open until the store.
    if (point.pageStep == kPoints[2].pageStep) Item(point.standard).Enable(false);
    SetItemText(kPrompt, kStorePrompt);
    SetItemText(kStepButton, kStoreText);
    step_ = kStoreStep;
}

void CUserTrimDlg::SaveCalibration() {
    // If the store fails, step_ and the button stay as they are, so the store can be sent again
    // without repeating the points.
    if (hart::SendRequest(kUserCalibrationCommand, UserCalibrationStep(kStoreCode, Record().pvUnit, 0.0f)) != 1) {
        FenrowWarning(kStoreFailedText);
        return;
    }
    SetItemText(kPrompt, kStartPrompt);
    SetItemText(kStepButton, kStartText);
    FenrowNotice(kStoredText);
    // This is the field that SendCalPoint leaves open after the last negative point.
    Item(kPoints[4].standard).Enable(false);
    SetItemText(kInfo, GetCombo(kTypeList).GetCurSel() == kPositiveAndNegative ? "已经过3点正压校准，2点负压校准"
                                                                                : "已经过3点正压校准");
    step_ = kStartStep;
}

void CUserTrimDlg::OnReadCalData() {
    const auto read = [](ReadBackKind kind, std::uint8_t index = 0) {
        return hart::SendRequest(kReadBackCommand, ReadBack(kind, index)) == 1;
    };
    if (!read(ReadBackKind::UserCount)) return FenrowWarning(kReadBackFailedText);
    // A state that does not answer leaves what the page shows.
    if (read(ReadBackKind::CalState)) {
        const std::uint8_t state = Record().calState;
        // Both bits are tested first, because the positive test alone would also match a full
        // calibration. A negative bit without the positive one falls through to the uncalibrated
        // text.
        if ((state & hart::kFenrowUserNegative) && (state & hart::kFenrowUserPositive)) {
            SetItemText(kInfo, "已经过3点正压，2点负压用户校准");
            GetCombo(kTypeList).SetCurSel(kPositiveAndNegative);
        } else if (state & hart::kFenrowUserPositive) {
            // countA was brought by the UserCount request at the top, which is why that one comes
            // before the state.
            SetItemText(kInfo, "已经过" + std::to_string(Record().countA) + "点正压用户校准");
            GetCombo(kTypeList).SetCurSel(kPositiveOnly);
        } else {
            SetItemText(kInfo, "未经过用户校准");
            GetCombo(kTypeList).SetCurSel(-1);
        }
    }
    for (std::uint8_t index : kReadBackIndexes) {
        // The first point that fails ends the read; the points before it are already shown and
        // stay.
        if (!read(ReadBackKind::UserPoint, index)) return FenrowWarning(kReadBackFailedText);
        ShowPointValues(index);
    }
}

}  // namespace tvx::pages::fenrow
