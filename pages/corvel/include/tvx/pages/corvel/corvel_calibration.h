// The torque-tube room's calibration pages, every value a plain percentage
// of the range (nothing converted, every unit accepted, the unit labels "%"
// or "(%)"):
//  - 4.2 the limit calibration: the level room's page, 130 and 131 with the
//    code byte 87 in front of the value as typed;
//  - 4.3 the fixed-point trim: the level room's page with its popup in
//    mode 3 of command 200, no stop wait (OK and Cancel wait only for the
//    worker's transaction);
//  - 4.4 the cancel page: the level room's form without the temperature
//    row;
//  - 7.1 the user calibration: the level room's page without the
//    calibration parameters (the download starts at block 0), block 0
//    cleared with 0xC3, the collected value captured as device variable 4
//    of command 33 (the popup's variables form, mode 250), and before the
//    table the G step of CUserTrimDlg below.
#pragma once

#include <cstdint>
#include <string>

#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/level/fixed_point_trim_dlg.h"
#include "tvx/pages/level/level_sensor_trim_dlg.h"
#include "tvx/pages/level/level_user_trim_dlg.h"
#include "tvx/pages/user_trim_dlg.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::corvel {

// The code byte of 130 and 131.
inline constexpr std::uint8_t kLimitRequestCode = 87;
inline constexpr const char* kPercentText = "%";
inline constexpr const char* kPercentLabelText = "(%)";

// Page 4.2.
level::LimitTrimOptions LimitTrimForm();
// Page 4.3.
inline constexpr std::uint8_t kTrimCaptureMode = 3;
level::FixedPointTrimOptions FixedPointTrimForm();
// Page 4.4: the upper, lower and fixed-point rows (in that order their
// masks 0xD7, 0xCF and 0xDF apply).
CancelTrimOptions CancelTrimForm();
// Page 7.1.
UserTrimOptions UserTrimForm();

// The G value's range: the calibration G value is refused below 0.2 and
// above 2.0 (both limits taken).
inline constexpr float kLowestG = 0.2f, kHighestG = 2.0f;
inline constexpr std::uint8_t kGBlock = 19;
inline constexpr std::uint8_t kGVariable = 8;
inline constexpr const char* kGRefusalFormat = "当前校准G值不合理；当前值%.3f，合理范围为：0.2 ~ 2.0。";
inline constexpr const char* kGRefusalCaption = "警告";
// The refusal's text for `g` (a value that is not finite as printed).
std::string GRefusalText(float g);

// Page 7.1 of the room. Its download takes the instrument's working G value
// (command 33 on device variable 8, its first slot) and writes it into
// block 19 as the calibration G value; then the G value is checked (the box
// above when it is out of range, block 19 written all the same), the
// progress of the table announced (n + 7), and only a G value in range and
// both transactions answered go on to the level room's sequence from
// block 0.
class CUserTrimDlg : public level::CUserTrimDlg {
public:
    explicit CUserTrimDlg(const plugin::PageEntry& entry);

protected:
    DownloadResult Download(int n, int direction) override;
};

// The four pages on a profile of the room.
void SetCalibrationPages(plugin::PluginProfile& p);

}  // namespace tvx::pages::corvel
