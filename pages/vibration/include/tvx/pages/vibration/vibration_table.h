// The vibration room: the menu, page table, decoders and units of the
// vibration transmitter, derived from the Morvane family's room. Every
// plug-in of the room derives its own profile from Profile():
//
//     auto p = tvx::pages::vibration::Profile("<Name>");
//
// What the room changes of the Morvane room:
//  - the menu: eight main buttons with 4, 3, 1, 3, 2, 2, 2 and 1 entries,
//    the family's pages moved onto them (damping and display to 2.2, write
//    protection to 2.3, the zero trim to 4.2, its cancel to 4.3, the
//    self-test and the three-key test to 6.1 and 6.2, the operating
//    instructions to 7.2, the settings to 8.1);
//  - its own pages: 1.1 the measurement type with its unit and limits
//    (device_info_dlg.h), 2.1 the range with the vibration settings of the
//    four types (range_setup_dlg.h), 3.1 the monitor (vibration_monitor_dlg.h),
//    5.1 the linearity test (vibration_linearity_dlg.h), 7.1 the amplitude
//    calibration (amplitude_cal_dlg.h) and 8.1 the settings with the device
//    data report (vibration_settings_dlg.h);
//  - the forms of 1.4 (twenty rows), 2.2 (no output characteristic), 2.3
//    (write protection alone), 4.2 (the value in the type's unit, read on
//    showing) and 4.3 (the zero trim's row alone);
//  - the decoders: the Lumvar family's with 148, 149 and the vibration form
//    of 201 and 202; the units "mm/s", "um" and "mm/s2", never converted
//    (measurement_types.h).
// The plug-in's own templates are the resource module named by its model
// word ("Kalvent"), searched before the family's; page 1.1 stands on it.
#pragma once

#include <string_view>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::vibration {

// Eight main buttons with 4, 3, 1, 3, 2, 2, 2 and 1 entries.
std::vector<int> MenuSizes();

// The Lumvar family's decoded commands with 148, 149 and the vibration
// form of 201 and 202 (tvx/hart/families/vibration_layouts.h).
const tvx::hart::ResponseDecoder<tvx::hart::DeviceRecord>& Decoder();

// The room's profile under `modelWord`, which names the plug-in's own
// resource module as well.
tvx::plugin::PluginProfile Profile(std::string_view modelWord);

}  // namespace tvx::pages::vibration
