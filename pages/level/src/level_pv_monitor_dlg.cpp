/*
 * Fills the monitor's four rows from one reading, with the last two rows' units chosen by mode
 * code.
 */
#include "tvx/pages/level/level_pv_monitor_dlg.h"

#include "tvx/hart/codecs.h"

namespace tvx::pages::level {

// Codes without a fixed text, such as 2, fall back to the variable's own unit, so slot must be a
// valid index into reading.variables. Code 7 gives degC whatever that unit is.
std::string CPvMonitorDlg::RowUnitText(std::uint8_t code, const hart::DeviceRecord& reading, int slot) const {
    switch (code) {
        case 1: return "%";
        case 3:
        case 7: return "degC";
        case 4:
        case 5:
        case 6:
        case 8: return "Special";
        default: return UnitText(reading.variables[static_cast<std::size_t>(slot)].unit, reading);
    }
}

void CPvMonitorDlg::ShowPolledValues(const hart::DeviceRecord& reading, const SlotModes& modes) {
    for (int slot = 0; slot < 4; ++slot)
        SetItemText(kValueLabels[slot], hart::FormatFloat(reading.variables[static_cast<std::size_t>(slot)].value, 3));
    SetItemText(kUnitLabels[0], UnitText(reading.variables[0].unit, reading));
    SetItemText(kUnitLabels[1], "mA");
    for (int slot = 2; slot < 4; ++slot)
        SetItemText(kUnitLabels[slot], RowUnitText(modes[static_cast<std::size_t>(slot)], reading, slot));
}

}  // namespace tvx::pages::level
