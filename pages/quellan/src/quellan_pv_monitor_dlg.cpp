#include "tvx/pages/quellan/quellan_pv_monitor_dlg.h"

#include "tvx/hart/codecs.h"
#include "tvx/pages/level/level_table.h"

namespace tvx::pages::quellan {

PvMonitorOptions CPvMonitorDlg::Form() {
    PvMonitorOptions o = level::PvMonitorForm();
    // Rows 1 and 2 are captions; the lists of rows 3 and 4 keep the
    // template's items.
    o.rowItems = {};
    return o;
}

void CPvMonitorDlg::ShowPolledValues(const hart::DeviceRecord& reading, const SlotModes&) {
    for (int slot = 0; slot < 4; ++slot) {
        const hart::DeviceVariable& v = reading.variables[static_cast<std::size_t>(slot)];
        SetItemText(kValueLabels[slot], hart::FormatFloat(v.value, 3));
        SetItemText(kUnitLabels[slot], slot == 1 ? std::string("mA") : UnitText(v.unit));
    }
}

}  // namespace tvx::pages::quellan
