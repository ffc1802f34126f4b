/*
 * Extends a temperature compensation table measured at zero pressure to three pressures per
 * temperature. The device read leaves the sensor range code, which selects both the nominal span
 * and the coefficient's key in Data.tva. The click handler checks the code, the counts and the
 * fields, loads the coefficient, asks the user and computes every row before the first field is
 * written, so a refusal or a No leaves the table unchanged.
 */
#include "tvx/pages/morvane/temp_comp_dlg.h"

#include <cmath>
#include <filesystem>

#include "tvx/hart/codecs.h"
#include "tvx/hart/units.h"
#include "tvx/ini/ini.h"
#include "tvx/pages/morvane/morvane_table.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/record_reader.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace tvx::pages::morvane {

namespace {

constexpr const char* kCoefficientFile = "Data.tva";
constexpr const char* kCoefficientSection = "COEFFICIENT";
constexpr int kFirstRangeCode = 2, kLastRangeCode = 10;
constexpr int kRefusedTemperatureCount = 4;
constexpr double kMiddlePressure = 0.6;   // of the span
constexpr int kPressuresAfterExtension = 3;

using hart::Fixed3;

}  // namespace

// The default also covers code 10, the only code without a case of its own that the extension lets
// through.
double RangeSpanKpa(int code) {
    switch (code) {
        case 2: return 1.6;
        case 3: return 7.0;
        case 4: return 37.4;
        case 5: return 186.8;
        case 6: return 690.0;
        case 7: return 2068.0;
        case 8: return 6890.0;
        case 9: return 20680.0;
        default: return 41370.0;
    }
}

std::string CoefficientKey(int code) {
    if (code < kFirstRangeCode || code > kLastRangeCode) return "";
    // The remainder makes code 10 the key "0ECOEFFICIENT"; codes 2 to 9 keep their digit.
    return std::to_string(code % 10) + "ECOEFFICIENT";
}

// Three outcomes for the caller: a number, a refusal text for a missing key, or neither when the
// key is there but its value does not parse. The presence test comes first so that the last two
// stay apart.
RangeCoefficient LoadRangeCoefficient(int code) {
    const std::string key = CoefficientKey(code);
    if (key.empty()) return {0.0, ""};
    plugin::RecordReader reader(std::filesystem::path(texts::ProgramFolder()) / kCoefficientFile, kCoefficientSection);
    if (!reader.Has(key)) return {std::nullopt, plugin::MissingKeyText(kCoefficientFile, key)};
    return {reader.Number(key), ""};
}

double ApplyTempCoefficient(double value, double coefficient, double t, double t0) {
    return value * (1 - (t - t0) * coefficient * 0.01);
}

std::string DoneText(int temperatures, int pressures) {
    return "已经过" + std::to_string(temperatures) + "点温度" + std::to_string(pressures) + "点压力校准";
}

TempCompOptions TempCompForm() {
    TempCompOptions o;
    o.capture = CaptureForm();
    o.specialUnitText = "校准单位不能是Specal,建议更改主变量单位为kPa";
    o.sensorRangeText = "温度值不合理 ! ! !";
    o.doneText = &DoneText;
    return o;
}

CTempCompDlg::CTempCompDlg(const plugin::PageEntry& entry) : pages::CTempCompDlg(entry) {
    // Command 128 is part of the sequence because ReadDevice takes the range code from the record
    // afterwards.
    SetReadSequence(ShowRead({1, 0, 13, 128}));
}

void CTempCompDlg::InitPage() {
    pages::CTempCompDlg::InitPage();
    OnClick(kExtendButton, [this] { OnExtendTempComp(); });
}

int CTempCompDlg::ReadDevice() {
    if (pages::CTempCompDlg::ReadDevice() == 0) return 0;   // the range code keeps its value
    // Only the low nibble is the range: 0x34 gives 4, and 0x3A gives 10.
    rangeCode_ = Record().rangeCode & 0x0F;
    return 1;
}

// Shows the first `count` values of the calibration block just read in the given row. A row or
// count outside the table is ignored.
void CTempCompDlg::ShowRowPressures(int row, int count, bool enable) {
    if (row < 0 || row >= RowCount() || count < 1 || count > kColumns) return;
    const hart::CalBlock& b = Record().calBlock;
    const float values[kColumns] = {b.value1, b.value2, b.value3};
    for (int c = count; c >= 1; --c) ShowReadPressure(TableRow(row).pressure[c - 1], values[c - 1], enable);
}

bool CTempCompDlg::CheckExtendInputs(int count) const {
    if (count < 1 || count > RowCount()) return false;
    for (int r = 0; r < count; ++r)
        if (GetItemText(TableRow(r).calTemp).empty()) return true;
    return false;
}

void CTempCompDlg::RefuseExtension(const char* text) {
    ui::MessageBox(GetWindow(), text, kErrorCaption, ui::kMbOk | ui::kMbIconError);
}

void CTempCompDlg::OnExtendTempComp() {
    const int code = rangeCode_;
    if (code < kFirstRangeCode || code > kLastRangeCode) return RefuseExtension(kBadRangeText);
    const int tempSel = GetCombo(kTempCount).GetCurSel();
    const int pressureSel = GetCombo(kPressureCount).GetCurSel();
    // The list starts at two temperatures, so entry 0 means 2 and entry 3 means 5.
    const int n = tempSel + 2;
    if (tempSel < 0 || pressureSel < 0 || n > RowCount()) return RefuseExtension(kBadCountText);
    if (n == kRefusedTemperatureCount) return RefuseExtension(kFourTemperaturesText);
    // Calibration pressure 1 is zero: empty, or a text that is no number, reads as 0.
    if (plugin::ParseNumber(GetItemText(kCalPressure[0])).value_or(0.0) != 0.0)
        return RefuseExtension(kZeroPressureText);
    if (CheckExtendInputs(n)) return RefuseExtension(kTemperatureMissingText);
    // Every temperature the rows' spans depend on is a number.
    Row rows[kMostRows];
    // Reads every row, but only the first n must have a temperature. This also catches a text that
    // is filled in yet no number, which the test for empty fields lets pass. Later rows may fall
    // back to 0, as nothing below uses them.
    for (int r = 0; r < RowCount(); ++r) {
        const TempCompRow& ids = TableRow(r);
        const std::optional<double> t = plugin::ParseNumber(GetItemText(ids.calTemp));
        if (r < n && !t) return RefuseExtension(kTemperatureMissingText);
        rows[r].temperature = t.value_or(0.0);
        rows[r].sensor = plugin::ParseNumber(GetItemText(ids.sensorOut));
        rows[r].zeroPressure = plugin::ParseNumber(GetItemText(ids.pressure[0]));
    }
    const RangeCoefficient loaded = LoadRangeCoefficient(code);
    if (!loaded.missing.empty()) return RefuseExtension(loaded.missing.c_str());
    // Without this the extension would go on with no coefficient at all: a value that does not
    // parse brings no refusal text of its own.
    if (!loaded.value) return RefuseExtension(kBadCoefficientText);
    const std::optional<double> coefficient = loaded.value;

    if (ui::MessageBox(GetWindow(), kConfirmText, kConfirmCaption, ui::kMbYesNo | ui::kMbIconWarning) != ui::kIdYes)
        return;

    // kPa into the primary-variable unit, in double precision.
    const double perKpa = hart::KpaToUnit(Record().pvUnit, 1.0f, *Profile().units);
    const double span = RangeSpanKpa(code);
    const double calPressures[kColumns] = {0.0, kMiddlePressure * span * perKpa, span * perKpa};
    // The middle row's temperature, where the nominal span holds: index 1 of three rows, 2 of
    // five, and the first of two.
    const double reference = rows[(n - 1) / 2].temperature;
    double rowPressures[kMostRows][kColumns] = {};
    bool finite = std::isfinite(perKpa);
    for (int r = 0; r < n; ++r) {
        // With the reference passed as t, a positive coefficient widens the span of warmer rows.
        // Code 4, coefficient 0.1, reference 25 and a row at 75 give 37.4 × (1 + 50 × 0.001) =
        // 39.27 kPa. With 0.2 measured at zero and kPa as the unit, the row becomes 0.2, 23.762
        // and 39.47.
        const double rowSpan = ApplyTempCoefficient(span, *coefficient, reference, rows[r].temperature);
        // The 0 only keeps the arithmetic going; ShowExtendedTable does not show the pressures of
        // a row without a measured zero.
        const double p1 = rows[r].zeroPressure.value_or(0.0);
        rowPressures[r][0] = p1;
        rowPressures[r][1] = p1 + kMiddlePressure * rowSpan * perKpa;
        rowPressures[r][2] = p1 + rowSpan * perKpa;
        finite = finite && std::isfinite(rowPressures[r][1]) && std::isfinite(rowPressures[r][2]);
    }
    // A coefficient that is a number yet sends a span past every bound.
    if (!finite) return RefuseExtension(kBadCoefficientText);
    ShowExtendedTable(n, calPressures, rows, rowPressures);
}

void CTempCompDlg::ShowExtendedTable(int count, const double (&calPressures)[3], const Row (&rows)[kMostRows],
                                     const double (&rowPressures)[kMostRows][kColumns]) {
    // The lists without their change handlers.
    GetCombo(kTempCount).SetCurSel(count - 2);
    GetCombo(kPressureCount).SetCurSel(kPressuresAfterExtension - 1);
    for (int c = 0; c < kColumns; ++c) {
        SetItemText(kCalPressure[c], Fixed3(calPressures[c]));
        Item(kCalPressure[c]).Enable(true);
    }
    // A field without a number keeps its text, and a row without a pressure
    // at zero gets none at the others: nothing is ever taken as 0.
    const auto show = [this](int id, const std::optional<double>& value) {
        // The field is enabled even when there is no value to show, so the user can still fill it
        // in.
        if (value) SetItemText(id, Fixed3(*value));
        Item(id).Enable(true);
    };
    for (int r = 0; r < count && r < RowCount(); ++r) {
        const TempCompRow& ids = TableRow(r);
        show(ids.calTemp, rows[r].temperature);
        show(ids.sensorOut, rows[r].sensor);
        const bool measured = rows[r].zeroPressure.has_value();
        for (int c = 0; c < kColumns; ++c) {
            // Clears the second and third pressures of an unmeasured row, which would otherwise
            // keep texts from an earlier table; the first keeps what was typed.
            if (!measured && c > 0) SetItemText(ids.pressure[c], "");
            show(ids.pressure[c], measured ? std::optional<double>(rowPressures[r][c]) : std::nullopt);
        }
    }
}

}  // namespace tvx::pages::morvane
