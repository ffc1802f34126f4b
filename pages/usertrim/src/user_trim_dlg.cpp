/*
 * Drives a calibration table: points are read from the instrument, edited or captured, checked and
 * written back. Requests go through ReadBlock and WriteBlock, and the answer to a read is taken
 * from Record().calBlock, which the next read replaces. memory_ ties each shown text to the value
 * behind it, so an untouched field can be sent as it was read and not as its formatted text. A
 * download finishes its checks first and leaves the floats in pointValues_, which DownloadSequence
 * then writes before it sets the calibrated flag. Options() selects the differences between pages.
 */
#include "tvx/pages/user_trim_dlg.h"

#include <cfloat>
#include <cstdio>

#include <algorithm>
#include <cmath>
#include <utility>

#include "controls/message_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/ini/ini.h"
#include "tvx/pages/cal_point_file.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace tvx::pages {

using hart::RequestWriter;
using plugin::IsPvUnitSpecial;

namespace {

constexpr const char* kWarnSection = "IDD_TRIMWARN";
// A bit of param1 in block 0, while kUserFalling is a bit of param2 in the same block, so the two
// are not to be mixed in one byte.
constexpr std::uint8_t kUserCalibration = 0x04;
constexpr std::uint8_t kUserFalling = 0x02;

std::string CalibratedText(int n) { return "已经过" + std::to_string(n) + "点用户校准"; }

}  // namespace

// The rows are built once, on the first call, and each caller gets a reference to the same list.
// Entry i of the three arrays makes row i, so the arrays must keep the same order.
const UserTrimRows& StandardUserTrimRows() {
    static const UserTrimRows rows = [] {
        UserTrimRows r;
        for (int i = 0; i < CUserTrimDlg::kPoints; ++i)
            r.push_back({CUserTrimDlg::kCollected[i], CUserTrimDlg::kStandard[i], CUserTrimDlg::kAcquire[i]});
        return r;
    }();
    return rows;
}

CUserTrimDlg::CUserTrimDlg(const plugin::PageEntry& entry) : MenuPage(entry), rows_(Options().rows) {}

void CUserTrimDlg::InitPage() {
    // A row naming a control the template lacks is noted once and left out.
    std::erase_if(rows_, [this](const UserTrimRow& r) {
        // One missing control drops the whole row, and the rows after it move up. An index
        // therefore means a place in rows_, not in the options' list.
        for (int id : {r.collected, r.standard, r.acquire})
            if (!CheckOptionControl(id, "a user-calibration row")) return true;
        return false;
    });
    OnClick(kReadButton, [this] { OnReadCalData(); });
    OnClick(kDownloadButton, [this] { OnDownload(); });
    OnClick(kSpreadButton, [this] { OnSpreadPressures(); });
    // Each handler captures its row's index, so this must come after rows have been dropped.
    for (int i = 0; i < RowCount(); ++i) OnClick(TableRow(i).acquire, [this, i] { OnAcquirePoint(i); });
    OnNotify(kCount, ui::Notify::SelChange, [this] { OnPointCountChange(); });
    if (Options().pointFile) {
        OnClick(kLoadPointsButton, [this] { LoadCalPoints(); });
        OnClick(kSavePointsButton, [this] { SaveCalPoints(); });
    }
    if (Options().cancel && CheckOptionControl(Options().cancel->button, "the cancel button"))
        OnClick(Options().cancel->button, [this] { OnCancelUserCal(); });
}

void CUserTrimDlg::ReadOnShow() {
    const std::vector<UserTrimShowRead>& reads = Options().showReads;
    if (reads.empty()) {
        RunReadSequence({15});   // a failure has shown its box; the page shows the record as it is
        return;
    }
    // Without a count of its own in the options, the progress gets one step for each read.
    hart::StartProgress(Options().showProgress.value_or(static_cast<int>(reads.size())));
    bool failed = false;
    for (const UserTrimShowRead& read : reads) {
        RequestWriter r;
        // The bytes are built just before sending, so a request can depend on what an earlier read
        // of this loop left in the record.
        if (read.request) r.Bytes(read.request(Record()));
        const bool ok = hart::SendRequest(read.command, r) == 1;
        // Keeps an earlier failure even when a later read succeeds. The box then appears once,
        // after the loop, however many reads failed.
        failed = failed || !ok;
        if (!ok && !read.goesOnAfterFailure) break;
    }
    if (failed) plugin::ShowReadFailure();
}

// The inner scope ends the wait cursor before the page is filled. ResetPage runs after a failed
// read too, with the record as it then stands.
void CUserTrimDlg::Refresh() {
    {
        // Busy from the first read to the last, as every page's show.
        const ui::WaitCursor busy;
        ReadOnShow();
    }
    ResetPage();
}

void CUserTrimDlg::ShowCalibrated(int n, bool calibrated) {
    const UserTrimOptions& o = Options();
    // The options' wording comes first, then the standard one: n = 3 gives "已经过3点用户校准". An
    // uncalibrated state empties the text and ignores n.
    SetItemText(kInfo, !calibrated ? std::string() : o.calibratedInfo ? o.calibratedInfo(n) : CalibratedText(n));
    if (o.countField != 0) SetItemText(o.countField, !calibrated || !o.countText ? std::string() : o.countText(n));
}

// Read-back values and captured values both pass through here, so the two look alike in the table.
std::string CUserTrimDlg::PointText(double value) const {
    return Options().pointText ? Options().pointText(value) : popups::FormatReading(value);
}

void CUserTrimDlg::ResetPage() {
    // No value read before stands for a text after a reset.
    memory_.Forget();
    GetCombo(kCount).SetCurSel(-1);
    for (int id : {kCollectedUnit, kStandardUnit, kUpper, kLower}) SetItemText(id, "");
    ShowCalibrated(0, false);
    for (const UserTrimRow& r : rows_) {
        SetItemText(r.collected, "");
        SetItemText(r.standard, "");
    }
    Item(kUpper).Enable(false);
    Item(kLower).Enable(false);
    // Closes the whole table; rows open again through a count choice, a calibrated read-back or a
    // loaded file.
    OpenRows(0);
    const std::string unit = Options().unitText.value_or(UnitText(Record().pvUnit));
    // The special label goes to the two point columns only, and kPvUnit keeps the plain unit. A
    // unitText in the options overrides both.
    const std::string pointUnit =
        !Options().unitText && IsPvUnitSpecial(Record()) ? Options().specialUnitLabel : unit;
    SetItemText(kCollectedUnit, pointUnit);
    SetItemText(kStandardUnit, pointUnit);
    SetItemText(kPvUnit, unit);
    // Element 0 is the upper limit and element 1 the lower, in the preset as in the pair made from
    // the record.
    const std::array<float, 2> limits = Options().spreadPreset.value_or(
        std::array<float, 2>{Record().upperRange, Record().lowerRange});
    SetItemText(kUpper, hart::FormatFloat(limits[0], 3));
    SetItemText(kLower, hart::FormatFloat(limits[1], 3));
    for (const UserTrimResetField& f : Options().resetFields)
        if (f.text) SetItemText(f.control, f.text(Record()));
    // Runs once the standard texts are in place, so no text set there is overwritten by this
    // method.
    AfterReset();
    EnableWriteControls();
}

int CUserTrimDlg::PointCount() const {
    // Any negative selection is treated as -1. With countOffset 2, item 0 means 2 points, while no
    // selection gives -1 + 2 = 1, which is below 2 and so becomes 0. In a table of five rows, item
    // 4 would mean 6 points and also gives 0.
    const int sel = std::max(GetCombo(kCount).GetCurSel(), -1);
    const int n = sel + Options().countOffset;
    // A count past the page's rows (a list longer than the table) is no count.
    return n < 2 || n > RowCount() ? 0 : n;
}

void CUserTrimDlg::EnableRow(int i, bool enable) {
    const UserTrimRow& r = TableRow(i);
    Item(r.collected).Enable(enable);
    Item(r.standard).Enable(enable);
    Item(r.acquire).Enable(enable);
}

void CUserTrimDlg::OpenRows(int n) {
    for (int i = 0; i < RowCount(); ++i) EnableRow(i, i < n);
}

void CUserTrimDlg::OnPointCountChange() {
    if (Options().countEnablesLimits) {
        Item(kUpper).Enable(true);
        Item(kLower).Enable(true);
    }
    // A choice that is no valid count gives 0 here and closes each row.
    OpenRows(PointCount());
    if (Options().countFocusesFirstStandard && RowCount() > 0) Item(TableRow(0).standard).SetFocus();
}

void CUserTrimDlg::StartReadBack() {
    switch (Options().readStart) {
        // Returns at once because ResetPage has already emptied memory_. ReadBackStarts is not
        // called on this path.
        case UserTrimReadStart::Reset:
            ResetPage();
            return;
        // Clears the state text, the count and the table, but leaves the limits and units, which
        // ResetPage would fill again.
        case UserTrimReadStart::StateAndTable:
            ShowCalibrated(0, false);
            GetCombo(kCount).SetCurSel(-1);
            for (const UserTrimRow& r : rows_) {
                SetItemText(r.collected, "");
                SetItemText(r.standard, "");
            }
            DisablePointFields();
            Invalidate();
            break;
        case UserTrimReadStart::PointFields:
            DisablePointFields();
            break;
        case UserTrimReadStart::Nothing:
            break;
        case UserTrimReadStart::PointFieldsEmptied:
            for (const UserTrimRow& r : rows_) {
                SetItemText(r.collected, "");
                SetItemText(r.standard, "");
            }
            DisablePointFields();
            Invalidate();
            break;
    }
    // The values of an earlier read stand for no text of this one.
    memory_.Forget();
    ReadBackStarts();
}

// Leaves the acquire buttons as they are, unlike EnableRow, which switches all three controls of a
// row.
void CUserTrimDlg::DisablePointFields() {
    for (const UserTrimRow& r : rows_) {
        Item(r.collected).Enable(false);
        Item(r.standard).Enable(false);
    }
}

void CUserTrimDlg::Refuse(const std::string& text) {
    controls::ShowMessageBox(text, texts::Warnings().warnTitle, controls::kBoxNotice);
}

// True only when the request returns 1. The caller must then take the answer from
// Record().calBlock before it sends another read.
bool CUserTrimDlg::ReadBlock(int block, int index) {
    RequestWriter r;
    r.Guard().Byte(static_cast<std::uint8_t>(block)).Byte(static_cast<std::uint8_t>(index)).Byte(0);
    return hart::SendRequest(202, r) == 1;
}

bool CUserTrimDlg::WriteBlock(int block, std::uint8_t p1, std::uint8_t p2, std::optional<std::array<float, 3>> values,
                              std::array<std::uint8_t, 3> codes) {
    RequestWriter r;
    r.Guard().Byte(static_cast<std::uint8_t>(block)).Byte(p1).Byte(p2);
    for (std::size_t k = 0; k < 3; ++k) {
        // Three pairs of a code byte and a float go out in either case, so the request keeps one
        // length. Without values both halves are zero and codes is ignored.
        r.Byte(values ? codes[k] : 0);
        r.Float(values ? (*values)[k] : 0.0f);
    }
    return hart::SendRequest(201, r) == 1;
}

// Block 0 gives the calibrated flag, block 3 the number of points, and block 5 one point for each
// index. After a failure `ok` stays false and skips the remaining reads, so one box at the end
// covers them all.
void CUserTrimDlg::OnReadCalData() {
    StartReadBack();
    int n = 0;
    bool ok = ReadBlock(0, 0);
    // Kept in a local because the read of block 3 replaces calBlock, and param1 means the point
    // count there.
    const bool calibrated = ok && (Record().calBlock.param1 & kUserCalibration) != 0;
    // Block 0 alone says the instrument has no user calibration.
    if (ok && !calibrated) {
        SetItemText(kInfo, Options().notCalibratedInfo);
        if (Options().uncalibratedClearsCount) GetCombo(kCount).SetCurSel(-1);
    }
    if (ok) {
        // Block 3 is read for an uncalibrated instrument too, but its count is then neither shown
        // nor used.
        ok = ReadBlock(3, 0);
        if (ok) {
            const int count = Record().calBlock.param1;
            if (calibrated) {
                // A form with a count field shows a calibrated table of 0 or
                // 1 point as it stands; the standard wording names none.
                ShowCalibrated(count, count != 0 || Options().countField != 0);
            }
            if (calibrated) {
                // Turns the point count into a list position, the reverse of PointCount: with
                // countOffset 2, a count of 3 selects item 1. A fixed item is selected whatever
                // the count is.
                const int item = Options().fixedCountItem.value_or(count - Options().countOffset);
                if (Options().fixedCountItem || (count >= 2 && count <= RowCount())) {
                    GetCombo(kCount).SetCurSel(item);
                    Item(kUpper).Enable(Options().readBackEnablesLimits);
                    Item(kLower).Enable(Options().readBackEnablesLimits);
                } else if (Options().unlistedCountClears) {
                    GetCombo(kCount).SetCurSel(-1);
                }
                // Leaves before any point is read, though the count and the list selection are
                // already on the page. Without a text for this case the read goes on and is cut to
                // mostReadPoints.
                if (count > Options().mostReadPoints && Options().tooManyPointsText) {
                    hart::StartProgress(0);
                    ui::MessageBox(plugin::BoxOwner(), *Options().tooManyPointsText, "", ui::kMbOk);
                    return;
                }
                // The count reads no more than the most points; rows past
                // the table are read and not shown.
                n = std::min(count, std::max(Options().mostReadPoints, 0));
            } else {
                // An uncalibrated instrument has its points read as well, by default one for each
                // row; ShowCalPoint then does not open the rows.
                n = Options().uncalibratedReads.value_or(RowCount());
            }
        }
    }
    // After a failed block 0 or 3, n is still 0, so the progress gets no steps.
    hart::StartProgress(n);
    if (ok) {
        DisablePointFields();
        // Stops at the first point that fails; the points read before it stay on the page.
        for (int i = 0; i < n && ok; ++i) {
            ok = ReadBlock(5, i);
            if (ok) ShowCalPoint(i, calibrated);
        }
    }
    if (!ok) Refuse(kReadFailedText);
}

plugin::ConversionInputs CUserTrimDlg::Inputs() const { return {*Profile().units, Record()}; }

// Both columns convert alike here. A unit that needs no conversion passes the stored value through
// unchanged.
double CUserTrimDlg::ShownValue(Column, double stored) const {
    const plugin::ValueConversion& c = Options().conversion;
    if (!c.Converts(Record().pvUnit)) return stored;
    return c.ToShown(Record().pvUnit, stored, Inputs());
}

// The way back from ShownValue, at the unit now in the record. A result that is not finite as a
// float gives no value, which WorkOutPoints turns into a refusal before anything is written.
std::optional<float> CUserTrimDlg::StoredValue(Column, float shown) const {
    const plugin::ValueConversion& c = Options().conversion;
    const double stored = c.Converts(Record().pvUnit) ? c.ToStored(Record().pvUnit, shown, Inputs()) : shown;
    const float value = static_cast<float>(stored);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

int CUserTrimDlg::FieldOf(Column column, int i) const {
    return column == Column::Collected ? TableRow(i).collected : TableRow(i).standard;
}

void CUserTrimDlg::ShowCalPoint(int i, bool calibrated) {
    // More points may be read than the table has rows; the surplus ends here.
    if (i < 0 || i >= RowCount()) return;
    const hart::CalBlock& b = Record().calBlock;
    // Fixes the conditions under which the two values were shown. SentValue asks with a fresh key,
    // so a change in them makes the text count as typed.
    const plugin::ConversionKey key = ValueKey();
    for (const auto& [column, held] : {std::pair{Column::Collected, b.value1}, std::pair{Column::Standard, b.value2}}) {
        const float shown = static_cast<float>(ShownValue(column, held));
        const std::string text = PointText(shown);
        SetItemText(FieldOf(column, i), text);
        // Must get the very text put in the field, since that is what a later comparison has to
        // match.
        memory_.Remember(FieldOf(column, i), UntouchedValue(column, held, shown), text, key);
    }
    // Only ever opens a row. For an uncalibrated read the point fields stay as DisablePointFields
    // left them.
    if (calibrated) EnableRow(i, true);
}

std::optional<std::vector<double>> CUserTrimDlg::ColumnValues(Column column, int n) const {
    std::vector<int> fields;
    for (int i = 0; i < n && i < RowCount(); ++i) fields.push_back(FieldOf(column, i));
    return plugin::ColumnNumbers(*this, fields, n);
}

// Goes through the same ColumnValues as the order checks, so once this has passed, those checks
// have numbers to work on.
bool CUserTrimDlg::AnyPointEmpty(int n) const {
    return !ColumnValues(Column::Collected, n) || !ColumnValues(Column::Standard, n);
}

bool CUserTrimDlg::StandardMonotonic(int n) const {
    const auto values = ColumnValues(Column::Standard, n);
    if (!values) return false;
    const plugin::ColumnRun run = plugin::StrictRun(*values);
    // A falling column passes too unless standardMustRise is set: 100, 50, 0 is accepted without
    // that option and refused with it.
    return Options().standardMustRise ? run == plugin::ColumnRun::Rising : run != plugin::ColumnRun::Neither;
}

bool CUserTrimDlg::CollectedIncreasing(int n) const {
    const auto values = ColumnValues(Column::Collected, n);
    return values && plugin::StrictRun(*values) == plugin::ColumnRun::Rising;
}

bool CUserTrimDlg::CollectedDecreasing(int n) const {
    const auto values = ColumnValues(Column::Collected, n);
    return values && plugin::StrictRun(*values) == plugin::ColumnRun::Falling;
}

// Must run before SentValue, which asks memory_ and does not look at the controls.
void CUserTrimDlg::SavePointTexts() {
    for (const UserTrimRow& r : rows_) {
        memory_.Take(r.collected, GetItemText(r.collected));
        memory_.Take(r.standard, GetItemText(r.standard));
    }
}

std::optional<float> CUserTrimDlg::SentValue(Column column, int i) const {
    // Untouched since its read, under the same unit, medium and instrument:
    // as read. Else the text as typed, converted at the unit in force.
    if (const std::optional<float> read = memory_.Untouched(FieldOf(column, i), ValueKey())) return read;
    const std::optional<float> typed = memory_.Typed(FieldOf(column, i));
    if (!typed) return std::nullopt;
    return StoredValue(column, *typed);
}

// A returned text means refusal and an empty optional means success. Old points are cleared first,
// so a refusal leaves nothing behind that DownloadSequence could take for this table.
std::optional<std::string> CUserTrimDlg::WorkOutPoints(int n) {
    pointValues_.clear();
    SavePointTexts();
    std::vector<std::array<float, 3>> points;
    for (int i = 0; i < n && i < RowCount(); ++i) {
        // Each value as the float it is sent as: a number that is none in
        // single precision refuses the download before any write.
        const std::optional<float> collected = SentValue(Column::Collected, i);
        if (!collected) return texts::GetLangText(kWarnSection, "IDW_TRIMWARNING1");
        const std::optional<float> standard = SentValue(Column::Standard, i);
        if (!standard) return UnsendableStandardText();
        // The third value fills the last of the three pairs that WriteBlock sends; a point itself
        // has only two.
        points.push_back({*collected, *standard, 0.0f});
    }
    pointValues_ = std::move(points);
    return std::nullopt;
}

// The order of the writes matters: state first, then the count, the points, the state again with
// the calibrated flag, and the closing blocks. Each failure returns at once, and nothing already
// written is taken back. It also refuses to start unless pointValues_ holds exactly n points.
bool CUserTrimDlg::DownloadSequence(int n, int direction, std::span<const std::uint8_t> closing) {
    // The points as the checks before the question worked them out.
    if (n > RowCount() || pointValues_.size() != static_cast<std::size_t>(n)) return false;
    if (!DownloadPrelude()) return false;
    if (!ReadBlock(0, 0)) return false;
    const hart::CalBlock state = Record().calBlock;
    // Only the bits in ClearMask() survive in param1, and param2 goes back unchanged.
    // kUserCalibration is set only after the last point, so a failure in between returns before
    // this sequence marks the table as calibrated.
    if (!WriteBlock(0, state.param1 & ClearMask(), state.param2)) return false;
    if (!AfterStateCleared()) return false;
    if (!WriteBlock(3, static_cast<std::uint8_t>(n), 0)) return false;
    for (std::size_t i = 0; i < pointValues_.size(); ++i)
        if (!WriteBlock(5, static_cast<std::uint8_t>(i), 0, pointValues_[i], PairCodes())) return false;
    // Block 0 is read afresh so that the final write starts from the state the instrument reports
    // now, not from the copy taken before the clearing.
    if (!ReadBlock(0, 0)) return false;
    const hart::CalBlock now = Record().calBlock;
    // Only the falling bit changes: a param2 of 0x03 becomes 0x01 for direction 0, and 0x01
    // becomes 0x03 for direction 1.
    const std::uint8_t p2 = direction == 0 ? (now.param2 & ~kUserFalling) : (now.param2 | kUserFalling);
    if (!WriteBlock(0, now.param1 | kUserCalibration, static_cast<std::uint8_t>(p2))) return false;
    // The closing writes: the block number, the rest zeros.
    for (std::uint8_t block : closing)
        if (!WriteBlock(block, 0, 0)) return false;
    return true;
}

CUserTrimDlg::DownloadResult CUserTrimDlg::Download(int n, int direction) {
    // Steps that the options leave uncounted are taken off the total, which is held at 0 or above.
    hart::StartProgress(std::max(PreludeSteps() + DownloadSteps(n) - Options().uncountedSteps, 0));
    return DownloadSequence(n, direction, kClosingBlocks) ? DownloadResult::Written : DownloadResult::Failed;
}

// The checks and the conversion come before the question, so after a yes the floats that passed
// are the ones written. Each refusal shows its own text and ends the download.
void CUserTrimDlg::OnDownload() {
    if (IsPvUnitSpecial(Record())) return Refuse(Options().specialUnitText);
    const int n = PointCount();
    // Without a valid count the button does nothing and shows no message.
    if (n < 2) return;
    if (const std::optional<std::string> refusal = DownloadRefusal()) return Refuse(*refusal);
    if (AnyPointEmpty(n)) return Refuse(texts::GetLangText(kWarnSection, "IDW_TRIMWARNING1"));
    if ((Options().standardMustRun || Options().standardMustRise) && !StandardMonotonic(n)) return Refuse(kStandardText);
    // The collected column alone decides the direction: 4, 12, 20 gives 0 and 20, 12, 4 gives 1. A
    // column that runs neither way is refused.
    int direction = 0;
    if (CollectedIncreasing(n)) direction = 0;
    else if (CollectedDecreasing(n)) direction = 1;
    else return Refuse(texts::GetLangText(kWarnSection, "IDW_TRIMWARNING2"));
    if (const std::optional<std::string> refusal = WorkOutPoints(n)) return Refuse(*refusal);
    if (!controls::AskGoOn(texts::GetLangText(kWarnSection, "IDW_TRIMWARNING3"), texts::Warnings().warnTitle)) return;
    switch (Download(n, direction)) {
        case DownloadResult::Written:
            ShowCalibrated(n);
            break;
        case DownloadResult::Failed:
            Refuse(kFailedText);
            // The sequence may have cleared the state before it failed, so the page stops calling
            // the instrument calibrated.
            ShowCalibrated(0, false);
            break;
        case DownloadResult::Stopped:
            break;
    }
}

std::optional<double> CUserTrimDlg::Capture() {
    popups::CValueCaptureDlg capture(Resources(), Options().capture, *Profile().units);
    capture.mode = Options().captureMode;
    capture.DoModal(GetWindow());
    // A dialog left without accepting gives no value, and OnAcquirePoint then keeps the old text.
    if (!capture.accepted) return std::nullopt;
    return capture.capturedValue;
}

void CUserTrimDlg::OnAcquirePoint(int point) {
    if (point < 0 || point >= RowCount()) return;
    // The standard value has to be entered before its reading can be captured.
    if (GetItemText(TableRow(point).standard).empty()) return Refuse(texts::Warnings().warning[5]);
    if (!PrepareCapture()) return;
    // memory_ is not told here; SavePointTexts hands it the new text at the next download.
    if (const std::optional<double> value = Capture())
        SetItemText(TableRow(point).collected, PointText(*value));
}

void CUserTrimDlg::OnSpreadPressures() {
    const int n = PointCount();
    if (n < 2) return;
    const std::optional<double> upper = plugin::ParseNumber(GetItemText(kUpper));
    const std::optional<double> lower = plugin::ParseNumber(GetItemText(kLower));
    if (!upper || !lower) return Refuse(texts::Warnings().warning[3]);
    const float u = static_cast<float>(*upper);
    const float l = static_cast<float>(*lower);
    // A number can be finite as a double and still too large for a float, so the check follows the
    // narrowing.
    if (!std::isfinite(u) || !std::isfinite(l)) return Refuse(texts::Warnings().warning[3]);
    // n is at least 2 here, so the divisor is never zero.
    const float step = (u - l) / static_cast<float>(n - 1);
    // Counts back from the upper limit, so the last row is exactly u. With u = 100, l = 0 and n =
    // 3 the step is 50, and the rows get 100 - 2 * 50 = 0, then 50, then 100.
    for (int k = 1; k <= n; ++k)
        SetItemText(TableRow(k - 1).standard, hart::FormatFloat(u - static_cast<float>(n - k) * step, 3));
    SetItemText(kUpper, hart::FormatFloat(u, 3));
    SetItemText(kLower, hart::FormatFloat(l, 3));
}

// ---- The calibration-point file and the cancel button ----

void CUserTrimDlg::SaveCalPoints() {
    if (!Options().pointFile) return;
    const int n = PointCount();
    if (n < 2) return;
    const std::optional<std::string> path = ui::FileDialog(GetWindow(), CalPointFileDialog(true));
    if (!path || path->empty()) return;
    const CalPointFile file(Options().pointFile->keyStem, Options().pointFile->keyCount);
    CalPointFile::Texts texts;
    // Saves the standard texts of all rows the file has keys for, not only the first n. The
    // collected values are not saved.
    for (int i = 0; i < RowCount() && i < file.KeyCount(); ++i)
        texts[static_cast<std::size_t>(i)] = GetItemText(TableRow(i).standard);
    if (file.Save(*path, n, texts) != ini::IniStatus::Ok) ui::MessageBox(plugin::BoxOwner(), kPointFileFailedText, "", ui::kMbOk);
}

void CUserTrimDlg::LoadCalPoints() {
    if (!Options().pointFile) return;
    const std::optional<std::string> path = ui::FileDialog(GetWindow(), CalPointFileDialog(false));
    if (!path || path->empty()) return;
    // The keys of the table's rows, no more.
    const CalPointFile file(Options().pointFile->keyStem, std::min(Options().pointFile->keyCount, RowCount()));
    CalPointFile::Contents contents = file.Load(*path);
    // A file that cannot be read leaves the page as it was.
    if (!contents.fileRefusal.empty()) return Refuse(contents.fileRefusal);
    // Comes before the points are checked, so a file refused for a missing or damaged point leaves
    // the page reset.
    ResetPage();
    if (Options().pointFileNumbers) {
        for (int k = 0; k < file.KeyCount(); ++k) {
            const std::string& text = contents.texts[static_cast<std::size_t>(k)];
            const std::optional<double> v = plugin::ParseNumber(text);
            // A filled text must be a number that fits a float: 1e39 is finite as a double but
            // above FLT_MAX, so its key is listed as broken. An empty text is passed over here.
            if (!text.empty() && (!v || !std::isfinite(*v) || std::fabs(*v) > FLT_MAX))
                contents.brokenKeys.push_back(contents.pointKeys[static_cast<std::size_t>(k)]);
        }
    }
    // A file that lacks a point the count needs, or holds one damaged, is
    // refused by name before anything of it is shown.
    if (const std::string refusal = contents.Refusal(2); !refusal.empty()) return Refuse(refusal);
    const int v = contents.count;
    // A count past the list's last item leaves the list without a selection.
    if (v > 1) GetCombo(kCount).SetCurSel(Options().fixedCountItem.value_or(v - Options().countOffset));
    // Rows are filled only when both the table and the file's keys reach the count.
    if (v >= 2 && v <= RowCount() && v <= file.KeyCount()) {
        for (int k = v - 1; k >= 0; --k) {
            SetItemText(TableRow(k).standard, contents.texts[static_cast<std::size_t>(k)]);
            // ResetPage closed the rows, so each filled one is opened again.
            EnableRow(k, true);
        }
    }
    Invalidate();
}

void CUserTrimDlg::OnCancelUserCal() {
    if (!Options().cancel) return;
    const UserTrimCancel& c = *Options().cancel;
    for (const std::string* question : {&c.question, &c.secondQuestion}) {
        // An empty second question is skipped, but the first is asked in any case. Any answer
        // other than yes ends here, before a request is sent.
        if (question->empty() && question != &c.question) continue;
        if (ui::MessageBox(plugin::BoxOwner(), *question, c.questionCaption, ui::kMbYesNo | ui::kMbIconWarning) !=
            ui::kIdYes)
            return;
    }
    if (c.progressSteps > 0) hart::StartProgress(c.progressSteps);
    bool ok = ReadBlock(0, 0);
    if (ok) {
        const hart::CalBlock state = Record().calBlock;
        // Only param1 is masked; param2 goes back as read. With keptFlags 0xFB, for example, a
        // param1 of 0x05 becomes 0x01.
        ok = WriteBlock(0, state.param1 & c.keptFlags, state.param2);
    }
    for (std::size_t i = 0; ok && i < c.closing.size(); ++i) ok = WriteBlock(c.closing[i], 0, 0);
    // Exactly one outcome is handled. A read-back comes before the success text, so a page with
    // both options shows no success box.
    if (!ok && c.failedText.empty())
        plugin::ShowReadFailure();
    else if (!ok)
        ui::MessageBox(plugin::BoxOwner(), c.failedText, c.failedCaption, ui::kMbOk | ui::kMbIconError);
    else if (c.readBack)
        OnReadCalData();
    else if (!c.successText.empty())
        ui::MessageBox(plugin::BoxOwner(), c.successText, c.successCaption, ui::kMbOk | ui::kMbIconInformation);
    // Reached after success and failure alike, but not after a refused question.
    CancelFinished();
}

}  // namespace tvx::pages
