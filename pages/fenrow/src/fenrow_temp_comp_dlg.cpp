/*
 * Captures, reads back and downloads a table of temperature compensation points, with a row for
 * each temperature and a column for each calibration pressure. The two count lists decide which
 * fields are open. A capture puts live values into the next column of its row, OnReadTable fills
 * the table from the instrument, and DownloadTempCompensation checks the chosen part before it
 * sends anything. The page shows pressures in the PV unit while the table's requests carry kPa, so
 * reading and downloading both need a known unit. The controls hold the table's values, and
 * counters_ holds each row's next column.
 */
#include "tvx/pages/fenrow/fenrow_temp_comp_dlg.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "fenrow_boxes.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/units.h"
#include "tvx/pages/fenrow/fenrow_commands.h"

namespace tvx::pages::fenrow {

namespace {

// The lists start at these minimums, so a count is the list position plus its minimum: position 1
// in both lists means 3 temperatures and 2 pressures.
constexpr int kMinTemperatures = 2, kMinPressures = 1;
constexpr std::uint8_t kCompIndex = 10;   // 220 kind 6: the calibration pressures

void CompBox(const char* text, unsigned icon) { FenrowBox(text, "警告", icon); }
std::string CompFixed3(double value) { return FenrowFormat("%.03f", value); }

}  // namespace

CTempCompDlg::CTempCompDlg(const plugin::PageEntry& entry) : MenuPage(entry) { SetReadCommands({1, 0, 15}); }

void CTempCompDlg::InitPage() {
    OnNotify(kTemperatureCount, ui::Notify::SelChange, [this] { ApplyCounts(); });
    OnNotify(kPressureCount, ui::Notify::SelChange, [this] { ApplyCounts(); });
    // Rows are numbered from 1 here and in OnAcquire, while kTable starts at 0. The handler must
    // capture row by value, because it runs long after the loop has ended.
    for (int row = 1; row <= kRows; ++row)
        OnClick(kTable[static_cast<std::size_t>(row - 1)].capture, [this, row] { OnAcquire(row); });
    OnClick(kReadButton, [this] { OnReadTable(); });
    OnClick(kDownloadButton, [this] { DownloadTempCompensation(); });
}

void CTempCompDlg::EmptyTable() {
    for (const CompRow& r : kTable) {
        SetItemText(r.temperature, "");
        for (int cell : r.cells) SetItemText(cell, "");
    }
    for (int id : kCalPressures) SetItemText(id, "");
}

void CTempCompDlg::DisableTable() {
    for (const CompRow& r : kTable) {
        Item(r.temperature).Enable(false);
        for (int cell : r.cells) Item(cell).Enable(false);
        Item(r.capture).Enable(false);
    }
    for (int id : kCalPressures) Item(id).Enable(false);
}

void CTempCompDlg::FillControls() {
    // The counters number the cells through the whole table, three to a row, so rows 1, 2 and 3
    // start at 1, 4 and 7.
    for (int row = 1; row <= kRows; ++row) counters_[static_cast<std::size_t>(row - 1)] = 3 * (row - 1) + 1;
    // A PV unit the read did not bring names nothing.
    const std::string unit = hart::PluginTransport().Known(Record().pvUnit) ? UnitText(Record().pvUnit) : std::string();
    for (int id : kUnitLabels) SetItemText(id, unit);
    SetItemText(kInfo, "");
    EmptyTable();
    DisableTable();
    EnableWriteControls();
}

// Closing the whole table first means that a smaller count also shuts the fields a larger one had
// opened. With either list unselected everything stays closed. The texts are left alone, so values
// in closed fields are still there if the count grows again.
void CTempCompDlg::ApplyCounts() {
    DisableTable();
    const int t = GetCombo(kTemperatureCount).GetCurSel();
    const int p = GetCombo(kPressureCount).GetCurSel();
    if (t < 0 || p < 0) return;
    const int rows = t + kMinTemperatures, columns = p + kMinPressures;
    for (int i = 0; i < rows && i < kRows; ++i) {
        const CompRow& r = kTable[static_cast<std::size_t>(i)];
        Item(r.capture).Enable(true);
        Item(r.temperature).Enable(true);
        for (int j = 0; j < columns; ++j) Item(r.cells[static_cast<std::size_t>(j)]).Enable(true);
    }
    for (int j = 0; j < columns; ++j) Item(kCalPressures[static_cast<std::size_t>(j)]).Enable(true);
}

void CTempCompDlg::OnAcquire(int row) {
    if (row < 1 || row > kRows) return;
    const int p = GetCombo(kPressureCount).GetCurSel();
    const int columns = p < 0 ? kColumns : p + kMinPressures;
    // Just the last chosen column's calibration pressure is checked: with 2 pressures chosen it is
    // the second field. Without a selection the last column of the table is used.
    if (!FenrowNumber(GetItemText(kCalPressures[static_cast<std::size_t>(columns - 1)]))) {
        CompBox("   请先填写标定压力值！  ", ui::kMbIconWarning);
        return;
    }
    if (hart::SendRequest(kLiveValuesCommand, hart::RequestWriter{}) != 1) {
        CompBox("   命令发送失败！  ", 0);
        return;
    }
    int& counter = counters_[static_cast<std::size_t>(row - 1)];
    // The row's offset is taken off again: in row 2 the counters 4, 5 and 6 give columns 1, 2 and
    // 3.
    const int column = counter - 3 * (row - 1);   // 1 to 3
    const CompRow& r = kTable[static_cast<std::size_t>(row - 1)];
    // The request above has put the live values into the record, so they can be read only after it
    // succeeded.
    const float pressure = Record().compLiveValues[0];
    const float temperature = Record().compLiveValues[1];
    // A reading that is not a number fills nothing and keeps the counter.
    if (!std::isfinite(pressure) || (column == 1 && !std::isfinite(temperature))) return;
    SetItemText(r.cells[static_cast<std::size_t>(std::clamp(column, 1, kColumns) - 1)], CompFixed3(pressure));
    // A row has one temperature, taken together with its first column; later captures in the row
    // leave it as it is.
    if (column == 1) SetItemText(r.temperature, CompFixed3(temperature));
    ++counter;
    // After the third column the row starts over: in row 2 the counter goes from 6 to 7, which is
    // more than 6, and back to 4. A fourth capture therefore overwrites the first column and the
    // temperature.
    if (counter > 3 * row) counter = 3 * row - 2;
}

void CTempCompDlg::OnReadTable() {
    EmptyTable();
    // The table is shown in the PV unit as read: none without it.
    if (!hart::PluginTransport().Known(Record().pvUnit)) return plugin::ShowReadFailure();
    const auto read = [](std::uint8_t kind, std::uint8_t index, std::uint8_t sub) {
        return hart::SendRequest(kReadBackCommand, ReadBack(static_cast<ReadBackKind>(kind), index, sub)) == 1;
    };
    // The counts come before the state because the state alone tells whether they describe a
    // finished compensation. If the counts fail, the state is not asked for, and the table is
    // treated as not compensated.
    bool failed = !read(static_cast<std::uint8_t>(ReadBackKind::CompCounts), 0, 0);
    const bool stateRead = !failed && read(static_cast<std::uint8_t>(ReadBackKind::CalState), 0, 0);
    failed = failed || !stateRead;
    const bool compensated = stateRead && (Record().calState & hart::kFenrowTempCompensated);
    // Without a compensation the whole table is read, but its fields are not opened by this
    // method.
    int temperatures = kRows, pressures = kColumns;
    if (compensated) {
        temperatures = Record().countA;
        pressures = Record().countB;
        // Counts the lists do not hold select nothing; the read covers the table only.
        GetCombo(kTemperatureCount).SetCurSel(temperatures >= kMinTemperatures && temperatures <= kRows
                                                  ? temperatures - kMinTemperatures
                                                  : -1);
        GetCombo(kPressureCount).SetCurSel(pressures >= kMinPressures && pressures <= kColumns ? pressures - kMinPressures
                                                                                               : -1);
        SetItemText(kInfo, "已经过" + std::to_string(temperatures) + "点温度，" + std::to_string(pressures) + "点压力校准");
        // The text and the lists have used the counts as the instrument gave them; from here they
        // index kTable and its cells, so they are cut to the table's size.
        temperatures = std::min(temperatures, kRows);
        pressures = std::min(pressures, kColumns);
    } else {
        SetItemText(kInfo, "未经过温度补偿校准");
    }
    // One step for each calibration pressure and one for each cell: 4 temperatures and 3 pressures
    // give 3 + 12 = 3 * (4 + 1) = 15.
    hart::StartProgress(pressures * (temperatures + 1));
    const hart::UnitTable& units = *Profile().units;
    const std::uint8_t pv = Record().pvUnit;
    const auto shownPressure = [&](float kpa) { return CompFixed3(hart::KpaToUnit(pv, kpa, units)); };
    constexpr const char* kReadFailed = "   读取温度补偿数据失败! ";
    for (int j = 0; j < pressures; ++j) {
        // Index kCompIndex asks for a calibration pressure, with the column in the sub-index. The
        // rows below use the same kind with the row as index, so row numbers must stay under
        // kCompIndex. A failure ends this loop but not the method.
        if (!read(static_cast<std::uint8_t>(ReadBackKind::Compensation), kCompIndex, static_cast<std::uint8_t>(j))) {
            CompBox(kReadFailed, ui::kMbIconError);
            failed = true;
            break;
        }
        const int id = kCalPressures[static_cast<std::size_t>(j)];
        SetItemText(id, shownPressure(Record().tempCompPressures[static_cast<std::size_t>(j)]));
        if (compensated) Item(id).Enable(true);
    }
    for (int i = 0; i < temperatures; ++i) {
        const CompRow& r = kTable[static_cast<std::size_t>(i)];
        for (int j = 0; j < pressures; ++j) {
            if (!read(static_cast<std::uint8_t>(ReadBackKind::Compensation), static_cast<std::uint8_t>(i),
                      static_cast<std::uint8_t>(j)))
                return CompBox(kReadFailed, ui::kMbIconError);
            const hart::FenrowCompRow& row = Record().tempCompTable[static_cast<std::size_t>(i)];
            const int cell = r.cells[static_cast<std::size_t>(j)];
            // Each answer of a row carries its temperature again, so showing it once, with the
            // first column, is enough.
            if (j == 0) SetItemText(r.temperature, CompFixed3(row.temperature));
            SetItemText(cell, shownPressure(row.value[static_cast<std::size_t>(j)]));
            if (compensated) {
                Item(r.temperature).Enable(true);
                Item(cell).Enable(true);
            }
        }
        // When the counts, the state or a calibration pressure failed earlier, the read ends after
        // the first row.
        if (failed) return;
    }
}

void CTempCompDlg::DownloadTempCompensation() {
    // Every value goes out converted from the PV unit as read and names
    // it: nothing without a read that brought it.
    if (!hart::PluginTransport().Known(Record().pvUnit)) return plugin::ShowReadFailure();
    const plugin::Plugin* plugin = plugin::Plugin::Current();
    if (ui::MessageBox(plugin ? plugin->HostWindow() : ui::Window{}, kDownloadQuestion, "提示",
                       ui::kMbYesNo | ui::kMbIconWarning) != ui::kIdYes)
        return;
    const int t = GetCombo(kTemperatureCount).GetCurSel();
    const int p = GetCombo(kPressureCount).GetCurSel();
    if (t < 0 || p < 0) return CompBox("     请选择温度补偿点数！   ", 0);
    const int rows = t + kMinTemperatures, columns = p + kMinPressures;
    constexpr const char* kUnreasonable = "   校准数据点不合理！  ";
    // What goes out must be numbers: the rows and columns chosen and their
    // calibration pressures; the pressures beyond the columns go as 0.0
    // when empty.
    const hart::UnitTable& units = *Profile().units;
    const std::uint8_t pv = Record().pvUnit;
    // Starts as zeros, so an empty pressure beyond the chosen columns can simply be skipped. A
    // text found there is still checked and sent like the others.
    std::array<float, kColumns> calKpa{};
    for (int j = 0; j < kColumns; ++j) {
        const std::string text = GetItemText(kCalPressures[static_cast<std::size_t>(j)]);
        if (j >= columns && text.empty()) continue;
        const std::optional<float> v = FenrowNumber(text);
        // Both the typed number and its conversion to kPa can come back without a value, and
        // either case refuses the whole download.
        const std::optional<float> kpa = v ? FenrowSingle(hart::UnitToKpa(pv, *v, units)) : std::nullopt;
        if (!kpa) return CompBox(kUnreasonable, ui::kMbIconError);
        calKpa[static_cast<std::size_t>(j)] = *kpa;
    }
    struct Cell {
        std::uint8_t row, column;
        float kpa, temperature;
    };
    // The cells are collected before the first request, so a bad entry in the last row stops the
    // download while the instrument still has its old table.
    std::vector<Cell> cells;
    for (int i = 0; i < rows; ++i) {
        const CompRow& r = kTable[static_cast<std::size_t>(i)];
        const std::optional<float> temperature = FenrowNumber(GetItemText(r.temperature));
        if (!temperature) return CompBox(kUnreasonable, ui::kMbIconError);
        for (int j = 0; j < columns; ++j) {
            const std::optional<float> v = FenrowNumber(GetItemText(r.cells[static_cast<std::size_t>(j)]));
            const std::optional<float> kpa = v ? FenrowSingle(hart::UnitToKpa(pv, *v, units)) : std::nullopt;
            if (!kpa) return CompBox(kUnreasonable, ui::kMbIconError);
            cells.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j), *kpa, *temperature});
        }
    }
    // The three extra steps are the counts, the pressures and the save: 2 temperatures and 1
    // pressure make 2 + 3 = 5 requests.
    hart::StartProgress(rows * columns + 3);
    const auto T = static_cast<std::uint8_t>(rows);
    const auto P = static_cast<std::uint8_t>(columns);
    // The counts go first and the pressures follow only if they were accepted; no cell is sent
    // unless both succeeded.
    if (hart::SendRequest(kCompDownloadCommand, CompCounts(T, P)) != 1 ||
        hart::SendRequest(kCompDownloadCommand, CompPressures(T, P, pv, calKpa)) != 1)
        return CompBox("  校准点数写入失败！  ", ui::kMbIconError);
    bool cellFailed = false;
    // A failed cell shows its box and the loop goes on, so the remaining cells are still sent and
    // there can be several boxes.
    for (const Cell& c : cells) {
        if (hart::SendRequest(kCompDownloadCommand, CompCell(T, P, c.row, c.column, pv, c.kpa, c.temperature)) != 1) {
            CompBox("  校准数据写入失败！  ", ui::kMbIconError);
            cellFailed = true;
        }
    }
    // The save is what asks for the EEPROM write, so it is left out when even one cell is missing.
    if (cellFailed) return;
    if (hart::SendRequest(kCompDownloadCommand, CompSave()) != 1)
        CompBox("  校准数据写入EEPROM失败！  ", ui::kMbIconError);
}

}  // namespace tvx::pages::fenrow
