// Page 3.1 of the level family: the standard process-value monitor with the
// family's value texts and unit labels. Every value shows with three
// decimals; rows 3 and 4 are labelled by the device-variable code they
// asked for: 1 "%", 3 and 7 "degC", 4, 5, 6 and 8 "Special", any other the
// name of the unit the answer carries in that slot.
#pragma once

#include <string>

#include "tvx/pages/pv_monitor_dlg.h"

namespace tvx::pages::level {

class CPvMonitorDlg : public pages::CPvMonitorDlg {
public:
    using pages::CPvMonitorDlg::CPvMonitorDlg;

    // The unit label of a row that asked for `code` and got `reading` (slot
    // `slot`); a family that labels its rows otherwise overrides it.
    virtual std::string RowUnitText(std::uint8_t code, const hart::DeviceRecord& reading, int slot) const;

protected:
    void ShowPolledValues(const hart::DeviceRecord& reading, const SlotModes& modes) override;
};

}  // namespace tvx::pages::level
