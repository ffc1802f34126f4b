/*
 * Sets up the base class's monitor page for a vibration instrument and writes the values and units
 * it shows. VibrationMonitorForm supplies the options, FillControls puts up the units with the
 * page's own record, and ShowPolledValues renews values and units from the reading it is given.
 * The first row's unit follows the measurement type; the other three are fixed.
 */
#include "tvx/pages/vibration/vibration_monitor_dlg.h"

#include <string>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/monitor/monitor_format.h"
#include "tvx/pages/morvane/morvane_table.h"
#include "tvx/pages/vibration/measurement_types.h"

namespace tvx::pages::vibration {

using tvx::hart::DeviceRecord;

namespace {

constexpr const char* kVibrationRowItems[4] = {"主变量", "电流值", "百分比", "传感器值"};
constexpr std::uint8_t kMonitorPercentCode = 1;
constexpr std::uint8_t kMonitorSensorCode = 4;

std::string TypeUnitText(const DeviceRecord& r) {
    // A type without an entry still gives a text, kNoTypeUnitText, so the label does not keep an
    // older unit.
    const MeasurementType* type = FindMeasurementType(r.measurementType);
    return std::string(type ? type->unit : kNoTypeUnitText);
}

}  // namespace

tvx::pages::PvMonitorOptions VibrationMonitorForm() {
    tvx::pages::PvMonitorOptions form;
    form.pause = std::chrono::milliseconds(tvx::pages::morvane::kMonitorPauseMs);
    form.primaryGraphStatic = tvx::pages::morvane::kPrimaryGraphStatic;
    form.currentGraphStatic = tvx::pages::morvane::kCurrentGraphStatic;
    // Rows 3 and 4 ask for the percent and the sensor value whatever is
    // chosen: no position of their lists changes the code.
    form.startCodes = {kMonitorPercentCode, kMonitorSensorCode};
    form.positionCodes = {};
    form.otherPositionCode = std::nullopt;
    // The row is used directly as an index and must be 0 to 3. Each row gets a list of exactly one
    // item.
    form.rowItems = [](int row, const DeviceRecord&) {
        return std::vector<tvx::plugin::PageText>{tvx::plugin::PageText::Literal(kVibrationRowItems[row])};
    };
    // This page sets the unit labels itself, in FillControls and again with each reading.
    form.fillRowUnits = false;
    form.clearUnitsOnFailure = false;
    return form;
}

void CVibrationMonitorDlg::InitPage() {
    CPvMonitorDlg::InitPage();
    // Each list's one item stands selected.
    for (int row = 2; row < 4; ++row) GetCombo(kSlotLists[row]).SetCurSel(0);
}

void CVibrationMonitorDlg::FillControls() {
    // The base class fills first, so the units set below are the ones that remain.
    CPvMonitorDlg::FillControls();
    const std::string unit = TypeUnitText(Record());
    SetItemText(19024, unit);
    SetItemText(kUnitLabels[0], unit);
    SetItemText(kUnitLabels[1], "mA");
    SetItemText(kUnitLabels[2], "%");
    SetItemText(kUnitLabels[3], "mV");
}

void CVibrationMonitorDlg::ShowPolledValues(const DeviceRecord& reading, const SlotModes&) {
    SetItemText(kValueLabels[0], tvx::monitor::FormatByMagnitude(reading.variables[0].value));
    for (int slot = 1; slot < 4; ++slot)
        SetItemText(kValueLabels[slot], tvx::hart::FormatFloat(reading.variables[static_cast<std::size_t>(slot)].value, 3));
    // The unit comes from the reading, not from the page's record, so it belongs to the value
    // shown beside it.
    SetItemText(kUnitLabels[0], TypeUnitText(reading));
    SetItemText(kUnitLabels[1], "mA");
    SetItemText(kUnitLabels[2], "%");
    SetItemText(kUnitLabels[3], "mV");
}

}  // namespace tvx::pages::vibration
