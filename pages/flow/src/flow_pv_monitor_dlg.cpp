/*
 * Names the unit beside a monitor row: fixed for loop current and percent, the first variable's
 * for kPrimary, otherwise that of variables[slot], so `slot` must be a valid index.
 */
#include "tvx/pages/flow/flow_pv_monitor_dlg.h"

namespace tvx::pages::flow {

std::string CPvMonitorDlg::RowUnitText(std::uint8_t code, const hart::DeviceRecord& reading, int slot) const {
    switch (code) {
        case kLoopCurrent: return "mA";
        case kPercent: return "%";
        case kPrimary: return UnitText(reading.variables[0].unit, reading);
        default: return UnitText(reading.variables[static_cast<std::size_t>(slot)].unit, reading);
    }
}

}  // namespace tvx::pages::flow
