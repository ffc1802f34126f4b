// The target flowmeters' sensor pages, the level family's pages in the
// room's forms.
//
// Page 9.1: the sensor configuration without the sensor part (type, maker,
// range code, limits and unit are never shown, and the range, command 132,
// is never written). The drive is chosen with the reference list: "2500mV"
// drives the bridge with a constant current, "4700mV" with a constant
// voltage. Under the constant voltage the ADC window is chosen only from
// the drive's own lists ("选择量程") and fitted for the 4700 mV reference as
// it stands; the constant current keeps the three modes of the Lumvar form.
// A change of drive clears the ADC choices before it asks. The write sends
// the excitation, the drive and the window, each only after the one before
// succeeded.
//
// Page 9.3: the automatic configuration of a constant-current bridge (the
// diffused-silicon excitation and window search) or of a constant-voltage
// bridge (4.75 V: the excitation off, the widest window, one reading after
// 2000 ms, then the narrowest window of the drive's lists that holds it;
// the reading in mV as it comes).
#pragma once

#include <array>

#include "tvx/pages/level/level_sensor_auto_config_dlg.h"
#include "tvx/pages/level/level_sensor_config_dlg.h"
#include "tvx/pages/sensor_config_dlg.h"

namespace tvx::pages::target {

// Page 9.1's options: the Lumvar form on the 4700 mV drive with the drive's
// range lists, the ADC choices cleared by a change of drive, block 254 only
// after block 8 was rewritten.
inline constexpr float kConstantVoltageMv = 4700.0f;
SensorConfigOptions SensorConfigForm();

// Page 9.3's options: the constant-current radio 19097 ("恒流驱动传感器配置",
// blue) and the constant-voltage radio 19104 ("恒压驱动传感器配置", pink), the
// creation's prompt and caption of the diffused-silicon page, the bipolar
// reading as it comes, "OFF" under the constant-voltage drive.
level::LevelAutoConfigOptions AutoConfigForm();

class CSensorConfigDlg : public level::CSensorConfigDlg {
public:
    using level::CSensorConfigDlg::CSensorConfigDlg;

    // The sensor part and its captions, never shown.
    static constexpr std::array<int, 19> kHiddenSensorPart{19097, 19102, 19103, 19104, 19018, 19019, 19007,
                                                           19008, 19016, 19021, 19022, 19023, 19024, 19025,
                                                           19026, 19027, 19028, 19029, 19132};

protected:
    void InitPage() override;
};

}  // namespace tvx::pages::target
