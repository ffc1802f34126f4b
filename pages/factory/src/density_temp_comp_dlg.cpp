/*
 * Runs the page that reads, edits, downloads and files an instrument's density table over
 * temperature. OnRead asks for the state, the count and then the points one by one, and ShowPoint
 * turns each stored value into field text while memory_ keeps the value behind it. OnDownload
 * checks the fields and has DownloadTable send them in a fixed order, with untouched fields going
 * back as the values read. The count combo decides how many rows are open and used; without a
 * selection, download, spread and save do nothing. The medium sets the factors between shown and
 * stored densities, so it must be known before values are converted.
 */
#include "tvx/pages/density_temp_comp_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "controls/message_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/families/target_record.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/cal_point_file.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace tvx::pages {

namespace {

constexpr int kDensityFewestPoints = 2;
constexpr double kDensityLiquidShown = 0.001;    // g/cm3 per kg/m3
constexpr double kDensityLiquidStored = 1000.0;  // kg/m3 per g/cm3
constexpr const char* kDensityStartUpper = "70";
constexpr const char* kDensityStartLower = "-20";
constexpr std::uint8_t kDensityTemperatureUnit = 1, kDensityValueUnit = 2, kDensityThirdUnit = 3;

// A value that is not finite becomes an empty field, which HasEmptyPoint then holds back from a
// download if the column is required.
std::string DensityFixed3(double v) { return std::isfinite(v) ? hart::FormatFloat(v, 3) : std::string(); }

}  // namespace

// A medium that is neither gas nor liquid gets the factor 1.0 and no unit, so its figures appear
// as stored without claiming a scale.
DensityMedium TargetDensityMedium(const hart::DeviceRecord& record) {
    switch (record.targetData.medium) {
        case hart::kTargetMediumGas: return {"气体", "kg/m3", 1.0, 1.0};
        case hart::kTargetMediumLiquid: return {"液体", "g/cm3", kDensityLiquidShown, kDensityLiquidStored};
        default: return {"未知", "", 1.0, 1.0};
    }
}

CDensityTempCompDlg::CDensityTempCompDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

const DensityCompOptions& CDensityTempCompDlg::Options() const {
    return Entry().options.Get<DensityCompOptions>();
}

DensityMedium CDensityTempCompDlg::Medium() const {
    // After a silent failed show read the medium is not known: no medium
    // held from before is shown, and nothing is converted by a guess.
    if (mediumUnknown_) return {"未知", "", 1.0, 1.0};
    return Options().medium ? Options().medium(Record()) : TargetDensityMedium(Record());
}

int CDensityTempCompDlg::Columns() const { return Options().columns == 3 ? 3 : 2; }

// Three counts work together: Columns is what the form has, ColumnsInUse what is shown and opened
// for this instrument, and ColumnsRequired what must be filled before a download. The last two may
// depend on the record and are clamped so that a page option can't reach past the form.
int CDensityTempCompDlg::ColumnsInUse() const {
    return Options().columnsInUse ? std::clamp(Options().columnsInUse(Record()), 0, Columns()) : Columns();
}

int CDensityTempCompDlg::ColumnsRequired() const {
    return Options().columnsRequired ? std::clamp(Options().columnsRequired(Record()), 0, Columns()) : Columns();
}

// The reference points into the shared record unless an option supplies another place, so a caller
// that writes through it must hold the transport's lock, as OnRead does.
std::uint8_t& CDensityTempCompDlg::HeldCount() {
    return Options().heldCount ? Options().heldCount(Record()) : Record().calMedium.compPointCount;
}

std::array<int, CDensityTempCompDlg::kRows> CDensityTempCompDlg::ColumnFields(int column) const {
    if (column == 0) return kTemperatures;
    if (column == 1) return kDensities;
    return Options().thirdColumnFields;
}

void CDensityTempCompDlg::InitPage() {
    const std::string section = "IDD_TRIMWARN";
    // The texts are used by position: 0 for an empty point, 1 for temperatures out of order, 2 for
    // the question before a download. Index 0 comes from "IDW_TRIMWARNING1".
    for (std::size_t i = 0; i < trimWarnings_.size(); ++i)
        trimWarnings_[i] = texts::GetLangText(section, "IDW_TRIMWARNING" + std::to_string(i + 1));
    SetItemText(kTemperatureUnit, "℃");
    OnClick(kRead, [this] { OnRead(); });
    OnClick(kDownload, [this] { OnDownload(); });
    OnNotify(kCount, ui::Notify::SelChange, [this] { OnPointCountChanged(); });
    OnClick(kLoadFile, [this] { OnLoadFile(); });
    OnClick(kSaveFile, [this] { OnSaveFile(); });
    OnClick(kSpread, [this] { OnSpreadTemperatures(); });
}

void CDensityTempCompDlg::Refresh() {
    // Where its entry shows it, the page starts afresh after the show's read;
    // a failed read has shown its box (where the form shows one) and the
    // page goes on with the record as it stands.
    if (!Options().showCommands.empty()) ReadBusy();
    if (Options().resetOnShow) ResetPage();
}

int CDensityTempCompDlg::ReadDevice() {
    const std::vector<int>& commands = Options().showCommands;
    if (commands.empty()) return 1;
    if (Options().showFailureBox) return RunReadSequence(commands);
    hart::StartProgress(static_cast<int>(commands.size()));
    hart::SetRequestLength(0);
    // The first failing command ends the sequence, and Medium then answers unknown until a later
    // silent read succeeds in full. This flag is what keeps densities from being converted with
    // the factors of a medium held from before.
    mediumUnknown_ = !std::all_of(commands.begin(), commands.end(),
                                  [](int command) { return hart::RunHartCommand(command) == 1; });
    return mediumUnknown_ ? 0 : 1;
}

// ---- The fields ----

void CDensityTempCompDlg::ClearPointFields() {
    for (int c = 0; c < Columns(); ++c)
        for (int id : ColumnFields(c))
            if (id != 0) SetItemText(id, "");
}

void CDensityTempCompDlg::DisablePointFields() {
    for (int row = 0; row < kRows; ++row) EnableRow(row, false);
}

// The columns in use can change with the record, so closing a row must also reach a column that
// was opened earlier and is no longer in use. The row's button, where there is one, follows its
// fields.
void CDensityTempCompDlg::EnableRow(int index, bool enable) {
    if (index < 0 || index >= kRows) return;
    const auto i = static_cast<std::size_t>(index);
    // Disabling takes every column, enabling those in use.
    const int columns = enable ? ColumnsInUse() : Columns();
    for (int c = 0; c < columns; ++c)
        if (const int id = ColumnFields(c)[i]; id != 0) Item(id).Enable(enable);
    if (const int button = Options().rowButtons[i]; button != 0) Item(button).Enable(enable);
}

// The combo starts at two points, so selection 3 means 5 points; no selection gives 0, which the
// callers take as nothing to do.
int CDensityTempCompDlg::PointCount() {
    const int selected = GetCombo(kCount).GetCurSel();
    return selected < 0 ? 0 : selected + kDensityFewestPoints;
}

// Without a selected count the page option may still open some rows for typing, but PointCount
// stays 0 and those rows can't be downloaded.
int CDensityTempCompDlg::OpenRowCount() {
    const int count = PointCount();
    return count > 0 ? count : std::clamp(Options().rowsWithoutCount, 0, kRows);
}

std::optional<double> CDensityTempCompDlg::FieldNumber(int id) { return plugin::ParseNumber(GetItemText(id)); }

void CDensityTempCompDlg::Warn(const std::string& text) {
    controls::ShowMessageBox(text, texts::Warnings().warnTitle, controls::kBoxNotice);
}

void CDensityTempCompDlg::ResetPage() {
    memory_.Forget();
    ClearPointFields();
    DisablePointFields();
    const DensityMedium medium = Medium();
    if (medium.name) SetItemText(kMedium, *medium.name);
    SetItemText(kUnitLabel, medium.unit);
    // Clearing the selection makes PointCount 0, so nothing can be sent or saved until a count is
    // chosen, read or loaded.
    GetCombo(kCount).SetCurSel(-1);
    SetItemText(kUpper, kDensityStartUpper);
    SetItemText(kLower, kDensityStartLower);
    SetItemText(kState, "");
    SetItemText(kPointCount, "");
    EnableWriteControls();
}

// Shows what the record's table holds for this row, so the row must have been read just before. A
// stored 850.1234 kg/m3 appears as "0.850"; sending that text would give 850, which is why the
// held value is remembered beside it. Columns not in use stay blank.
void CDensityTempCompDlg::ShowPoint(bool enable, int index) {
    if (index < 0 || index >= kRows) return;
    const auto i = static_cast<std::size_t>(index);
    const hart::CompTable& table = Record().compTable;
    const double shown = Medium().shownPerStored;
    const int columns = ColumnsInUse();
    if (columns == 0) return;
    const plugin::ConversionKey key = ValueKey();
    // Each value shown is remembered as held, so that one left untouched
    // goes back as read, not as its three decimals.
    const auto show = [&](int id, float held, double factor) {
        const std::string text = DensityFixed3(held * factor);
        SetItemText(id, text);
        memory_.Remember(id, held, text, key);
    };
    if (columns > 0) show(kTemperatures[i], table.temperature[i], 1.0);
    if (columns > 1) show(kDensities[i], table.density[i], shown);
    if (columns > 2 && Options().thirdColumnFields[i] != 0) show(Options().thirdColumnFields[i], table.third[i], shown);
    if (enable) EnableRow(index, true);
}

bool CDensityTempCompDlg::HasEmptyPoint(int count) {
    const int needed = ColumnsRequired();
    for (int row = 0; row < count && row < kRows; ++row)
        for (int c = 0; c < Columns(); ++c) {
            const int id = ColumnFields(c)[static_cast<std::size_t>(row)];
            if (id == 0) continue;
            // A column the row need not hold may stay empty (it goes out as
            // 0.0), but a text that is no number is refused as empty, never
            // sent as 0; so is a density that the conversion takes past a float.
            if (c >= needed && GetItemText(id).empty()) continue;
            const std::optional<double> v = FieldNumber(id);
            // The check is made after conversion: a typed 1e36 g/cm3 is a fine number, but times
            // 1000 it is 1e39, past the range of a float.
            if (!v || (c > 0 && !std::isfinite(static_cast<float>(*v * Medium().storedPerShown)))) return true;
        }
    return false;
}

bool CDensityTempCompDlg::HasNegativeDensity(int count) {
    if (!Options().unsignedDensities) return false;
    for (int row = 0; row < count && row < kRows; ++row)
        for (int c = 1; c < Columns(); ++c) {
            const int id = ColumnFields(c)[static_cast<std::size_t>(row)];
            if (id == 0) continue;
            const std::optional<double> v = FieldNumber(id);
            // Testing the sign bit also catches a minus zero, which a comparison with 0 would let
            // through.
            if (v && std::signbit(*v)) return true;
        }
    return false;
}

// The order must be strict: 20, 20 is neither ascending nor descending, so OnDownload refuses it.
// A field without a number also fails, in both directions.
bool CDensityTempCompDlg::TemperaturesAscending() {
    const int count = PointCount();
    for (int i = 1; i < count && i < kRows; ++i) {
        const auto prev = FieldNumber(kTemperatures[static_cast<std::size_t>(i - 1)]);
        const auto here = FieldNumber(kTemperatures[static_cast<std::size_t>(i)]);
        if (!prev || !here || !(*here > *prev)) return false;
    }
    return true;
}

bool CDensityTempCompDlg::TemperaturesDescending() {
    const int count = PointCount();
    for (int i = 1; i < count && i < kRows; ++i) {
        const auto prev = FieldNumber(kTemperatures[static_cast<std::size_t>(i - 1)]);
        const auto here = FieldNumber(kTemperatures[static_cast<std::size_t>(i)]);
        if (!prev || !here || !(*here < *prev)) return false;
    }
    return true;
}

// Ties a remembered value to the record and to both factors. ShowPoint stores it with the value
// and SentValue asks with it, so both must build it in this one way.
plugin::ConversionKey CDensityTempCompDlg::ValueKey() const {
    const DensityMedium m = Medium();
    return plugin::KeyOf(Record(), {m.shownPerStored, m.storedPerShown});
}

std::optional<float> CDensityTempCompDlg::SentValue(int id, double storedPerShown) {
    // The current text has to be handed over before Untouched is asked, since the user may have
    // edited the field since it was shown. A held value is already in stored units and skips the
    // factor; only typed text is multiplied, 0.85 becoming 850.
    memory_.Take(id, GetItemText(id));
    if (const std::optional<float> held = memory_.Untouched(id, ValueKey())) return held;
    const std::optional<double> typed = FieldNumber(id);
    return typed ? std::optional<float>(static_cast<float>(*typed * storedPerShown)) : std::nullopt;
}

std::optional<float> CDensityTempCompDlg::PointTemperature(int index) {
    if (index < 0 || index >= kRows) return std::nullopt;
    return SentValue(kTemperatures[static_cast<std::size_t>(index)], 1.0);
}

std::optional<float> CDensityTempCompDlg::PointDensity(int index) {
    if (index < 0 || index >= kRows) return std::nullopt;
    return SentValue(kDensities[static_cast<std::size_t>(index)], Medium().storedPerShown);
}

// A page without a third column, or a row without that field, gives nothing here, and
// DownloadTable then sends 0.0.
std::optional<float> CDensityTempCompDlg::PointLightDensity(int index) {
    if (index < 0 || index >= kRows || Columns() < 3) return std::nullopt;
    const int id = Options().thirdColumnFields[static_cast<std::size_t>(index)];
    if (id == 0) return std::nullopt;
    return SentValue(id, Medium().storedPerShown);
}

// ---- Read ----

void CDensityTempCompDlg::OnRead() {
    // Held values go first, so nothing from the last read can be sent in place of what this one
    // brings. A refusal further down therefore leaves the point fields empty.
    memory_.Forget();
    ClearPointFields();
    if (Options().disableBeforeRead) DisablePointFields();
    if (Options().readRefusal)
        if (const std::optional<plugin::PageBox> box = Options().readRefusal(Record()))
            return plugin::ShowPageBox(*box, Section(), GetWindow());
    // Without an answer of record 0 there is no compensation to go by.
    bool compensated = false;
    if (plugin::ReadBlock(kStateRecord)) {
        compensated = (Record().calBlock.param1 & kCompensatedFlag) != 0;
        // Cautious: record 4 is read only for a compensated instrument (an
        // uncompensated one shows ten rows whatever it holds); a failure
        // keeps the count held before.
        if (compensated) plugin::ReadBlock(kCountRecord);
    }
    // The held count goes back into the shared record under the transport's
    // lock, as an answer's decoding does.
    const int count = hart::PluginTransport().WithRecord([&](hart::DeviceRecord&) {
        std::uint8_t& held = HeldCount();
        // The count comes from the instrument and indexes rows of fixed arrays, so one above kRows
        // is cut to kRows. An uncompensated instrument gets all the rows, and the record then
        // holds that number too.
        if (held > kRows || !compensated) held = kRows;
        return static_cast<int>(held);
    });
    if (compensated) {
        SetItemText(kPointCount, std::to_string(count));
        SetItemText(kState, "是");
        // A count below two has no entry in the combo and leaves it unselected; 5 selects entry 3.
        GetCombo(kCount).SetCurSel(count >= kDensityFewestPoints ? count - kDensityFewestPoints : -1);
    } else {
        SetItemText(kPointCount, "");
        SetItemText(kState, "否");
        GetCombo(kCount).SetCurSel(-1);
    }
    hart::StartProgress(count);
    // A point that can't be read leaves its row empty and the loop goes on. Rows of an
    // uncompensated instrument are shown without being opened.
    for (int i = 0; i < count; ++i)
        if (plugin::ReadBlock(kPointRecord, static_cast<std::uint8_t>(i))) ShowPoint(compensated, i);
}

// ---- Download ----

bool CDensityTempCompDlg::DownloadTable(int count, bool falling) {
    // The order is fixed: masked state, count, points, state with the compensated flag, end,
    // close. The flag is set only after every point has been accepted. Any failure returns at once
    // and undoes nothing, so the instrument may keep part of the new table.
    if (!plugin::ReadBlock(kStateRecord)) return false;
    hart::CalBlock state = Record().calBlock;
    if (!plugin::WriteBlock(hart::CalBlock{kStateRecord, static_cast<std::uint8_t>(state.param1 & Options().firstMask),
                                           state.param2}))
        return false;
    if (!plugin::WriteBlock(hart::CalBlock{kCountRecord, static_cast<std::uint8_t>(count)})) return false;
    for (int i = 0; i < count; ++i) {
        hart::CalBlock point{kPointRecord, static_cast<std::uint8_t>(i)};
        point.unit1 = kDensityTemperatureUnit;
        // NaN stands for a missing number, since 0.0 would go out as a real temperature.
        point.value1 = PointTemperature(i).value_or(NAN);
        point.unit2 = kDensityValueUnit;
        point.value2 = PointDensity(i).value_or(NAN);
        point.unit3 = kDensityThirdUnit;
        // An empty third field the row need not hold goes out as 0.0 (a text
        // that is no number was refused before).
        point.value3 = PointLightDensity(i).value_or(0.0f);
        // A value that cannot be sent spoils the request: nothing goes out.
        if (!plugin::WriteBlock(point)) return false;
    }
    // The state is read afresh, so the flags are put onto what the instrument holds after the
    // points, not onto the copy taken at the start. The falling flag is set or cleared to match
    // this table, whatever the last one was.
    if (!plugin::ReadBlock(kStateRecord)) return false;
    state = Record().calBlock;
    const auto second = static_cast<std::uint8_t>(falling ? state.param2 | kFallingFlag : state.param2 & ~kFallingFlag);
    if (!plugin::WriteBlock(hart::CalBlock{kStateRecord, static_cast<std::uint8_t>(state.param1 | kCompensatedFlag), second}))
        return false;
    if (!plugin::WriteBlock(hart::CalBlock{kEndRecord})) return false;
    return plugin::WriteBlock(hart::CalBlock{kCloseRecord}) == 1;
}

void CDensityTempCompDlg::OnDownload() {
    const int count = PointCount();
    if (count == 0) return;
    // Empty fields must be ruled out before the order is tested, because a blank temperature fails
    // both directions and would bring the warning about order instead.
    if (HasEmptyPoint(count)) return Warn(trimWarnings_[0]);
    if (HasNegativeDensity(count)) return Warn(kNegativeDensityText);
    bool falling = false;
    if (TemperaturesAscending()) {
        falling = false;
    } else if (TemperaturesDescending()) {
        falling = true;
    } else {
        return Warn(trimWarnings_[1]);
    }
    if (!controls::AskGoOn(trimWarnings_[2], texts::Warnings().warnTitle)) return;
    // Seven requests surround the points: two reads of the state, two writes of it, the count, the
    // end and the close. Five points make 12 steps.
    hart::StartProgress(count + 7);
    if (!DownloadTable(count, falling)) {
        // After a failure the instrument may hold a mix of old and new points, so neither the old
        // state nor the old count is left on the page.
        SetItemText(kState, "");
        SetItemText(kPointCount, "");
        Warn(kFailedText);
        return;
    }
    SetItemText(kState, "是");
    SetItemText(kPointCount, std::to_string(count) + "点");
}

// ---- Count and spread ----

void CDensityTempCompDlg::OnPointCountChanged() {
    // Closing every row first means that going from 8 points to 5 closes rows 5 to 7; their texts
    // stay in the fields.
    DisablePointFields();
    const int count = OpenRowCount();
    for (int row = 0; row < count && row < kRows; ++row) EnableRow(row, true);
    Item(kRead).SetFocus();
}

void CDensityTempCompDlg::OnSpreadTemperatures() {
    const int count = PointCount();
    if (count == 0) return;
    const std::optional<double> upper = FieldNumber(kUpper);
    const std::optional<double> lower = FieldNumber(kLower);
    // A limit that is no number changes nothing.
    if (!upper || !lower) return Warn(kUnreasonableText);
    // The count is at least 2 here, so the divisor can't be 0. With -20, 70 and 4 points the step
    // is 30, giving -20, 10, 40, 70. An upper limit below the lower one gives a falling table,
    // which the download accepts.
    const double step = (*upper - *lower) / (count - 1);
    for (int i = 0; i < count; ++i) {
        // The last row of a full table takes the upper limit itself, free of rounding from the
        // multiplication.
        const double t = i == kRows - 1 ? *upper : *lower + i * step;
        SetItemText(kTemperatures[static_cast<std::size_t>(i)], DensityFixed3(t));
    }
}

// ---- The table file ----

void CDensityTempCompDlg::OnSaveFile() {
    const int count = PointCount();
    if (count == 0) return;
    const std::optional<std::string> path = ui::FileDialog(GetWindow(), CalPointFileDialog(true));
    if (!path || path->empty()) return;
    const CompTableFile file(Columns());
    std::vector<CompTableFile::Column> table(static_cast<std::size_t>(Columns()));
    // Texts are saved as shown, in the displayed unit and without a check, including the rows
    // beyond the count. A field the form lacks is saved empty.
    for (int c = 0; c < Columns(); ++c)
        for (int row = 0; row < kRows; ++row) {
            const int id = ColumnFields(c)[static_cast<std::size_t>(row)];
            table[static_cast<std::size_t>(c)][static_cast<std::size_t>(row)] = id != 0 ? GetItemText(id) : "";
        }
    // One box after the save, as the point files give it.
    if (file.Save(*path, count, table) != ini::IniStatus::Ok)
        ui::MessageBox(plugin::BoxOwner(), kFileFailedText, "", ui::kMbOk);
}

void CDensityTempCompDlg::OnLoadFile() {
    const std::optional<std::string> path = ui::FileDialog(GetWindow(), CalPointFileDialog(false));
    if (!path || path->empty()) return;
    const CompTableFile file(Columns());
    const CompTableFile::Contents contents = file.Load(*path);
    // A file that cannot be read leaves the page as it was.
    if (!contents.fileRefusal.empty()) return Warn(contents.fileRefusal);
    // From here on the old table is gone: a refused file leaves an emptied page with its rows
    // closed. The reset also forgets the held values, so loaded texts are converted as if typed.
    ResetPage();
    // A file that lacks a key of a column the instrument uses, or holds one
    // damaged, is refused by name before anything of it is shown.
    if (const std::string refusal = contents.Refusal(ColumnsInUse()); !refusal.empty()) return Warn(refusal);
    const int n = contents.count;
    // A used density the download would refuse typed is refused here by name.
    for (int row = 0; Options().unsignedDensities && n >= kDensityFewestPoints && n <= kRows && row < n; ++row)
        for (int c = 1; c < ColumnsInUse() && c < Columns(); ++c) {
            const std::optional<double> v =
                plugin::ParseNumber(contents.table[static_cast<std::size_t>(c)][static_cast<std::size_t>(row)]);
            if (v && std::signbit(*v)) return Warn(plugin::OutOfRangeText(contents.fileName, CompTableFile::Key(c, row)));
        }
    // A count outside the range fills nothing and leaves the combo unselected. Otherwise only the
    // rows within the count are filled, even if the file holds more.
    if (n >= kDensityFewestPoints && n <= kRows) {
        GetCombo(kCount).SetCurSel(n - kDensityFewestPoints);
        for (int row = n - 1; row >= 0; --row)
            for (int c = 0; c < Columns(); ++c)
                if (const int id = ColumnFields(c)[static_cast<std::size_t>(row)]; id != 0)
                    SetItemText(id, contents.table[static_cast<std::size_t>(c)][static_cast<std::size_t>(row)]);
    }
    // Opens the rows to match the selection just made, or the number set for a page without a
    // count when the file's count was out of range.
    OnPointCountChanged();
}

}  // namespace tvx::pages
