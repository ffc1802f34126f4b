// Page 3.1 of the Fenrow transmitter: the standard process-value monitor
// with Fenrow's lists (PvMonitorOptionsForFenrow) and value display: every
// row's unit label names the unit code of its answer slot, rows 1 and 2
// show their values by magnitude, rows 3 and 4 with three decimals.
#pragma once

#include "tvx/pages/pv_monitor_dlg.h"

namespace tvx::pages::fenrow {

// Rows 3 and 4: "百分比", "传感器温度", "传感器值", "模块温度" at codes 1, 3,
// 4, 5 (any other position 1), starting at 1 and 3; a poll every 700 ms.
PvMonitorOptions PvMonitorOptionsForFenrow();

class CPvMonitorDlg : public pages::CPvMonitorDlg {
public:
    using pages::CPvMonitorDlg::CPvMonitorDlg;

protected:
    void ShowPolledValues(const hart::DeviceRecord& reading, const SlotModes& modes) override;
};

}  // namespace tvx::pages::fenrow
