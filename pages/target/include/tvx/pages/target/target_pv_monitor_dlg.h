// Page 3.1 of the target flowmeters: the level room's monitor (values with
// three decimals, row 1 the name of its answer's unit, row 2 "mA") with the
// room's unit rule for rows 3 and 4, by the device-variable code they asked
// for: 1 "%", 3 "degC", 4 "Special", any other (5, the totalized flow) the
// name of the unit the answer carries in that slot.
#pragma once

#include <string>

#include "tvx/pages/level/level_pv_monitor_dlg.h"

namespace tvx::pages::target {

class CPvMonitorDlg : public level::CPvMonitorDlg {
public:
    using level::CPvMonitorDlg::CPvMonitorDlg;

    // The unit label of a row that asked for `code` and got `reading` (slot `slot`).
    std::string FlowRowUnitText(std::uint8_t code, const hart::DeviceRecord& reading, int slot) const;

protected:
    void ShowPolledValues(const hart::DeviceRecord& reading, const SlotModes& modes) override;
};

}  // namespace tvx::pages::target
