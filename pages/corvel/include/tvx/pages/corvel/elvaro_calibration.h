// Elvaro's calibration pages, every value a length the instrument keeps in
// millimetres and the pages show and take in the PV unit. Elvaro's
// instruments convert m (45), cm (48) and mm (49) only: any other PV unit
// (the percent, g/cm3 and the special unit included) shows
// "当前单位为不支持的单位!" once per action, the stored values as they are,
// and sends nothing.
//  - the value-capture popup of 7.1: device variable 4 of command 33 in the
//    PV unit, no value for a unit not converted;
//  - 4.2 the range points: 130 and 131 with the code byte 87 and the value
//    in millimetres, blocks 7 and 6 shown in the PV unit;
//  - 4.3 the fixed-point trim on Elvaro's template: the popup in mode 3 of
//    command 200 without a stop wait, the stored trim value in a field of
//    its own;
//  - 7.1 the user calibration: the level room's page without the G step
//    and without the calibration parameters (block 0 cleared with 0xC3),
//    both columns in the PV unit, the range as the spread limits, the show
//    reading 15 and 144 [01] under one progress step.
#pragma once

#include "tvx/pages/level/fixed_point_trim_dlg.h"
#include "tvx/pages/level/level_sensor_trim_dlg.h"
#include "tvx/pages/user_trim_dlg.h"
#include "tvx/plugin/profile.h"
#include "tvx/plugin/value_conversion.h"
#include "tvx/popups/value_capture_dlg.h"

namespace tvx::pages::corvel::elvaro {

// Whether Elvaro's conversion takes `unit` (its low byte): m, cm and mm.
bool AcceptsUnit(int unit);
// The level room's conversions for those three, with the notice of the
// level room for any other unit (the value unchanged).
tvx::plugin::ValueConversion LengthConversion();

// The popup of 7.1 in mode 250.
tvx::popups::CaptureOptions CaptureForm();
// Page 4.2.
tvx::pages::level::LimitTrimOptions LimitTrimForm();
// Page 4.3: the stored trim value in 19009, its unit beside it in 19030.
inline constexpr int kStoredTrimField = 19009, kStoredTrimUnit = 19030;
tvx::pages::level::FixedPointTrimOptions FixedPointTrimForm();
// Page 7.1.
inline constexpr int kUserTrimShowProgress = 1;
tvx::pages::UserTrimOptions UserTrimForm();

// The three pages on Elvaro's profile (the room's 7.1 replaced by the level
// room's page).
void SetCalibrationPages(tvx::plugin::PluginProfile& p);

}  // namespace tvx::pages::corvel::elvaro
