/*
 * Adapts the level room's monitor page to flow by rewriting the unit labels of the last two rows
 * after each poll. The row's mode code picks a fixed text, or else the unit reported for that
 * slot.
 */
#include "tvx/pages/target/target_pv_monitor_dlg.h"

namespace tvx::pages::target {

std::string CPvMonitorDlg::FlowRowUnitText(std::uint8_t code, const hart::DeviceRecord& reading, int slot) const {
    switch (code) {
        case kPercent: return "%";
        case kTemperature: return "degC";
        case kNamedUnit: return "Special";
        default: return UnitText(reading.variables[static_cast<std::size_t>(slot)].unit);
    }
}

void CPvMonitorDlg::ShowPolledValues(const hart::DeviceRecord& reading, const SlotModes& modes) {
    // The base must run first: it shows the values, and the labels set below have to be the last
    // ones written.
    level::CPvMonitorDlg::ShowPolledValues(reading, modes);
    for (int slot = 2; slot < 4; ++slot)
        SetItemText(kUnitLabels[slot], FlowRowUnitText(modes[static_cast<std::size_t>(slot)], reading, slot));
}

}  // namespace tvx::pages::target
