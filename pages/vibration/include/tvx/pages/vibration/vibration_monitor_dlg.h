// Page 3.1 of the vibration transmitter: the process-value monitor with four
// fixed rows (primary variable, loop current, percent of range, sensor
// value), each list holding its one item, so that every poll asks for
// [2, 0, 1, 4]. The units follow the measurement type: the range and the
// primary variable in the type's unit ("none" for a code above 3), then
// "mA", "%" and "mV". Rows 2 to 4 show three decimals; a failed poll
// empties the values and leaves the units.
#pragma once

#include "tvx/pages/pv_monitor_dlg.h"

namespace tvx::pages::vibration {

// The entry's options: the pause of 1000 ms, the family's graph statics,
// the four one-item lists.
tvx::pages::PvMonitorOptions VibrationMonitorForm();

class CVibrationMonitorDlg : public tvx::pages::CPvMonitorDlg {
public:
    using tvx::pages::CPvMonitorDlg::CPvMonitorDlg;

protected:
    void InitPage() override;
    void FillControls() override;
    void ShowPolledValues(const tvx::hart::DeviceRecord& reading, const SlotModes& modes) override;
};

}  // namespace tvx::pages::vibration
