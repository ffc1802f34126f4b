// Page 3.1 of the flow family: the level family's monitor (every value with
// three decimals, row 1 labelled with the flow's unit, row 2 "mA") with the
// family's labels of rows 3 and 4, by the device-variable code they asked
// for: 0 "mA", 1 "%", 2 the flow's unit (slot 1), any other the unit the
// answer carries in the row's own slot.
#pragma once

#include <string>

#include "tvx/pages/level/level_pv_monitor_dlg.h"

namespace tvx::pages::flow {

class CPvMonitorDlg : public level::CPvMonitorDlg {
public:
    using level::CPvMonitorDlg::CPvMonitorDlg;

    std::string RowUnitText(std::uint8_t code, const hart::DeviceRecord& reading, int slot) const override;
};

}  // namespace tvx::pages::flow
