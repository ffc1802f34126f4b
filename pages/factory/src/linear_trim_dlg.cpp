/*
 * Runs a calibration page that reads a linearisation table from a HART instrument, lets the user
 * edit it, and writes it back. Reading moves each block through the shared device record into the
 * edit fields and the value memory. Downloading checks the fields, turns them into prepared
 * blocks, asks the user, and then sends the blocks in a fixed order. The number of open rows
 * follows the count list, whose index is offset by the entry's fewest points. The page can also
 * spread standard values evenly, capture collected values, keep standards in a file and set the
 * range from the table.
 */
#include "tvx/pages/linear_trim_dlg.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "controls/message_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/range_flag.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/plugin.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace tvx::pages {

using plugin::IsPvUnitSpecial;

namespace {

constexpr const char* kWarnSection = "IDD_TRIMWARN";
constexpr std::uint8_t kKpa = 12;
// The calibration blocks of the table.
constexpr std::uint8_t kStateBlock = 0;
constexpr std::uint8_t kCountBlock = 2;
constexpr std::uint8_t kPointBlock = 4;
// State flags: linearisation on; a download turns every calibration off
// and keeps only the two top bits.
constexpr std::uint8_t kLinearisation = 0x01;
constexpr std::uint8_t kKeptByLinearisation = 0xC0;
// Option bit: the collected values fall from point 1 to point n.
constexpr std::uint8_t kLinearFalling = 0x01;
// The instrument's constant in the third pair of every point.
constexpr float kPointConstant = 136.0f;

// Message boxes belong to the host's window when a plugin is current, and to the page itself
// otherwise.
ui::Window BoxOwner(const ui::Window& page) {
    const plugin::Plugin* p = plugin::Plugin::Current();
    return p ? p->HostWindow() : page;
}

}  // namespace

CLinearTrimDlg::CLinearTrimDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

const LinearTrimOptions& CLinearTrimDlg::Options() const { return Entry().options.Get<LinearTrimOptions>(); }

// The entry's limit is held between its own minimum and the rows the dialog has. std::clamp needs
// the lower bound not to exceed the upper, so fewestPoints must stay at or below kPoints.
int CLinearTrimDlg::MostPoints() const { return std::clamp(Options().mostPoints, Options().fewestPoints, kPoints); }

void CLinearTrimDlg::InitPage() {
    warnEmpty_ = texts::GetLangText(kWarnSection, "IDW_TRIMWARNING1");
    warnMonotonic_ = texts::GetLangText(kWarnSection, "IDW_TRIMWARNING2");
    warnQuestion_ = texts::GetLangText(kWarnSection, "IDW_TRIMWARNING3");
    // The first half of pointEdits_ holds the collected column and the second half the standard
    // column. With fifteen rows, the third row uses elements 2 and 17.
    for (int i = 0; i < kPoints; ++i) {
        pointEdits_[static_cast<std::size_t>(i)].SubclassDlgItem(kCollected[i], *this);
        pointEdits_[static_cast<std::size_t>(kPoints + i)].SubclassDlgItem(kStandard[i], *this);
    }
    OnClick(kReadButton, [this] { ReadLinearization(); });
    OnClick(kDownloadButton, [this] { DownloadLinearization(); });
    OnClick(kSpreadButton, [this] { SpreadCalPressures(); });
    OnClick(Options().loadButton, [this] { LoadCalPoints(); });
    OnClick(Options().saveButton, [this] { SaveCalPoints(); });
    OnClick(kRangeCheck, [this] { OnRangeCheck(); });
    // Each handler captures its row index by value, because the loop variable is gone by the time
    // a button is clicked.
    for (int i = 0; i < kPoints; ++i) OnClick(kAcquire[i], [this, i] { OnAcquirePoint(i); });
    OnNotify(kCount, ui::Notify::SelChange, [this] { OnPointCountChanged(); });
    // Fewer points than rows: the list holds the entry's counts, the rows
    // after the most stay in the dialog hidden.
    if (MostPoints() < kPoints) {
        ui::ComboBox count = GetCombo(kCount);
        count.ResetContent();
        // The counts go in ascending without gaps, which PointCount and the code setting the
        // selection rely on: list index plus fewestPoints is the count.
        for (int n = Options().fewestPoints; n <= MostPoints(); ++n) count.AddString(std::to_string(n));
    }
    for (int i = MostPoints(); i < kPoints; ++i)
        for (int id : {kCollected[i], kStandard[i], kAcquire[i]}) Item(id).Show(false);
}

// The call stands left of the && so that every listed command runs even after an earlier one
// failed. The optional block is read only if all of them succeeded, and a failure is reported once
// at the end.
int CLinearTrimDlg::ReadDevice() {
    const std::vector<int>& commands = Options().showCommands;
    const std::optional<std::uint8_t> block = Options().showBlock;
    hart::StartProgress(static_cast<int>(commands.size()) + (block ? 1 : 0));
    bool ok = true;
    for (int command : commands) ok = hart::RunHartCommand(command) == 1 && ok;
    if (ok && block) ok = plugin::ReadBlock(*block) == 1;
    if (!ok) plugin::ShowReadFailure();
    return ok ? 1 : 0;
}

// Brings the page back to its state without a table: no count chosen, point fields empty, rows and
// limits locked. The unit and range limits come from the record, so this must run after the record
// is up to date. ReadLinearization starts with it, and loading a point file may do so too.
void CLinearTrimDlg::FillControls() {
    GetCombo(kCount).SetCurSel(-1);
    for (int i = 0; i < kPoints; ++i) {
        SetItemText(kCollected[i], "");
        SetItemText(kStandard[i], "");
    }
    SetItemText(kLinearised, "");
    SetItemText(kPointCount, "");
    Item(kUpper).Enable(false);
    Item(kLower).Enable(false);
    OpenRows(0);
    const std::string unit = UnitText(Record().pvUnit);
    SetItemText(kPvUnit, unit);
    SetItemText(kCollectedUnit, kRawUnitText);
    SetItemText(kStandardUnit, IsPvUnitSpecial(Record()) ? kSpecialStandardUnitText : unit);
    SetItemText(kUpper, hart::FormatFloat(Record().upperRange, 3));
    SetItemText(kLower, hart::FormatFloat(Record().lowerRange, 3));
    // A damaged flag shows the page's default and holds back every download
    // until the user sets the box (which writes the flag afresh).
    const RangeFlag flag = ReadRangeFlag(Options().rangeFlagSection);
    GetButton(kRangeCheck).SetCheck(flag.ticked ? 1 : 0);
    rangeFlagRefusal_ = flag.refusal;
    EnableWriteControls();
}

// Gives 0 when nothing is selected, which callers treat as too few points. With fewestPoints at 2,
// list index 3 means 5 points.
int CLinearTrimDlg::PointCount() const {
    const int sel = GetCombo(kCount).GetCurSel();
    return sel < 0 ? 0 : sel + Options().fewestPoints;
}

// The acquire button follows the collected field, since its result is written there.
void CLinearTrimDlg::EnableRow(int i, bool collected, bool standard) {
    Item(kCollected[i]).Enable(collected);
    Item(kAcquire[i]).Enable(collected);
    Item(kStandard[i]).Enable(standard);
}

// Opens the first n rows and locks the rest, so 0 locks the whole table. Values in locked rows are
// not erased.
void CLinearTrimDlg::OpenRows(int n) {
    for (int i = 0; i < kPoints; ++i) EnableRow(i, i < n, i < n);
}

// Choosing a count also unlocks the two limits, which SpreadCalPressures takes as the ends of the
// standard column.
void CLinearTrimDlg::OnPointCountChanged() {
    Item(kUpper).Enable(true);
    Item(kLower).Enable(true);
    OpenRows(PointCount());
}

void CLinearTrimDlg::Refuse(const std::string& text) {
    controls::ShowMessageBox(text, texts::Warnings().warnTitle, controls::kBoxNotice);
}

// ---- Reading the table ----

void CLinearTrimDlg::ReadLinearization() {
    // Old values are cleared first, so a read that fails part-way cannot leave rows of an earlier
    // table among the new ones.
    FillControls();
    Invalidate();
    int n = 0;
    bool ok = plugin::ReadBlock(kStateBlock) == 1;
    if (ok) {
        // Each block read lands in the same calBlock, so the flag has to be taken out before the
        // count block is read. While it is set, the show methods below also unlock the row they
        // fill.
        linearisationActive_ = (Record().calBlock.param1 & kLinearisation) != 0;
        SetItemText(kLinearised, linearisationActive_ ? kYesText : kNoText);
        Invalidate();
        ok = plugin::ReadBlock(kCountBlock) == 1;
    }
    if (ok) {
        if (linearisationActive_) {
            const int reported = Record().calBlock.param1;
            SetItemText(kPointCount, std::to_string(reported));
            // The count reads no point past the page's fifteen rows.
            n = std::min(reported, kPoints);
            const int fewest = Options().fewestPoints;
            // The reported count is selected only if the list contains it. With fewestPoints 2 and
            // 14 entries, a report of 15 selects index 13, while 16 selects nothing.
            const bool chosen = reported >= fewest && reported - fewest < GetCombo(kCount).GetCount();
            if (chosen) GetCombo(kCount).SetCurSel(reported - fewest);
            // Under limitsFromFewestCount, a large enough count unlocks the limits even if the
            // list lacks it. Otherwise a selected count unlocks them, and without one they open
            // unless limitsWithCountOnly is set.
            const bool limits = Options().limitsFromFewestCount ? reported >= fewest
                                                                : chosen || !Options().limitsWithCountOnly;
            if (limits) {
                Item(kUpper).Enable(true);
                Item(kLower).Enable(true);
            }
        } else {
            SetItemText(kPointCount, kNoTableText);
            // With linearisation off, the stored points of every usable row are still shown, but
            // the rows stay locked until a count is chosen.
            n = MostPoints();
        }
        Invalidate();
    }
    // After a failure above, n may still be 0 and the loop is skipped, as it also requires ok.
    hart::StartProgress(n);
    for (int i = 0; ok && i < n; ++i) {
        ok = plugin::ReadBlock(kPointBlock, static_cast<std::uint8_t>(i)) == 1;
        if (!ok) break;
        ShowCollectedValue(i);
        ShowStandardValue(i);
        Invalidate();
    }
    if (!ok) Refuse(kReadFailedText);
    // The flag serves only the row unlocking during this read, so it is reset whether the read
    // succeeded or not.
    linearisationActive_ = false;
}

void CLinearTrimDlg::ShowCollectedValue(int i) {
    if (i < 0 || i >= kPoints) return;
    const float value = Record().calBlock.value1;
    const std::string text = hart::FormatFloat(value, 3);
    SetItemText(kCollected[i], text);
    // The float is remembered beside its displayed text because formatting can drop digits. The
    // download later takes its values from memory_, not straight from the field.
    memory_.Remember(kCollected[i], value, text);
    if (linearisationActive_) {
        Item(kCollected[i]).Enable(true);
        Item(kAcquire[i]).Enable(true);
    }
}

void CLinearTrimDlg::ShowStandardValue(int i) {
    if (i < 0 || i >= kPoints) return;
    // The point blocks carry standard values in kPa, so the value is converted to the unit of the
    // page before it is shown and remembered. StandardValueKpa does the reverse.
    const float value =
        static_cast<float>(hart::KpaToUnit(Record().pvUnit, Record().calBlock.value2, *Profile().units));
    const std::string text = popups::FormatReading(value);
    SetItemText(kStandard[i], text);
    memory_.Remember(kStandard[i], value, text);
    if (linearisationActive_) Item(kStandard[i]).Enable(true);
}

// ---- The checks ----

bool CLinearTrimDlg::AnyPointEmpty(int n) const {
    return !plugin::ColumnNumbers(*this, kCollected, n) || !plugin::ColumnNumbers(*this, kStandard, n);
}

// Either direction will do for the standards, but the run must be strict: 0, 50, 50 is refused.
bool CLinearTrimDlg::StandardMonotonic(int n) const {
    const auto values = plugin::ColumnNumbers(*this, kStandard, n);
    return values && plugin::StrictRun(*values) != plugin::ColumnRun::Neither;
}

bool CLinearTrimDlg::CollectedIncreasing(int n) const {
    const auto values = plugin::ColumnNumbers(*this, kCollected, n);
    return values && plugin::StrictRun(*values) == plugin::ColumnRun::Rising;
}

bool CLinearTrimDlg::CollectedDecreasing(int n) const {
    const auto values = plugin::ColumnNumbers(*this, kCollected, n);
    return values && plugin::StrictRun(*values) == plugin::ColumnRun::Falling;
}

// ---- The values sent ----

void CLinearTrimDlg::SavePointTexts() {
    // Hands the current text of every row to memory_, so edits made since the read count. It has
    // to run before CollectedValue or StandardValueKpa is used for sending.
    for (int i = 0; i < kPoints; ++i) {
        memory_.Take(kCollected[i], GetItemText(kCollected[i]));
        memory_.Take(kStandard[i], GetItemText(kStandard[i]));
    }
}

std::optional<float> CLinearTrimDlg::CollectedValue(int i) const { return memory_.Value(kCollected[i]); }

// Gives nothing if there is no remembered value or if the conversion to kPa overflows a float, so
// an infinity never reaches a block.
std::optional<float> CLinearTrimDlg::StandardValueKpa(int i) const {
    const std::optional<float> value = memory_.Value(kStandard[i]);
    if (!value) return std::nullopt;
    const float kpa = static_cast<float>(hart::UnitToKpa(Record().pvUnit, *value, *Profile().units));
    if (!std::isfinite(kpa)) return std::nullopt;
    return kpa;
}

// ---- The download ----

std::optional<std::string> CLinearTrimDlg::WorkOutPoints(int n) {
    // The old blocks are dropped first and the new ones stored only once every point has passed. A
    // refusal therefore leaves the list empty, not half filled.
    pointBlocks_.clear();
    SavePointTexts();
    std::vector<hart::CalBlock> points;
    for (int i = 0; i < n && i < kPoints; ++i) {
        // Each value as the float it is sent as: a number that is none in
        // single precision (1e40) refuses the download before any write.
        const std::optional<float> collected = CollectedValue(i);
        if (!collected) return warnEmpty_;
        const std::optional<float> standard = StandardValueKpa(i);
        if (!standard) return std::string(kStandardText);
        const auto index = static_cast<std::uint8_t>(i);
        points.push_back({kPointBlock, index, 0, kKpa, *collected, kKpa, *standard, kKpa, kPointConstant});
    }
    pointBlocks_ = std::move(points);
    return std::nullopt;
}

// Writes the table with linearisation switched off and turns it on only after all points are in.
// Any failed step ends the sequence at once, without undoing earlier writes.
bool CLinearTrimDlg::DownloadSequence(int n, int direction) {
    if (!plugin::ReadBlock(kStateBlock)) return false;
    const hart::CalBlock state = Record().calBlock;
    // Only the top two bits survive: a state of 0xC5 is written as 0xC0. The option byte param2
    // goes back unchanged.
    const auto kept = static_cast<std::uint8_t>(state.param1 & kKeptByLinearisation);
    if (!plugin::WriteBlock({kStateBlock, kept, state.param2})) return false;
    if (!plugin::WriteBlock({kCountBlock, static_cast<std::uint8_t>(n), 0})) return false;
    // The points as the checks before the question worked them out.
    if (pointBlocks_.size() != static_cast<std::size_t>(n)) return false;
    for (const hart::CalBlock& point : pointBlocks_)
        if (!plugin::WriteBlock(point)) return false;
    if (!plugin::ReadBlock(kStateBlock)) return false;
    // The state is read afresh after the points, and this copy keeps it for the closing write
    // whatever DownloadCurve does to the record.
    const hart::CalBlock now = Record().calBlock;
    DownloadCurve(n);
    // Only the direction bit changes. Options of 0x04 become 0x05 for falling values, and 0x05
    // becomes 0x04 for rising ones.
    const std::uint8_t options = static_cast<std::uint8_t>(direction == 0 ? (now.param2 & ~kLinearFalling)
                                                                          : (now.param2 | kLinearFalling));
    if (!plugin::WriteBlock({kStateBlock, static_cast<std::uint8_t>(now.param1 | kLinearisation), options}))
        return false;
    // The closing writes: the block number, the rest zeros.
    for (std::uint8_t block : Options().closingBlocks)
        if (!plugin::WriteBlock(hart::CalBlock{block})) return false;
    return true;
}

// All checks and the conversion of the points come before the question, so no table block is
// written until the user agrees. The range is set only after the whole table went through.
void CLinearTrimDlg::DownloadLinearization() {
    const int n = PointCount();
    if (n < 2) return;
    if (!rangeFlagRefusal_.empty()) return Refuse(rangeFlagRefusal_);
    if (IsPvUnitSpecial(Record()))
        return Refuse(Options().specialUnitText.empty() ? std::string(kSpecialUnitText) : Options().specialUnitText);
    if (AnyPointEmpty(n)) return Refuse(warnEmpty_);
    if (!StandardMonotonic(n)) return Refuse(kStandardText);
    // Direction 0 means the collected values rise and 1 that they fall; DownloadSequence turns
    // this into the option bit.
    int direction = 0;
    if (CollectedIncreasing(n)) direction = 0;
    else if (CollectedDecreasing(n)) direction = 1;
    else return Refuse(warnMonotonic_);
    if (const std::optional<std::string> refusal = WorkOutPoints(n)) return Refuse(*refusal);
    if (!controls::AskGoOn(warnQuestion_, texts::Warnings().warnTitle)) return;
    const bool setRange = GetButton(kRangeCheck).GetCheck() == 1;
    // The progress total counts one step per point, the entry's fixed steps and one more if the
    // range is to follow.
    hart::StartProgress(n + Options().downloadSteps + (setRange ? 1 : 0));
    if (!DownloadTable(n, direction)) return;
    SetItemText(kPointCount, std::to_string(n));
    SetItemText(kLinearised, kYesText);
    if (setRange) SetRangeFromTable(n);
}

bool CLinearTrimDlg::DownloadTable(int n, int direction) {
    if (DownloadSequence(n, direction)) return true;
    Refuse(kFailedText);
    // A sequence that broke off may have written part of the table, so the page no longer claims a
    // linearisation state or a count.
    ClearTableState();
    return false;
}

void CLinearTrimDlg::ClearTableState() {
    SetItemText(kLinearised, "");
    SetItemText(kPointCount, "");
}

void CLinearTrimDlg::SetRangeFromTable(int n) {
    const std::optional<float> firstKpa = StandardValueKpa(0);
    const std::optional<float> lastKpa = StandardValueKpa(n - 1);
    bool ok = firstKpa && lastKpa;
    if (ok) {
        const float a = static_cast<float>(hart::KpaToUnit(Record().pvUnit, *firstKpa, *Profile().units));
        const float b = static_cast<float>(hart::KpaToUnit(Record().pvUnit, *lastKpa, *Profile().units));
        // Strictly ordered entries can still become equal as floats. A range without span is not
        // sent, and no message appears.
        if (a == b) return;
        hart::RequestWriter r;
        // HART command 35 takes the unit, then the upper and the lower range value. The larger end
        // goes first, so standards falling from 100 to 0 still give upper 100 and lower 0.
        r.Byte(Record().pvUnit).Float(std::max(a, b)).Float(std::min(a, b));
        // A value that is no finite number spoils the request: nothing goes out.
        ok = hart::SendRequest(35, r) == 1;
    }
    if (!ok) ui::MessageBox(BoxOwner(GetWindow()), kRangeFailedText, "", ui::kMbOk);
}

// ---- Acquisition and spreading ----

std::optional<double> CLinearTrimDlg::Capture() {
    popups::CValueCaptureDlg capture(Resources(), Options().capture, *Profile().units);
    capture.mode = popups::CValueCaptureDlg::kVariablesMode;
    capture.DoModal(GetWindow());
    // A dialog closed without accepting gives no value, and OnAcquirePoint then leaves the field
    // as it was.
    if (!capture.accepted) return std::nullopt;
    return capture.capturedValue;
}

void CLinearTrimDlg::OnAcquirePoint(int point) {
    if (point < 0 || point >= kPoints) return;
    // The standard value must be entered before its measured counterpart can be captured.
    if (GetItemText(kStandard[point]).empty()) return Refuse(texts::Warnings().warning[5]);
    if (const std::optional<double> value = Capture()) SetItemText(kCollected[point], hart::FormatFloat(*value, 3));
}

void CLinearTrimDlg::SpreadCalPressures() {
    const int n = PointCount();
    if (n < 2) return;
    const std::optional<double> upper = plugin::ParseNumber(GetItemText(kUpper));
    const std::optional<double> lower = plugin::ParseNumber(GetItemText(kLower));
    const float u = static_cast<float>(upper.value_or(0.0));
    const float l = static_cast<float>(lower.value_or(0.0));
    if (!upper || !lower || !std::isfinite(u) || !std::isfinite(l)) return Refuse(texts::Warnings().warning[3]);
    // There is one interval fewer than points. For limits 0 and 100 with 5 points the step is 25,
    // and k = 2 puts 100 - 3 * 25 = 25 into the second row.
    const float step = (u - l) / static_cast<float>(n - 1);
    for (int k = 2; k < n; ++k)
        SetItemText(kStandard[k - 1], hart::FormatFloat(u - static_cast<float>(n - k) * step, 3));
    // The end rows take the limits themselves instead of computed values, so rounding in the step
    // cannot shift them.
    SetItemText(kStandard[0], hart::FormatFloat(l, 3));
    SetItemText(kStandard[n - 1], hart::FormatFloat(u, 3));
    SetItemText(kUpper, hart::FormatFloat(u, 3));
    SetItemText(kLower, hart::FormatFloat(l, 3));
}

// ---- The calibration-point file and the range flag ----

void CLinearTrimDlg::SaveCalPoints() {
    const int n = PointCount();
    // Nothing to save before a count is chosen: said, not silently ignored.
    if (n < 2) return Refuse(kNoCountText);
    const std::optional<std::string> path = ui::FileDialog(GetWindow(), CalPointFileDialog(true));
    if (!path || path->empty()) return;
    CalPointFile::Texts texts;
    // The standards of all rows are handed over, including those past the chosen count; collected
    // values are not saved.
    for (int i = 0; i < kPoints; ++i) texts[static_cast<std::size_t>(i)] = GetItemText(kStandard[i]);
    if (CalPointFile(Options().pointKeyStem).Save(*path, n, texts) != ini::IniStatus::Ok)
        ui::MessageBox(BoxOwner(GetWindow()), kSaveFailedText, "", ui::kMbOk);
}

void CLinearTrimDlg::LoadCalPoints() {
    const std::optional<std::string> path = ui::FileDialog(GetWindow(), CalPointFileDialog(false));
    if (!path || path->empty()) return;
    const CalPointFile::Contents file = CalPointFile(Options().pointKeyStem).Load(*path);
    // A file that cannot be read leaves the page as it was.
    if (!file.fileRefusal.empty()) return Refuse(file.fileRefusal);
    // The reset comes before the content check, so a readable file with refused contents still
    // leaves the page cleared when this option is set. Without it, rows past the loaded count keep
    // their old values.
    if (Options().resetBeforeLoad) FillControls();
    if (const std::string refusal = file.Refusal(Options().fewestPoints); !refusal.empty()) return Refuse(refusal);
    const int n = file.count;
    const int fewest = Options().fewestPoints;
    // A count past the list's last item leaves the list without a selection.
    if (n >= fewest) GetCombo(kCount).SetCurSel(n - fewest);
    // The bound on kPoints keeps the index inside the text array and the dialog's rows. Only
    // standards are filled in, but both fields of each row are opened so that collected values can
    // be added.
    if (n >= fewest && n <= kPoints) {
        for (int i = n - 1; i >= 0; --i) {
            SetItemText(kStandard[i], file.texts[static_cast<std::size_t>(i)]);
            EnableRow(i, true, true);
        }
    }
    Invalidate();
}

void CLinearTrimDlg::OnRangeCheck() {
    // The box has toggled itself; its new state is the user's and is
    // remembered.
    rangeFlagRefusal_.clear();
    WriteRangeFlag(Options().rangeFlagSection, GetButton(kRangeCheck).GetCheck() == 1);
}

}  // namespace tvx::pages
