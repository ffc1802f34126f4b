// Savrent's form of page 9.2: the frame's settings page reduced to three
// groups on the layer's template (the small-pressure cut-off, the flow
// cut-off and the data storage). The show reads blocks 0 and 10 and the
// output block (239) alone, so the printed record announces one step and
// one per calibration it holds; under write protection the flow cut-off's
// button is disabled too. The record keeps six compensation temperatures,
// and its text file carries the sensor record in its sensor section:
//
//     传感器类型：<type>
//     传感器量程：<lower> ～ <upper> <unit>
//     传感器校准数据：<state>
//     主板校准数据：<state>
//
// read with block 48, command 14 and block 48 again.
#pragma once

#include <string>

#include "tvx/pages/settings_dlg.h"

namespace tvx::pages::savrent {

// The options of the layer's 9.2 entry.
SettingsOptions SettingsForm();

class CSavrentSettingsDlg : public CSettingsDlg {
public:
    static constexpr int kRecordTemperatures = 6;
    static constexpr const char* kStateSeparator = "， ";

    explicit CSavrentSettingsDlg(const plugin::PageEntry& entry);

protected:
    int SensorSection(std::string& out) override;
};

}  // namespace tvx::pages::savrent
