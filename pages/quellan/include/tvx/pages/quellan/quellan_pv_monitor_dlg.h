// Page 3.1 of the Quellan layer: the level family's monitor on the layer's
// template (rows 1 and 2 captioned "主变量值" and "电流值", the lists of rows
// 3 and 4 "百分比", "传感器值", "温度值"), polled every 300 ms. Every value
// shows "%.03f"; the unit labels of rows 1, 3 and 4 name the unit code the
// answer carries in that slot, row 2 "mA".
#pragma once

#include "tvx/pages/level/level_pv_monitor_dlg.h"
#include "tvx/pages/pv_monitor_dlg.h"

namespace tvx::pages::quellan {

class CPvMonitorDlg : public level::CPvMonitorDlg {
public:
    using level::CPvMonitorDlg::CPvMonitorDlg;

    // The entry's form: the level family's with the template's lists.
    static PvMonitorOptions Form();

protected:
    void ShowPolledValues(const hart::DeviceRecord& reading, const SlotModes& modes) override;
};

}  // namespace tvx::pages::quellan
