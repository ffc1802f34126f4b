/*
 * Runs the dialog page that reads, acquires, stores and downloads a temperature compensation
 * table: a few temperatures, each with a sensor output and up to three pressures. The edit fields
 * hold the table; the two count lists decide how much of it is in use. Read-back fills the fields
 * from the instrument's numbered blocks, acquisition fills them click by click, and record files
 * fill them from earlier work. Download checks the texts, turns them into kPa and sensor values,
 * saves a record and then writes the blocks. Block reads land in the shared Record(), so each
 * result must be used or copied before the next read.
 */
#include "tvx/pages/temp_comp_dlg.h"

#include <algorithm>
#include <cmath>

#include "controls/message_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace tvx::pages {

using hart::CalBlock;
using plugin::IsPvUnitSpecial;

namespace {

constexpr const char* kWarnSection = "IDD_TRIMWARN";
constexpr int kCaptureCommand = 200;
constexpr std::uint8_t kTemperatureSensorMode = 4;
constexpr std::uint8_t kPressureMode = 0;
constexpr std::uint8_t kCelsius = 32;
constexpr std::uint8_t kKpa = 12;
// Upper limit for a sensor output at download; exactly 30000 still passes.
constexpr double kLargestSensorOutput = 30000.0;

// Block numbers and the bits of block 0 this page owns.
constexpr std::uint8_t kStateBlock = 0, kCountBlock = 1, kChannelBlock = 8;
constexpr std::uint8_t kSensorBlock = 11, kCalPressureBlock = 12, kRowBlock = 13;
constexpr std::uint8_t kEndCompensation = 249, kEndSequence = 255;
// The transactions of the temperature channel: block 0 read, blocks 8 and 0
// written, and (in the standard form) its two closing blocks.
constexpr int kChannelSteps = 5;
// The two bits on this line and the next belong to param1 of block 0; the two direction bits after
// them belong to param2.
constexpr std::uint8_t kCompensated = 0x02;
constexpr std::uint8_t kChannelCorrected = 0x40;
constexpr std::uint8_t kSensorsFall = 0x04, kPressuresFall = 0x08;


CalBlock Block(std::uint8_t number, std::uint8_t p1 = 0, std::uint8_t p2 = 0) {
    CalBlock b;
    b.blockNumber = number;
    b.param1 = p1;
    b.param2 = p2;
    return b;
}

// Selects `index` when the list has it, else nothing.
void SelectIfThere(ui::ComboBox combo, int index) {
    // An index outside the list clears the selection, so a count that the list does not offer is
    // shown as no choice.
    combo.SetCurSel(index >= 0 && index < combo.GetCount() ? index : -1);
}

// The temperature counts of the rebuilt list: the fewest and the most of
// the short list.
constexpr int kFewestTemperatures = 2, kShortListTemperatures = 3;

// The first of the options' rows the record can hold.
TempCompRows UsableRows(const TempCompRows& rows) {
    // Rows beyond kMostRows are dropped here, which keeps every later row index within the page's
    // fixed-size arrays.
    const std::size_t n = std::min(rows.size(), static_cast<std::size_t>(CTempCompDlg::kMostRows));
    return TempCompRows(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

const TempCompRows& StandardTempCompRows() {
    // Built once and returned by reference; the static keeps the reference valid for the rest of
    // the program.
    static const TempCompRows rows{
        {19067, 19012, {19013, 19014, 19015}, 19001}, {19068, 19016, {19017, 19050, 19051}, 19002},
        {19069, 19052, {19055, 19056, 19057}, 19003}, {19070, 19058, {19059, 19060, 19061}, 19039},
        {19071, 19062, {19063, 19064, 19065}, 19040},
    };
    return rows;
}

const TempCompRows& SixTempCompRows() {
    static const TempCompRows rows = [] {
        // Works on a copy, so the five standard rows stay as they are for the pages that use them.
        TempCompRows six = StandardTempCompRows();
        six.push_back({19007, 19066, {19072, 19073, 19084}, 19076});
        return six;
    }();
    return rows;
}

// Fallback for the info line after a read-back, used when the options supply no readBackText of
// their own.
std::string TempCompReadBackText(int temperatures, int pressures) {
    return "经过" + std::to_string(temperatures) + "点温度, " + std::to_string(pressures) + "点压力补偿校准!";
}

std::string TempCompDoneText(int temperatures, int pressures) {
    return "已经过" + std::to_string(temperatures) + "点温度, " + std::to_string(pressures) + "点压力校准!";
}

// The base is constructed before rows_, which is what lets the initializer ask Options() for the
// rows.
CTempCompDlg::CTempCompDlg(const plugin::PageEntry& entry) : MenuPage(entry), rows_(UsableRows(Options().rows)) {
    SetReadSequence(ShowRead({1, 0, 13}));
}

// The commands come first in the order given, then the option's blocks; the constructor passes 1,
// 0 and 13.
plugin::ReadSequence CTempCompDlg::ShowRead(std::initializer_list<int> commands) const {
    plugin::ReadSequence read;
    for (int command : commands) read.steps.push_back(plugin::Reads(command));
    for (std::uint8_t block : Options().showBlocks) read.steps.push_back(plugin::ReadsBlock(block));
    return read;
}

// Lists every edit field of the table: the calibration pressures first, then for each row its
// temperature, sensor output and pressures. Five rows of three pressures give 3 + 5 × 5 = 28 ids.
// Acquire buttons are not in the list and need separate handling.
std::vector<int> CTempCompDlg::TableFields() const {
    std::vector<int> ids(kCalPressure.begin(), kCalPressure.end());
    for (const TempCompRow& row : rows_) {
        ids.push_back(row.calTemp);
        ids.push_back(row.sensorOut);
        ids.insert(ids.end(), row.pressure.begin(), row.pressure.end());
    }
    return ids;
}

void CTempCompDlg::InitPage() {
    // Index i holds warning i + 1. The page uses [0] for an incomplete table, [1] for values that
    // neither rise nor fall throughout, [2] as the question before a download and [3] for a
    // missing calibration pressure.
    for (int i = 0; i < 4; ++i)
        trimWarnings_[i] = texts::GetLangText(kWarnSection, "IDW_TRIMWARNING" + std::to_string(i + 1));
    std::size_t e = 0;
    // Each field takes the next slot of numberEdits_, so that array must have room for everything
    // TableFields lists.
    for (int id : TableFields()) numberEdits_[e++].SubclassDlgItem(id, *this);

    OnNotify(kTempCount, ui::Notify::SelChange, [this] { OnTempCountChange(); });
    OnNotify(kPressureCount, ui::Notify::SelChange, [this] { OnPressureCountChange(); });
    // The row is captured by value because the handler runs long after the loop variable is gone.
    for (int r = 0; r < RowCount(); ++r) OnClick(TableRow(r).acquire, [this, r] { OnAcquireTemp(r); });
    OnClick(kReadSettingsButton, [this] { OnReadSettings(); });
    OnClick(kReadBackButton, [this] { ReadTempCompensation(); });
    OnClick(kClearButton, [this] { OnClear(); });
    OnClick(kContinueButton, [this] { OnContinue(); });
    OnClick(kDownloadButton, [this] { DownloadTempCompensation(); });
    DisablePointFields();
}

void CTempCompDlg::Refresh() {
    ReadBusy();   // a failure has shown its box; the page is reset and shown all the same
    ResetPage();
}

// The list starts at two temperatures, so index 0 means 2 and index 3 means 5. No selection yields
// 1, which is no valid table size; callers that must tell the difference look at the selection
// itself.
int CTempCompDlg::TempCount() const {
    const int sel = GetCombo(kTempCount).GetCurSel();
    return sel < 0 ? 1 : sel + 2;
}

// Index 0 means one pressure; no selection yields 0.
int CTempCompDlg::PressureCount() const {
    const int sel = GetCombo(kPressureCount).GetCurSel();
    return sel < 0 ? 0 : sel + 1;
}

void CTempCompDlg::DisablePointFields() {
    for (int id : TableFields()) Item(id).Enable(false);
    for (const TempCompRow& row : rows_) Item(row.acquire).Enable(false);
}

// Disables everything before enabling the part in use, so going from four rows to two leaves rows
// three and four disabled. The texts of disabled fields are kept.
void CTempCompDlg::ApplyCounts() {
    DisablePointFields();
    // Without a selection TempCount would report 1 and wrongly open the first row, hence the
    // separate test.
    const int rows = GetCombo(kTempCount).GetCurSel() < 0 ? 0 : TempCount();
    const int columns = PressureCount();
    for (int r = 0; r < rows && r < RowCount(); ++r) {
        const TempCompRow& row = TableRow(r);
        Item(row.acquire).Enable(true);
        Item(row.calTemp).Enable(true);
        Item(row.sensorOut).Enable(true);
        for (int c = 0; c < columns && c < kColumns; ++c) Item(row.pressure[c]).Enable(true);
    }
    // Without a temperature count nothing is enabled.
    if (rows == 0 && !Options().calPressuresWithoutRows) return;
    for (int c = 0; c < columns && c < kColumns; ++c) Item(kCalPressure[c]).Enable(true);
}

void CTempCompDlg::OnTempCountChange() {
    // ResetPage disables the pressure list; choosing a temperature count is what opens it.
    Item(kPressureCount).Enable(true);
    ApplyCounts();
}

void CTempCompDlg::OnPressureCountChange() {
    ApplyCounts();
    // Choosing a pressure count also moves the record counter on, which a change of the
    // temperature count does not do.
    AdvanceRecordCount();
}

// Brings the page to its empty state: no counts chosen, no texts, no open point fields, every
// row's acquisition back at its start. The loaders and the read-back call it before filling, so
// nothing of a former table can remain among the new values.
void CTempCompDlg::ResetPage() {
    GetCombo(kTempCount).SetCurSel(-1);
    GetCombo(kPressureCount).SetCurSel(-1);
    Item(kTempCount).Enable(true);
    Item(kPressureCount).Enable(false);
    SetItemText(kInfo, "");
    for (int id : TableFields()) SetItemText(id, "");
    DisablePointFields();
    acquireStep_.fill(-1);
    // Units that IsPvUnitSpecial singles out are labelled kPa instead of by their own name; a
    // download in such a unit is refused.
    const std::string unit = IsPvUnitSpecial(Record()) ? "kPa" : UnitText(Record().pvUnit);
    SetItemText(kPressureUnitLabel, unit);
    SetItemText(kColumnUnitLabel, unit);
    RebuildCountList();
    EnableWriteControls();
}

// Offers 2 up to the row count from the given software revision on, and 2 to 3 below it. Without
// that option the list is left as it is. The entries must start at 2 and rise by one, since
// TempCount computes the count as index + 2.
void CTempCompDlg::RebuildCountList() {
    const std::optional<int> revision = Options().fullCountListRevision;
    if (!revision) return;
    const int most = Record().softwareRevision >= *revision ? RowCount() : kShortListTemperatures;
    ui::ComboBox list = GetCombo(kTempCount);
    list.ResetContent();
    for (int t = kFewestTemperatures; t <= most; ++t) list.AddString(std::to_string(t));
}

void CTempCompDlg::OnClear() {
    // Empties the texts alone; the chosen counts and the enabled fields stay, unlike in ResetPage.
    for (int id : TableFields()) SetItemText(id, "");
}

void CTempCompDlg::Refuse(const std::string& text) {
    controls::ShowMessageBox(text, texts::Warnings().warnTitle, controls::kBoxNotice);
}

// Text that is no number reads as 0, so callers that must not mistake a missing entry for 0 have
// to test with ParseNumber first.
double CTempCompDlg::FieldNumber(int id) const { return plugin::ParseNumber(GetItemText(id)).value_or(0.0); }

// ---- Read-back ----

void CTempCompDlg::ShowSensorOutput(int row, float value, bool enable) {
    // The row may come from a count the instrument reported, so an index past the page's rows is
    // ignored.
    if (row < 0 || row >= RowCount()) return;
    const TempCompRow& ids = TableRow(row);
    const std::string text = hart::FormatFloat(value, 3);
    // The unrounded value is remembered together with its text, as the field shows fewer digits
    // than the instrument delivered. SensorOutputValue later asks memory_ for the value to send,
    // not the field.
    memory_.Remember(ids.sensorOut, value, text);
    SetItemText(ids.sensorOut, text);
    Item(ids.sensorOut).Enable(enable);
    Item(ids.calTemp).Enable(enable);
}

void CTempCompDlg::ShowCalTemperature(int row, float value) {
    if (row < 0 || row >= RowCount()) return;
    // A result that is infinite or not a number leaves the field empty, and an empty temperature
    // is one that the download accepts as not given.
    SetItemText(TableRow(row).calTemp, std::isfinite(value) ? hart::FormatFloat(value, 3) : std::string());
}

// Takes kPa and shows it in the instrument's unit when the conversion covers that unit; otherwise
// the kPa number itself is shown.
void CTempCompDlg::ShowReadPressure(int field, float kpa, bool enable) {
    const plugin::ValueConversion& c = Options().conversion;
    const int unit = Record().pvUnit;
    const float value = c.Converts(unit) ? static_cast<float>(c.ToShown(unit, kpa, {*Profile().units, Record()})) : kpa;
    // The notice comes once per read-back, not once per field: ReadTempCompensation clears the
    // flag before it starts.
    if (!c.Converts(unit) && Options().unconvertibleUnitText && !unitNoticeShown_) {
        unitNoticeShown_ = true;
        ui::MessageBox(GetWindow(), *Options().unconvertibleUnitText, "", ui::kMbOk);
    }
    const std::string text = popups::FormatReading(value);
    memory_.Remember(field, value, text);
    SetItemText(field, text);
    Item(field).Enable(enable);
}

// Takes its values from the block last read into the record, so it must directly follow the read
// of block 12. A count outside 1 to kColumns shows nothing.
void CTempCompDlg::ShowCalPressure(int count, bool enable) {
    if (count < 1 || count > kColumns) return;
    const CalBlock& b = Record().calBlock;
    const std::array<float, kColumns> values{b.value1, b.value2, b.value3};
    for (int c = count; c >= 1; --c) ShowReadPressure(kCalPressure[c - 1], values[c - 1], enable);
}

// Counterpart of ShowCalPressure for one row, with the same need to follow its block read
// directly. The acquire button is handled even when the count is out of range.
void CTempCompDlg::ShowRowPressures(int row, int count, bool enable) {
    if (row < 0 || row >= RowCount()) return;
    const CalBlock& b = Record().calBlock;
    const std::array<float, kColumns> values{b.value1, b.value2, b.value3};
    if (count >= 1 && count <= kColumns)
        for (int c = count; c >= 1; --c) ShowReadPressure(TableRow(row).pressure[c - 1], values[c - 1], enable);
    if (Options().readBackEnablesAcquire) Item(TableRow(row).acquire).Enable(enable);
}

// Reads state, counts, optional channel, sensor outputs and then pressures, in that order. A
// failure sets ok to false, which skips the later stages, and one message is shown at the end;
// values shown by then stay on the page. When the instrument is not marked compensated, the values
// are still shown but the fields stay disabled.
void CTempCompDlg::ReadTempCompensation() {
    // Without valid counts from a compensated instrument, the whole table of the page is read.
    int n = RowCount(), m = kColumns;
    bool compensated = false, enable = true, ok = true;
    std::string info;
    ResetPage();
    unitNoticeShown_ = false;
    auto read = [this](std::uint8_t block, int index) {
        const bool done = plugin::ReadBlock(block, static_cast<std::uint8_t>(index)) == 1;
        // Repaints after each block, because the reads run one after another inside a single click
        // and the window would otherwise not show the progress.
        GetWindow().UpdateNow();
        return done;
    };
    if (read(kStateBlock, 0)) {
        compensated = (Record().calBlock.param1 & kCompensated) != 0;
        if (!compensated) {
            info = kNotCompensatedText;
            enable = false;
            if (Options().uncompensatedRows) n = std::clamp(*Options().uncompensatedRows, 0, RowCount());
        }
    } else {
        ok = false;
    }
    if (ok) {
        // The counts are read in either case but used solely when the state block says
        // compensated; otherwise n and m keep their defaults.
        if (read(kCountBlock, 0)) {
            if (compensated) {
                n = Record().calBlock.param1;
                m = Record().calBlock.param2;
                if (Options().countsWithinTable && !CountsWithinTable(n, m)) {
                    // No row is read by counts the table cannot hold.
                    hart::StartProgress(0);
                    return Refuse(kReadFailedText);
                }
                info = Options().readBackText ? Options().readBackText(n, m) : TempCompReadBackText(n, m);
                if (n >= 2 && m >= 1) {
                    // Turns counts into list indexes, the reverse of TempCount and PressureCount:
                    // 3 temperatures and 2 pressures select index 1 in both lists.
                    SelectIfThere(GetCombo(kTempCount), n - 2);
                    SelectIfThere(GetCombo(kPressureCount), m - 1);
                }
                Item(kPressureCount).Enable(true);
            }
            SetItemText(kInfo, info);
        } else {
            ok = false;
        }
    }
    const bool channel = Options().readChannelTemperatures;
    // One step for each sensor block and each row block, plus one for block 12: three rows make 2
    // × 3 + 1 = 7. The channel read adds one if the options count it.
    hart::StartProgress(2 * n + (channel && Options().channelInReadProgress ? 2 : 1));
    // The temperature channel: temperature = slope × sensor output + offset.
    float slope = 0, offset = 0;
    if (ok && channel) {
        if (read(kChannelBlock, 0)) {
            // Copied out at once, because the sensor reads below replace the block in the record.
            slope = Record().calBlock.value1;
            offset = Record().calBlock.value2;
        } else {
            ok = false;
        }
    }
    if (ok) {
        // A count beyond 255 rows cannot come from one byte; rows past the
        // page's own are read and not shown.
        for (int i = 0; i < n; ++i) {
            if (!read(kSensorBlock, i)) {
                ok = false;
                // The remaining rows are still tried after a failure, but the pressures are then
                // skipped.
                continue;
            }
            const float output = Record().calBlock.value1;
            ShowSensorOutput(i, output, enable);
            if (channel)
                ShowCalTemperature(i, static_cast<float>(static_cast<double>(output) * slope + offset));
        }
    }
    if (ok) {
        if (read(kCalPressureBlock, 0)) {
            ShowCalPressure(m, enable);
            for (int i = 0; i < n; ++i) {
                // A failed row leaves its own fields empty while the following rows are still read
                // and shown.
                if (read(kRowBlock, i)) ShowRowPressures(i, m, enable);
                else ok = false;
            }
        } else {
            ok = false;
        }
    }
    if (ok && !compensated) DisablePointFields();
    if (!ok) Refuse(kReadFailedText);
}

// ---- Acquisition ----

bool CTempCompDlg::CalPressureMissing() const {
    // Tests the columns in use for empty text; whether the text is a number is checked at
    // download.
    const int p = PressureCount();
    for (int c = 0; c < p && c < kColumns; ++c)
        if (GetItemText(kCalPressure[c]).empty()) return true;
    return false;
}

bool CTempCompDlg::CalTemperatureMissing() const {
    // With no temperature count chosen there is no row in use, so nothing counts as missing.
    if (GetCombo(kTempCount).GetCurSel() < 0) return false;
    const int t = TempCount();
    for (int r = 0; r < t && r < RowCount(); ++r)
        if (GetItemText(TableRow(r).calTemp).empty()) return true;
    return false;
}

// Blocks until the capture dialog closes; an empty result means it was not accepted.
std::optional<double> CTempCompDlg::CapturePressure() {
    popups::CValueCaptureDlg capture(Resources(), Options().capture, *Profile().units);
    capture.command = kCaptureCommand;
    capture.mode = kPressureMode;
    capture.DoModal(GetWindow());
    if (!capture.accepted) return std::nullopt;
    return capture.capturedValue;
}

// Each click acquires one pressure of the row, and the first click of a round also reads the
// sensor output. acquireStep_ holds the next column, or -1 when a round is to begin. With three
// pressures the clicks fill columns 0, 1 and 2, the step going -1, 1, 2 and back to -1, so a
// fourth click starts over with a new sensor reading.
void CTempCompDlg::OnAcquireTemp(int row) {
    if (row < 0 || row >= RowCount()) return;
    if (CalPressureMissing()) return Refuse(trimWarnings_[3]);
    // Asked on the first row alone, yet it covers the temperatures of all rows in use.
    if (row == 0 && CalTemperatureMissing()) return Refuse(kCalTempMissingText);
    // A reference, so changes to step persist in the array until the next click.
    int& step = acquireStep_[row];
    std::string sensorText;
    if (step == -1) {
        step = 0;
        hart::RequestWriter request;
        request.Byte(kTemperatureSensorMode);
        // A reading that is no number is no reading.
        const bool read = hart::SendRequest(kCaptureCommand, request) == 1 && std::isfinite(Record().calMode.value);
        if (!read) {
            step = -1;
            ui::MessageBox(GetWindow(), kSensorReadFailedText, kSensorReadFailedCaption, ui::kMbOk | ui::kMbIconWarning);
            return;
        }
        sensorText = hart::FormatFloat(Record().calMode.value, 3);
    }
    const std::optional<double> captured = CapturePressure();
    if (!captured) {
        // When the first capture is cancelled the sensor reading is dropped with it, and the next
        // click reads the sensor again. Cancelling a later capture keeps the step, so the same
        // column is offered once more.
        if (step == 0) step = -1;
        return;
    }
    // Written after the capture is accepted, so that a cancelled round leaves the former sensor
    // output in place.
    if (step == 0) SetItemText(TableRow(row).sensorOut, sensorText);
    SetItemText(TableRow(row).pressure[static_cast<std::size_t>(step)], popups::FormatReading(*captured));
    // The list index equals the last column in use: index 2 stands for three pressures in columns
    // 0 to 2.
    if (step >= GetCombo(kPressureCount).GetCurSel()) step = -1;
    else ++step;
    // Saved after every accepted capture, so work broken off midway can be taken up from the
    // record file.
    SaveTrimRecord();
}

// ---- The record file ----

TrimRecord CTempCompDlg::PageRecord() const {
    TrimRecord r;
    r.rows = RowCount();
    r.tag = plugin::RecordText(Record().tag);
    r.deviceId = plugin::Id24Text(Record().deviceId);
    r.tempCount = TempCount();
    r.pressureCount = PressureCount();
    r.unit = UnitText(Record().pvUnit);
    for (int c = 0; c < kColumns; ++c) r.calPressure[c] = GetItemText(kCalPressure[c]);
    for (int t = 0; t < RowCount(); ++t) {
        r.calTemp[t] = GetItemText(TableRow(t).calTemp);
        r.sensorOut[t] = GetItemText(TableRow(t).sensorOut);
        for (int c = 0; c < kColumns; ++c) r.rowPressure[t][c] = GetItemText(TableRow(t).pressure[c]);
    }
    return r;
}

// Does nothing on Ok, so callers can pass every status straight through.
void CTempCompDlg::ReportRecordFailure(ini::IniStatus status) {
    if (status == ini::IniStatus::Ok) return;
    // A counter that is no whole count: the file is named, nothing written.
    if (const std::string refusal = TrimRecordFile::InProgramFolder().CounterRefusal(); !refusal.empty())
        return Refuse(refusal);
    ui::MessageBox(GetWindow(), kRecordWriteFailedText, texts::Warnings().warnTitle, ui::kMbOk | ui::kMbIconWarning);
}

void CTempCompDlg::SaveTrimRecord() {
    ReportRecordFailure(TrimRecordFile::InProgramFolder().SaveTrimRecord(PageRecord()));
}

void CTempCompDlg::AdvanceRecordCount() { ReportRecordFailure(TrimRecordFile::InProgramFolder().AdvanceRecordCount()); }

// Takes over the settings of the latest record: counts, calibration pressures and temperatures.
// Sensor outputs and row pressures are left empty but enabled, ready to be acquired anew;
// LoadTrimRecord restores those as well.
void CTempCompDlg::LoadLatestSettings() {
    const TrimRecordFile file = TrimRecordFile::InProgramFolder();
    // Tested before ResetPage, so a refusal here leaves the current page untouched. A refusal of
    // the record itself, below, finds the page already emptied.
    if (const std::string refusal = file.CounterRefusal(); !refusal.empty()) return Refuse(refusal);
    ResetPage();
    const TrimRecord r = file.LoadTrimRecord(file.FindLatestRecord());
    if (const std::string refusal = RecordRefusal(r, TrimRecord::Use::Settings); !refusal.empty())
        return Refuse(refusal);
    const int t = r.tempCount, p = r.pressureCount;
    SelectIfThere(GetCombo(kTempCount), t - 2);
    SelectIfThere(GetCombo(kPressureCount), p - 1);
    if (p != 0) Item(kPressureCount).Enable(true);
    const bool pressures = p >= 1 && p <= kColumns;
    if (pressures)
        for (int c = p; c >= 1; --c) {
            SetItemText(kCalPressure[c - 1], r.calPressure[c - 1]);
            Item(kCalPressure[c - 1]).Enable(true);
        }
    // A temperature count outside the page ends the load here, with the calibration pressures
    // already filled in.
    if (t < 1 || t > RowCount()) return;
    for (int row = t; row >= 1; --row) {
        SetItemText(TableRow(row - 1).calTemp, r.calTemp[row - 1]);
        Item(TableRow(row - 1).calTemp).Enable(true);
    }
    for (int row = 0; row < t; ++row) {
        Item(TableRow(row).sensorOut).Enable(true);
        Item(TableRow(row).acquire).Enable(true);
        if (pressures)
            for (int c = 0; c < p; ++c) Item(TableRow(row).pressure[c]).Enable(true);
    }
}

void CTempCompDlg::OnReadSettings() {
    LoadLatestSettings();
    // A damaged counter was named by the load; it is not named twice.
    if (TrimRecordFile::InProgramFolder().CounterRefusal().empty()) AdvanceRecordCount();
}

// Two temperatures are the least, as one point gives no slope; one pressure is enough.
bool CTempCompDlg::CountsWithinTable(int t, int p) const { return t >= 2 && t <= RowCount() && p >= 1 && p <= kColumns; }

std::string CTempCompDlg::RecordRefusal(const TrimRecord& r, TrimRecord::Use use) const {
    // The counts first: a count that is no number reads as 0 and is refused
    // as one outside the table.
    if (r.found && Options().countsWithinTable && !CountsWithinTable(r.tempCount, r.pressureCount))
        return Options().badRecordText;
    return r.Refusal(use, RowCount());
}

// Restores a whole table, measured values included, so that the user can go on acquiring or
// download it. It resets the page first, so a refused record leaves the fields empty.
void CTempCompDlg::LoadTrimRecord(const std::string& section) {
    ResetPage();
    Item(kPressureCount).Enable(true);
    const TrimRecord r = TrimRecordFile::InProgramFolder().LoadTrimRecord(section);
    if (const std::string refusal = RecordRefusal(r, TrimRecord::Use::Table); !refusal.empty())
        return Refuse(refusal);
    const int t = r.tempCount, p = r.pressureCount;
    SelectIfThere(GetCombo(kTempCount), t - 2);
    SelectIfThere(GetCombo(kPressureCount), p - 1);
    const bool pressures = p >= 1 && p <= kColumns;
    auto fill = [this](int id, const std::string& text) {
        SetItemText(id, text);
        Item(id).Enable(true);
    };
    if (pressures)
        for (int c = p; c >= 1; --c) fill(kCalPressure[c - 1], r.calPressure[c - 1]);
    if (t < 1 || t > RowCount()) return;
    for (int row = t; row >= 1; --row) {
        const TempCompRow& ids = TableRow(row - 1);
        fill(ids.calTemp, r.calTemp[row - 1]);
        fill(ids.sensorOut, r.sensorOut[row - 1]);
        Item(ids.acquire).Enable(true);
        if (pressures)
            for (int c = p; c >= 1; --c) fill(ids.pressure[c - 1], r.rowPressure[row - 1][c - 1]);
    }
}

// Looks up the record by the id of the connected device, not by the latest number; a negative
// result means there is none. The number found, written as text, is the section name.
void CTempCompDlg::OnContinue() {
    const TrimRecordFile file = TrimRecordFile::InProgramFolder();
    if (const std::string refusal = file.CounterRefusal(); !refusal.empty()) return Refuse(refusal);
    const int number = file.FindDeviceRecord(plugin::Id24Text(Record().deviceId));
    if (number < 0) {
        ui::MessageBox(GetWindow(), kNoRecordText, "", ui::kMbOk);
        return;
    }
    LoadTrimRecord(std::to_string(number));
}

// ---- Download ----

bool CTempCompDlg::HasIncompleteTable(int t, int p) {
    // Without a chosen temperature count and a chosen pressure count there
    // is no table to download (block 1 would announce no pressure at all).
    if (GetCombo(kTempCount).GetCurSel() < 0 || t < 2 || t > RowCount()) return true;
    if (GetCombo(kPressureCount).GetCurSel() < 0 || p < 1 || p > kColumns) return true;
    // An entry that is no number counts as missing: it is never sent as 0.
    auto missing = [this](int id) { return !plugin::ParseNumber(GetItemText(id)); };
    // Noted instead of returned at once, so that the temperatures below are still examined and
    // hasCalTemperatures_ is set.
    bool incomplete = false;
    for (int r = 0; r < t; ++r) {
        if (missing(TableRow(r).sensorOut)) incomplete = true;
        for (int c = 0; c < p; ++c)
            if (missing(TableRow(r).pressure[c])) incomplete = true;
    }
    int filled = 0, empty = 0;
    for (int r = 0; r < t; ++r) {
        if (GetItemText(TableRow(r).calTemp).empty()) ++empty;
        else if (!missing(TableRow(r).calTemp)) ++filled;
    }
    // Temperatures must be given for all rows or for none. For three rows, 3 filled or 3 empty
    // pass; 2 filled and 1 empty are refused. Text that is no number is counted in neither, so the
    // sum falls short of t and is refused too.
    if (filled + empty != t || (filled != 0 && empty != 0)) {
        hasCalTemperatures_ = 0;
        return true;
    }
    hasCalTemperatures_ = filled == t ? 1 : 0;
    return incomplete;
}

// Compares neighbouring rows as texts. Equal values written differently, such as 100 and 100.0,
// pass here but then fail both the rising and the falling test.
bool CTempCompDlg::HasRepeatedSensorOutput(int t) const {
    for (int r = 1; r < t && r < RowCount(); ++r)
        if (GetItemText(TableRow(r).sensorOut) == GetItemText(TableRow(r - 1).sensorOut)) return true;
    return false;
}

bool CTempCompDlg::AreSensorOutputsRising(int t) const {
    for (int r = 1; r < t && r < RowCount(); ++r)
        if (!(FieldNumber(TableRow(r).sensorOut) > FieldNumber(TableRow(r - 1).sensorOut))) return false;
    return true;
}

bool CTempCompDlg::AreSensorOutputsFalling(int t) const {
    for (int r = 1; r < t && r < RowCount(); ++r)
        if (!(FieldNumber(TableRow(r).sensorOut) < FieldNumber(TableRow(r - 1).sensorOut))) return false;
    return true;
}

namespace {

// Every neighbouring pair of the pressures in use, as (first, second) ids.
std::vector<std::pair<int, int>> PressurePairs(const TempCompRows& rows, int t, int p) {
    std::vector<std::pair<int, int>> pairs;
    // A single pressure has no neighbour. With no pairs, the rising test passes and the table is
    // sent as rising.
    if (p < 2 || p > CTempCompDlg::kColumns) return pairs;
    for (int c = 1; c < p; ++c) pairs.emplace_back(CTempCompDlg::kCalPressure[c - 1], CTempCompDlg::kCalPressure[c]);
    if (t >= 2 && t <= static_cast<int>(rows.size()))
        for (int r = 0; r < t; ++r)
            for (int c = 1; c < p; ++c) {
                const auto& row = rows[static_cast<std::size_t>(r)].pressure;
                pairs.emplace_back(row[c - 1], row[c]);
            }
    return pairs;
}

}  // namespace

// One direction has to hold for the calibration pressures and all rows in use together, because
// one bit in block 0 describes them all.
bool CTempCompDlg::ArePressuresRising(int t, int p) const {
    for (const auto& [first, second] : PressurePairs(rows_, t, p))
        if (!(FieldNumber(second) > FieldNumber(first))) return false;
    return true;
}

bool CTempCompDlg::ArePressuresFalling(int t, int p) const {
    for (const auto& [first, second] : PressurePairs(rows_, t, p))
        if (!(FieldNumber(second) < FieldNumber(first))) return false;
    return true;
}

// Compares the first and last rows, the two from which WriteTemperatureChannel forms its slope,
// and in the same single precision.
bool CTempCompDlg::ChannelTemperaturesEqual(int t) const {
    if (t < 2 || t > RowCount()) return false;
    return static_cast<float>(FieldNumber(TableRow(0).calTemp)) ==
           static_cast<float>(FieldNumber(TableRow(t - 1).calTemp));
}

bool CTempCompDlg::CheckSensorOutputs() const {
    // Goes over every row of the page, so a too large value left in an unused row also stops the
    // download.
    for (const TempCompRow& row : rows_)
        if (FieldNumber(row.sensorOut) > kLargestSensorOutput) return false;
    return true;
}

// Passes the current texts to memory_, from which SensorOutputValue and the two kPa getters take
// their values. It has to run before them, or typed changes would not be considered.
void CTempCompDlg::SavePointTexts() {
    for (int id : kCalPressure) memory_.Take(id, GetItemText(id));
    for (const TempCompRow& row : rows_) {
        memory_.Take(row.sensorOut, GetItemText(row.sensorOut));
        for (int id : row.pressure) memory_.Take(id, GetItemText(id));
    }
}

std::optional<float> CTempCompDlg::SensorOutputValue(int row) const {
    return memory_.Value(TableRow(row).sensorOut);
}

// Converts a shown value to the kPa that is sent. An empty result means a needed value is missing
// or does not convert to a finite number, and the download is refused for it; outside the pressure
// count the same cases become 0.
std::optional<float> CTempCompDlg::ValueKpa(std::optional<float> value, bool inUse) const {
    // A column beyond the pressure count is not part of the table: its slot
    // carries the field's number when it holds one, else 0.
    if (!value) return inUse ? std::nullopt : std::optional<float>(0.0f);
    const plugin::ValueConversion& c = Options().conversion;
    const int unit = Record().pvUnit;
    const float kpa = c.Converts(unit) ? static_cast<float>(c.ToStored(unit, *value, {*Profile().units, Record()}))
                                       : *value;
    if (!std::isfinite(kpa)) return inUse ? std::nullopt : std::optional<float>(0.0f);
    return kpa;
}

std::optional<float> CTempCompDlg::CalPressureKpa(int column) const {
    if (column < 0 || column >= kColumns) return std::nullopt;
    return ValueKpa(memory_.Value(kCalPressure[static_cast<std::size_t>(column)]), column < PressureCount());
}

std::optional<float> CTempCompDlg::RowPressureKpa(int column, int row) const {
    if (column < 0 || column >= kColumns || row < 0 || row >= RowCount()) return std::nullopt;
    return ValueKpa(memory_.Value(TableRow(row).pressure[static_cast<std::size_t>(column)]),
                    column < PressureCount());
}

// Writes the table between two updates of block 0. The compensated bit and the directions are set
// after all data blocks were accepted, so a transfer broken off earlier never reaches that step.
// The first failure ends the sequence.
bool CTempCompDlg::DownloadSequence(int t, int p, const std::vector<CalBlock>& data, bool pressuresFall,
                                    bool sensorsFall) {
    if (plugin::ReadBlock(kStateBlock) != 1) return false;
    const CalBlock read = Record().calBlock;
    if (plugin::WriteBlock(Block(kStateBlock, read.param1 & Options().firstMask, read.param2)) != 1) return false;
    if (plugin::WriteBlock(Block(kCountBlock, static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(p))) != 1)
        return false;
    // For t temperatures these are t sensor blocks, one block 12 and t row blocks, so 7 for t = 3.
    for (const CalBlock& b : data)
        if (plugin::WriteBlock(b) != 1) return false;
    // Block 0 is read again so that the second update builds on its present state, not on the copy
    // from before the data.
    if (plugin::ReadBlock(kStateBlock) != 1) return false;
    const CalBlock now = Record().calBlock;
    std::uint8_t p2 = now.param2;
    // Each direction bit is set or cleared explicitly, as an earlier table may have left it set: a
    // param2 of 0x0C becomes 0x04 when the sensor outputs fall and the pressures rise.
    p2 = pressuresFall ? (p2 | kPressuresFall) : (p2 & ~kPressuresFall);
    p2 = sensorsFall ? (p2 | kSensorsFall) : (p2 & ~kSensorsFall);
    if (plugin::WriteBlock(Block(kStateBlock, now.param1 | kCompensated, p2)) != 1) return false;
    return plugin::WriteBlock(Block(kEndCompensation)) == 1;
}

// False means the download is to end, the user having been told by the box. A failed read is
// reported through failed instead and can still return true, so the caller has to look at both.
bool CTempCompDlg::SensorConnected(bool& failed) {
    const TempCompDownloadForm& form = Options().download;
    if (form.sensorBlock == 0) return true;
    if (plugin::ReadBlock(form.sensorBlock) != 1) failed = true;
    // A failed read leaves the record as the last read that succeeded.
    if (form.noSensor == nullptr || !form.noSensor(Record())) return true;
    ui::MessageBox(GetWindow(), form.noSensorText, form.noSensorCaption, ui::kMbOk | ui::kMbIconError);
    return false;
}

// Lays a straight line through the first and last rows and writes its slope and offset to block 8;
// rows between them play no part. From -20 at output 1000 to 60 at 5000 the gain is 80 / 4000 =
// 0.02 and the offset -20 - 0.02 × 1000 = -40. Returns 1 when every transaction succeeded, else 0.
int CTempCompDlg::WriteTemperatureChannel(int t) {
    if (t < 2 || t > RowCount()) return 0;
    const float t1 = static_cast<float>(FieldNumber(TableRow(0).calTemp));
    const float s1 = static_cast<float>(FieldNumber(TableRow(0).sensorOut));
    const float tn = static_cast<float>(FieldNumber(TableRow(t - 1).calTemp));
    const float sn = static_cast<float>(FieldNumber(TableRow(t - 1).sensorOut));
    const float gain = (tn - t1) / (sn - s1);
    const float offset = t1 - gain * s1;
    // Outputs that differ as texts may meet in single precision: no gain
    // without a slope reaches the instrument.
    if (!std::isfinite(gain) || !std::isfinite(offset)) return 0;
    // Read after the table was written, so that adding the channel bit preserves the compensated
    // and direction bits just set.
    if (plugin::ReadBlock(kStateBlock) != 1) return 0;
    const CalBlock read = Record().calBlock;
    CalBlock channel = Block(kChannelBlock);
    channel.value1 = gain;
    channel.value2 = offset;
    if (plugin::WriteBlock(channel) != 1) return 0;
    if (plugin::WriteBlock(Block(kStateBlock, read.param1 | kChannelCorrected, read.param2)) != 1) return 0;
    for (std::uint8_t block : Options().download.channelClosing)
        if (plugin::WriteBlock(Block(block)) != 1) return 0;
    return 1;
}

// Runs in three stages: checks on the texts, building all blocks in memory, and after the user's
// consent the transfer. Each refusal before the question leaves both the instrument and the record
// file untouched. The order of the checks matters, as the comparisons read non-numbers as 0 and
// rely on the completeness test before them.
void CTempCompDlg::DownloadTempCompensation() {
    if (IsPvUnitSpecial(Record())) return Refuse(Options().specialUnitText);
    if (Options().unconvertibleUnitText && !Options().conversion.Converts(Record().pvUnit))
        return Refuse(*Options().unconvertibleUnitText);
    const int t = TempCount(), p = PressureCount();
    if (HasIncompleteTable(t, p)) return Refuse(trimWarnings_[0]);
    // Every calibration pressure in use holds a number: none is sent as 0.
    for (int c = 0; c < p && c < kColumns; ++c)
        if (!plugin::ParseNumber(GetItemText(kCalPressure[c]))) return Refuse(trimWarnings_[3]);
    if (HasRepeatedSensorOutput(t)) return Refuse(kRepeatedSensorText);
    bool sensorsFall = false;
    // Rising and falling exclude each other here, since a complete table has at least two rows.
    if (AreSensorOutputsRising(t)) sensorsFall = false;
    else if (AreSensorOutputsFalling(t)) sensorsFall = true;
    else return Refuse(trimWarnings_[1]);
    bool pressuresFall = false;
    if (ArePressuresRising(t, p)) pressuresFall = false;
    else if (ArePressuresFalling(t, p)) pressuresFall = true;
    else return Refuse(trimWarnings_[1]);
    if (!CheckSensorOutputs()) return Refuse(Options().sensorRangeText);
    // A channel from one temperature would write slope 0 and mark itself
    // calibrated (a read of a channel never calibrated shows every row at
    // 0.000): refused.
    if (hasCalTemperatures_ == 1 && ChannelTemperaturesEqual(t)) return Refuse(kEqualTemperaturesText);

    // The values to send, all known before anything is sent.
    SavePointTexts();
    std::vector<CalBlock> data;
    for (int i = 0; i < t; ++i) {
        const std::optional<float> sensor = SensorOutputValue(i);
        if (!sensor) return Refuse(trimWarnings_[0]);
        CalBlock b = Block(kSensorBlock, static_cast<std::uint8_t>(i));
        b.unit1 = kCelsius;
        b.value1 = *sensor;
        data.push_back(b);
    }
    // The three pressures of block 12 (row -1) or of a row's block 13.
    auto pressures = [&](CalBlock b, int row) -> std::optional<CalBlock> {
        std::array<float, kColumns> kpa{};
        // Block 12 and 13 have room for three pressures whatever the count: with two in use and
        // the third field empty, the third value goes out as 0.
        for (int c = 0; c < kColumns; ++c) {
            const std::optional<float> v = row < 0 ? CalPressureKpa(c) : RowPressureKpa(c, row);
            if (!v) return std::nullopt;
            kpa[c] = *v;
        }
        b.unit1 = b.unit2 = b.unit3 = kKpa;
        b.value1 = kpa[0];
        b.value2 = kpa[1];
        b.value3 = kpa[2];
        return b;
    };
    const std::optional<CalBlock> calibration = pressures(Block(kCalPressureBlock), -1);
    if (!calibration) return Refuse(trimWarnings_[0]);
    data.push_back(*calibration);
    for (int j = 0; j < t; ++j) {
        const std::optional<CalBlock> row = pressures(Block(kRowBlock, static_cast<std::uint8_t>(j)), j);
        if (!row) return Refuse(trimWarnings_[0]);
        data.push_back(*row);
    }

    // The last point at which the user can stop with nothing saved or sent.
    if (!controls::AskGoOn(trimWarnings_[2], texts::Warnings().warnTitle)) return;
    // One report when the record file cannot be written; the download goes on.
    TrimRecordFile file = TrimRecordFile::InProgramFolder();
    const ini::IniStatus advanced = file.AdvanceRecordCount();
    const ini::IniStatus saved = file.SaveTrimRecord(PageRecord());
    // When both steps fail, the failure of the counter is the one reported.
    ReportRecordFailure(advanced != ini::IniStatus::Ok ? advanced : saved);
    const TempCompDownloadForm& form = Options().download;
    // 2 × t stands for the sensor and row blocks, form.steps for the fixed part, and the channel's
    // steps are added if temperatures were given.
    hart::StartProgress(2 * t + form.steps + (hasCalTemperatures_ == 1 ? kChannelSteps : 0));
    bool failed = false;
    if (!SensorConnected(failed)) return;
    // After a failed sensor check the table is not sent at all, but the pause and the failure
    // message below still follow.
    failed = failed || !DownloadSequence(t, p, data, pressuresFall, sensorsFall);
    // The instrument takes its time over the table, whether it all came or not.
    if (form.pauseAfterTable.count() > 0) plugin::PageWait(form.pauseAfterTable);
    // The closing block is written solely when the table went through; a failure of either ends in
    // the same message.
    if (failed || plugin::WriteBlock(Block(kEndSequence)) != 1) return Refuse(kFailedText);
    // The table is already complete at this point, so a failed channel gets its own message and
    // the done text is still shown.
    if (hasCalTemperatures_ == 1 && WriteTemperatureChannel(t) == 0)
        ui::MessageBox(GetWindow(), kChannelFailedText, "", ui::kMbOk);
    SetItemText(kInfo, Options().doneText(t, p));
}

}  // namespace tvx::pages
