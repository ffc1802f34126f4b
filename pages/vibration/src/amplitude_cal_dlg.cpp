/*
 * Runs the amplitude calibration page: it reads the stored calibration into the fields, helps fill
 * a table of sensor and standard values, and downloads that table for one measurement type. One
 * index, the selection of the type list, picks the controls in kAmplitudeTypes, the record's
 * arrays and the type byte of the requests, so all of these must keep the same order. Block reads
 * leave their answers in the shared record, and the Show functions and the download take them from
 * there. A download needs a chosen type and a chosen count, then passes a question, a number check
 * and an order check before its first write.
 */
#include "tvx/pages/vibration/amplitude_cal_dlg.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "amplitude_blocks.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/families/vibration_layouts.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/vibration/measurement_types.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::vibration {

using tvx::hart::DeviceRecord;
using tvx::hart::RequestWriter;
using tvx::hart::VibrationRecord;
using namespace tvx::plugin;
using Layouts = tvx::hart::VibrationLayouts<DeviceRecord>;

namespace {

// Block 0 once, the point count of four types, the amplitude of four types, and five points for
// each of four types: 29 transactions. A change to the loops in OnReadCalData has to be matched
// here, or the progress no longer fits the reads.
constexpr int kAmpReadSteps = 1 + 4 + 4 + 20;
// The download's transactions besides the points: blocks 2, 0 (read), 0,
// 1, 0, 250 and 255.
constexpr int kAmpDownloadSteps = 7;
constexpr std::uint8_t kAmpClosingBlockA = 250;
constexpr std::uint8_t kAmpClosingBlockB = 255;
// The first byte after the guard in command 149; with this kind the byte that follows is the type
// index.
constexpr std::uint8_t kAmpTypeKind = 0;

constexpr const char* kTypeChangeFailure = " 测量类型命令发送失败 ! ";
constexpr const char* kStandardFirst = "请先填写标定值 ！";
constexpr const char* kUnreasonableData = "数据不合理 ! ! !";
constexpr const char* kSensorOrderText = "  传感器值升降序不合理！ ";
constexpr const char* kSendFailure = "    命令发送失败！  ";
constexpr const char* kDownloadQuestion =
    "警告：将把新的标定数据下载到仪表中！\n原有的标定数据将取消！请确认是否需要继续？";
constexpr const char* kUncalibrated = "未校准";

int AmpBox(const char* text, const char* caption, unsigned flags) {
    return ui::MessageBox(BoxOwner(), text, caption, flags);
}

// The buffer bounds the text whatever number the record holds; 3 gives "已经过3点校准".
std::string CalibratedText(int points) {
    char text[64];
    std::snprintf(text, sizeof text, "已经过%d点校准", points);
    return text;
}

// The text of a field as a value the instrument can hold (a finite single).
std::optional<float> FieldSingle(const std::string& text) {
    const std::optional<double> v = ParseNumber(text);
    if (!v) return std::nullopt;
    // Narrowing can turn a valid double into infinity: "1e39" parses, exceeds the range of a
    // single and is refused by the test below, so it never reaches a request.
    const float f = static_cast<float>(*v);
    return std::isfinite(f) ? std::optional<float>(f) : std::nullopt;
}

}  // namespace

tvx::popups::CaptureOptions AmplitudeCaptureForm() {
    tvx::popups::CaptureOptions form;
    form.pause = std::chrono::milliseconds(0);
    // OK waits for the worker under the wait cursor, Cancel without.
    form.waitCursorOnClose = false;
    form.waitCursorOnOk = true;
    form.startUnit = "";
    form.variablesUnit = "";
    // Both arguments are ignored: whatever the popup asks for, the poll stays command 33 with
    // variable 4 in each slot.
    form.poll = [](std::uint8_t, std::uint8_t) { return tvx::popups::CapturePoll{33, {4, 4, 4, 4}}; };
    return form;
}

CAmplitudeCalDlg::CAmplitudeCalDlg(const PageEntry& entry) : MenuPage(entry) {}

void CAmplitudeCalDlg::InitPage() {
    OnNotify(kTypeList, ui::Notify::SelChange, [this] { OnSensorTypeChanged(); });
    OnNotify(kCountList, ui::Notify::SelChange, [this] { OnPointCountChanged(); });
    // The handlers outlive the loop, so t and k are captured by value; a capture by reference
    // would leave each button with a dead index.
    for (int t = 0; t < static_cast<int>(kAmplitudeTypes.size()); ++t)
        for (int k = 0; k < static_cast<int>(tvx::hart::kAmplitudePointCount); ++k)
            OnNotify(kAmplitudeTypes[static_cast<std::size_t>(t)].acquire[static_cast<std::size_t>(k)],
                     ui::Notify::Clicked, [this, t, k] { OnAcquirePoint(t, k); });
    OnNotify(kSpreadButton, ui::Notify::Clicked, [this] { OnSpread(); });
    OnNotify(kReadButton, ui::Notify::Clicked, [this] { OnReadCalData(); });
    OnNotify(kDownloadButton, ui::Notify::Clicked, [this] { OnDownload(); });
}

void CAmplitudeCalDlg::Refresh() { ResetPage(); }

// With both lists at -1, OnSpread and OnDownload return early, so nothing can be filled in or sent
// until a type is chosen.
void CAmplitudeCalDlg::ResetPage() {
    GetCombo(kTypeList).SetCurSel(-1);
    GetCombo(kCountList).SetCurSel(-1);
    EnablePointFields(false);
    EnableAcquireButtons(false);
    ClearFields();
}

void CAmplitudeCalDlg::ClearFields() {
    for (const AmplitudeTypeControls& c : kAmplitudeTypes) {
        SetItemText(c.stateField, "");
        SetItemText(c.amplitudeField, "");
        for (int id : c.collected) SetItemText(id, "");
        for (int id : c.standard) SetItemText(id, "");
    }
}

void CAmplitudeCalDlg::EnablePointFields(bool enable) {
    for (const AmplitudeTypeControls& c : kAmplitudeTypes) {
        Item(c.amplitudeField).Enable(enable);
        for (int id : c.collected) Item(id).Enable(enable);
        for (int id : c.standard) Item(id).Enable(enable);
    }
}

void CAmplitudeCalDlg::EnableAcquireButtons(bool enable) {
    for (const AmplitudeTypeControls& c : kAmplitudeTypes)
        for (int id : c.acquire) Item(id).Enable(enable);
}

// Neither index is checked here; callers must pass a type of the table and a row below
// kAmplitudePointCount. It only opens controls, so closing the rows of an earlier choice is the
// caller's part.
void CAmplitudeCalDlg::EnableRow(int type, int row) {
    const AmplitudeTypeControls& c = kAmplitudeTypes[static_cast<std::size_t>(type)];
    const auto k = static_cast<std::size_t>(row);
    Item(c.collected[k]).Enable(true);
    Item(c.standard[k]).Enable(true);
    Item(c.acquire[k]).Enable(true);
}

// The page closes every field before it looks at the selection, so an invalid index leaves them
// all closed. A failed command takes the type selection back, because the list would otherwise
// show a type the instrument did not accept. The count is cleared on success and failure alike:
// rows open only once a count is chosen for the new type.
void CAmplitudeCalDlg::OnSensorTypeChanged() {
    EnablePointFields(false);
    EnableAcquireButtons(false);
    const int t = GetCombo(kTypeList).GetCurSel();
    if (t < 0 || t >= static_cast<int>(kAmplitudeTypes.size())) return;
    Item(kAmplitudeTypes[static_cast<std::size_t>(t)].amplitudeField).Enable(true);
    ui::WaitCursor wait;
    RequestWriter r;
    r.Guard().Byte(kAmpTypeKind).Byte(static_cast<std::uint8_t>(t)).Byte(0).Float(0.0f);
    if (tvx::hart::SendRequest(Layouts::kWriteSettingCommand, r) != 1) {
        AmpBox(kTypeChangeFailure, "错误", ui::kMbOk);
        GetCombo(kTypeList).SetCurSel(-1);
    }
    GetCombo(kCountList).SetCurSel(-1);
}

// The list index is the count less two: index 1 opens rows 0 to 2, three points. The highest index
// accepted is 3, which gives five rows; a larger one would run past the control arrays. The
// amplitude field is opened again first because EnablePointFields has just closed it along with
// the rows.
void CAmplitudeCalDlg::OnPointCountChanged() {
    EnablePointFields(false);
    const int t = GetCombo(kTypeList).GetCurSel();
    if (t < 0 || t >= static_cast<int>(kAmplitudeTypes.size())) return;
    Item(kAmplitudeTypes[static_cast<std::size_t>(t)].amplitudeField).Enable(true);
    const int c = GetCombo(kCountList).GetCurSel();
    if (c < 0 || c > static_cast<int>(tvx::hart::kAmplitudePointCount) - kFewestPoints) return;
    for (int row = 0; row < c + kFewestPoints; ++row) EnableRow(t, row);
}

void CAmplitudeCalDlg::OnAcquirePoint(int type, int row) {
    if (type < 0 || type >= static_cast<int>(kAmplitudeTypes.size()) || row < 0 ||
        row >= static_cast<int>(tvx::hart::kAmplitudePointCount))
        return;
    const AmplitudeTypeControls& c = kAmplitudeTypes[static_cast<std::size_t>(type)];
    const auto k = static_cast<std::size_t>(row);
    // Only emptiness is tested here; whether the standard value is a number is decided in
    // OnDownload.
    if (GetItemText(c.standard[k]).empty()) {
        AmpBox(kStandardFirst, "警告", ui::kMbOk | ui::kMbIconWarning);
        return;
    }
    // A cancelled popup leaves the field as it was: 0.000 there would be
    // downloaded as a calibration point.
    if (const std::optional<float> v = CaptureSensorValue())
        SetItemText(c.collected[k], tvx::hart::FormatFloat(*v, 3));
}

std::optional<float> CAmplitudeCalDlg::CaptureSensorValue() {
    tvx::popups::CValueCaptureDlg capture(Resources(), AmplitudeCaptureForm(), *Profile().units);
    capture.mode = tvx::popups::CValueCaptureDlg::kVariablesMode;
    capture.DoModal(BoxOwner());
    // The popup is modal, so its result is final at this point. Any close other than an accepted
    // one gives no value, which keeps a real reading of 0 distinct from a cancelled capture.
    if (capture.accepted != 1) return std::nullopt;
    return capture.capturedValue;
}

// Spreads the standard values evenly from the lower to the upper bound, both included. With lower
// 4, upper 20 and five points the step is (20 - 4) / 4 = 4, giving 4, 8, 12, 16 and 20. A bound
// that is empty or not a number counts as 0.
void CAmplitudeCalDlg::OnSpread() {
    const int t = GetCombo(kTypeList).GetCurSel();
    // No selection is -1, which makes n 1 here; the row calculation below relies on that to
    // recognise a missing count.
    const int n = GetCombo(kCountList).GetCurSel() + kFewestPoints;
    const double upper = ParseNumber(GetItemText(kUpperEdit)).value_or(0.0);
    const double lower = ParseNumber(GetItemText(kLowerEdit)).value_or(0.0);
    if (t < 0 || t >= static_cast<int>(kAmplitudeTypes.size())) return;
    const AmplitudeTypeControls& c = kAmplitudeTypes[static_cast<std::size_t>(t)];
    // Without a count only row 1 is written (with the lower value): no step.
    const int rows = n < kFewestPoints ? 1 : n;
    const double step = rows > 1 ? (upper - lower) / (rows - 1) : 0.0;
    for (int k = 0; k < rows && k < static_cast<int>(c.standard.size()); ++k)
        SetItemText(c.standard[static_cast<std::size_t>(k)],
                    tvx::hart::FormatFloat(k == 0 ? lower : lower + k * step, 3));
}

// The calibrated bit decides, not the count: a count left in the record is not shown while the
// type's bit is clear.
void CAmplitudeCalDlg::ShowTypeState(int type) {
    const DeviceRecord& r = Record();
    const AmplitudeTypeControls& c = kAmplitudeTypes[static_cast<std::size_t>(type)];
    SetItemText(c.stateField, (r.calState & c.bit) != 0
                                  ? CalibratedText(r.ampPointCount[static_cast<std::size_t>(type)])
                                  : std::string(kUncalibrated));
}

void CAmplitudeCalDlg::ShowPointValues(int type, int point) {
    const AmplitudeTypeControls& c = kAmplitudeTypes[static_cast<std::size_t>(type)];
    const tvx::hart::AmplitudePoint& p =
        Record().ampPoints[static_cast<std::size_t>(type)][static_cast<std::size_t>(point)];
    SetItemText(c.collected[static_cast<std::size_t>(point)], tvx::hart::FormatFloat(p.sensorValue, 3));
    SetItemText(c.standard[static_cast<std::size_t>(point)], tvx::hart::FormatFloat(p.standardValue, 3));
}

void CAmplitudeCalDlg::OnReadCalData() {
    ClearFields();
    tvx::hart::StartProgress(kAmpReadSteps);
    constexpr int types = static_cast<int>(tvx::hart::kVibrationTypeCount);
    // Block 0 is the gate: when it fails, no further block is requested, though the states and the
    // type selection are still shown from the record.
    bool ok = ReadTypedBlock(Layouts::kStateBlock, 0, 0);
    if (ok) {
        // The read stands before "&& ok" on purpose: the other way round, the first failure would
        // short-circuit the remaining types. One failure still keeps ok false and so skips the
        // later stages.
        for (int t = 0; t < types; ++t)
            ok = ReadTypedBlock(Layouts::kPointCountBlock, 0, static_cast<std::uint8_t>(t)) && ok;
    }
    for (int t = 0; t < types; ++t) ShowTypeState(t);
    if (ok) {
        for (int t = 0; t < types; ++t) {
            ok = ReadTypedBlock(Layouts::kAmplitudeBlock, 0, static_cast<std::uint8_t>(t)) && ok;
            SetItemText(kAmplitudeTypes[static_cast<std::size_t>(t)].amplitudeField,
                        tvx::hart::FormatFloat(Record().ampValue[static_cast<std::size_t>(t)], 3));
        }
    }
    if (ok) {
        // Points are independent of each other: a failed one stays empty from ClearFields, and the
        // loop goes on with the next.
        for (int t = 0; t < types; ++t)
            for (int p = 0; p < static_cast<int>(tvx::hart::kAmplitudePointCount); ++p)
                if (ReadTypedBlock(Layouts::kPointBlock, static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(t)))
                    ShowPointValues(t, p);
    }
    SelectDeviceType();
}

// Brings the lists in line with the record. A type without its calibrated bit is selected but
// opens no rows. A count of 3 opens three rows and selects index 1; a count of 1 opens its row but
// clears the count list, which has no entry below two.
void CAmplitudeCalDlg::SelectDeviceType() {
    const int t = Record().measurementType;
    if (t < 0 || t >= static_cast<int>(kAmplitudeTypes.size())) return;
    GetCombo(kTypeList).SetCurSel(t);
    if ((Record().calState & kAmplitudeTypes[static_cast<std::size_t>(t)].bit) == 0) return;
    const int count = Record().ampPointCount[static_cast<std::size_t>(t)];
    // A count the page cannot show opens no row.
    if (count >= 1 && count <= static_cast<int>(tvx::hart::kAmplitudePointCount))
        for (int row = 0; row < count; ++row) EnableRow(t, row);
    GetCombo(kCountList).SetCurSel(count >= kFewestPoints && count <= static_cast<int>(tvx::hart::kAmplitudePointCount)
                                       ? count - kFewestPoints
                                       : -1);
}

void CAmplitudeCalDlg::OnDownload() {
    const int t = GetCombo(kTypeList).GetCurSel();
    const int sel = GetCombo(kCountList).GetCurSel();
    if (t < 0 || t >= static_cast<int>(kAmplitudeTypes.size()) || sel < 0) return;
    const int n = sel + kFewestPoints;
    if (n > static_cast<int>(tvx::hart::kAmplitudePointCount)) return;
    // Only "是" goes on; Escape and the close box mean no.
    if (AmpBox(kDownloadQuestion, "警告", ui::kMbYesNo | ui::kMbIconWarning) != ui::kIdYes) return;

    // DownloadTypeTable: the type's rows as numbers. An empty or
    // non-numeric entry is refused rather than sent as 0.
    const AmplitudeTypeControls& c = kAmplitudeTypes[static_cast<std::size_t>(t)];
    std::array<float, tvx::hart::kAmplitudePointCount> sensor{}, standard{};
    const std::optional<float> amplitude = FieldSingle(GetItemText(c.amplitudeField));
    // Starts from the amplitude and ends the loop at the first bad row, so a true value afterwards
    // proves that the amplitude and all n rows are present. Dereferencing the amplitude below
    // depends on this.
    bool numbers = amplitude.has_value();
    for (int k = 0; k < n && numbers; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const std::optional<float> s = FieldSingle(GetItemText(c.collected[i]));
        const std::optional<float> v = FieldSingle(GetItemText(c.standard[i]));
        numbers = s && v;
        if (numbers) {
            sensor[i] = *s;
            standard[i] = *v;
        }
    }
    if (!numbers) {
        AmpBox(kUnreasonableData, "警告", ui::kMbOk | ui::kMbIconWarning);
        return;
    }
    DownloadTable(t, n, *amplitude, sensor, standard);
}

void CAmplitudeCalDlg::DownloadTable(int type, int n, float amplitude,
                                     const std::array<float, tvx::hart::kAmplitudePointCount>& sensor,
                                     const std::array<float, tvx::hart::kAmplitudePointCount>& standard) {
    tvx::hart::StartProgress(n + kAmpDownloadSteps);
    // The comparisons are strict, so two equal neighbours clear both flags: 1, 2, 2 is refused,
    // while 5, 3, 1 passes as descending. With at least two points, both flags cannot stay true.
    bool ascending = true, descending = true;
    for (int i = 0; i + 1 < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ascending = ascending && sensor[k] < sensor[k + 1];
        descending = descending && sensor[k] > sensor[k + 1];
    }
    if (!ascending && !descending) {
        AmpBox(kSensorOrderText, "警告", ui::kMbOk | ui::kMbIconError);
        return;
    }
    const auto t = static_cast<std::uint8_t>(type);
    const std::uint8_t bit = kAmplitudeTypes[static_cast<std::size_t>(type)].bit;
    // The order matters: the type's calibrated bit is cleared before its count and points change
    // and set again only after the last point. A run that breaks off in between therefore leaves
    // the type marked uncalibrated in the state last sent. Nothing is rolled back.
    const auto run = [&]() -> bool {
        if (!WriteTypedBlock(Layouts::kAmplitudeBlock, 0, t, amplitude)) return false;
        if (!ReadTypedBlock(Layouts::kStateBlock, 0, 0)) return false;
        // Both values are copied before block 0 is written, and both later writes build on these
        // copies, which keeps the other types' bits. With state 0x07 and bit 0x02, the first write
        // sends 0x05 and the last 0x07.
        const std::uint8_t state = Record().calState;
        const std::uint8_t flags = CalFlagsOf(Record());
        if (!WriteTypedBlock(Layouts::kStateBlock, static_cast<std::uint8_t>(state & ~bit), flags)) return false;
        if (!WriteTypedBlock(Layouts::kPointCountBlock, static_cast<std::uint8_t>(n), t)) return false;
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (!WriteTypedBlock(Layouts::kPointBlock, static_cast<std::uint8_t>(i), t, sensor[k], standard[k]))
                return false;
        }
        // The direction bit is set for falling sensor values and cleared for rising ones, so a bit
        // from an earlier falling table does not survive a rising one.
        const std::uint8_t newFlags = descending ? static_cast<std::uint8_t>(flags | bit)
                                                 : static_cast<std::uint8_t>(flags & ~bit);
        if (!WriteTypedBlock(Layouts::kStateBlock, static_cast<std::uint8_t>(state | bit), newFlags)) return false;
        if (!WriteTypedBlock(kAmpClosingBlockA, 0, t)) return false;
        return WriteTypedBlock(kAmpClosingBlockB, 0, t);
    };
    if (!run()) {
        AmpBox(kSendFailure, "错误", ui::kMbOk | ui::kMbIconError);
        return;
    }
    // Reached only when every transaction succeeded; the text comes from the count just sent,
    // without another read.
    SetItemText(kAmplitudeTypes[static_cast<std::size_t>(type)].stateField, CalibratedText(n));
}

}  // namespace tvx::pages::vibration
