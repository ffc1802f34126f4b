// The capacitive form of the target-flow room (Yorvant, Zelvain): the
// room's profile with the capacitive sensor's differences, so that each of
// these plug-ins is one call with its own model word:
//
//     auto p = tvx::pages::target::CapacitiveProfile("<Name>", "<Name>PRINT");
//
// What it changes of the room:
//  - the menu: 4, 3, 1, 3, 2, 3, 3, 1, 2 entries. 7.2 is the sensor value's
//    temperature compensation (target_sensor_temp_comp_dlg.h), 7.3
//    the operating instructions (the room's 7.2, with its section); 9.1 the
//    capacitance auto-configuration page (target_capacitance_config_dlg.h),
//    9.2 the room's settings page; no 9.3. Captions "IDC_BUTTON1" to
//    "IDC_BUTTON3" of "FRAME7", "IDC_BUTTON1" and "IDC_BUTTON2" of "FRAME9";
//  - the decoders: 246 into the capacitance configuration, record 20 of 201
//    and 202 as the coefficient K1 (target_layouts.h);
//  - the templates of module "target_capacitive": 9.1's, 6.3's with the
//    key columns MODE, SPAN, ZERO (every control keeps its id and meaning),
//    and 8.1's with the coefficient K1 of record 20 (ProductionInfoOptions);
//  - the forms: 2.1 offers "special" (253) after the four flow units; 3.1's
//    fourth row starts on the sensor value (code 4); 4.2's button and 4.3's
//    two boxes follow write protection (4.3's boxes whatever the state
//    bits); the popup of 7.1 polls device variables 9, 0, 1, 2 in mode 250;
//    9.2 reports K1 and no ADC configuration, and its cut-off off clears
//    the threshold (Zelvain's does not: CapacitiveSettingsForm(false)).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/hart/response_decoders.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/settings_dlg.h"
#include "tvx/plugin/menu_captions.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::target {

// The capacitive models' templates (resources/templates/target_capacitive),
// searched first.
inline constexpr std::string_view kCapacitiveResourceModule = "target_capacitive";

// The unit the range page offers after the four flow units, and its item.
inline constexpr std::uint8_t kCapacitiveSpecialUnit = 253;
inline constexpr const char* kCapacitiveSpecialItem = "special";

// The popup's mode-250 poll of page 7.1.
inline constexpr std::array<std::uint8_t, 4> kCapacitiveCaptureVariables = {9, 0, 1, 2};

// Page 7.2's template.
inline constexpr int kSensorTempCompDialogId = 19046;

std::vector<int> CapacitiveMenuSizes();
plugin::MenuCaptions CapacitiveCaptions();

// The room's forms of 2.1, 3.1 and 4.3 with the capacitive differences.
RangeUnitOptions CapacitiveRangeUnitForm();
PvMonitorOptions CapacitivePvMonitorForm();
CancelTrimOptions CapacitiveCancelTrimForm();

// The room's form of 9.2 for the capacitive models: no ADC section, the
// calibration parameters closed by K1 (record 20); with
// `cutoffOffClearsThreshold` (Yorvant) switching the cut-off off also
// writes the threshold 0.
SettingsOptions CapacitiveSettingsForm(bool cutoffOffClearsThreshold);
// Zelvain's 2.2: both display lists "电流值", "百分比", "主变量值" (codes
// 0, 1, 2; any other code shows no selection and goes back as read), their
// items the keys of kThreeVariableItemKeys in the entry's section.
inline constexpr std::array<const char*, 3> kThreeVariableItemKeys = {"IDC_LIST4001", "IDC_LIST4002",
                                                                      "IDC_LIST4003"};
DampingDisplayOptions ThreeVariableDisplayForm();

// The room's decoder with the capacitive 201, 202 and 246.
const hart::ResponseDecoder<hart::DeviceRecord>& CapacitiveDecoder();

// The room for a capacitive plug-in: its model word (a literal that lives as
// long as the program) and the Data.tva section of its print header.
plugin::PluginProfile CapacitiveProfile(std::string_view modelWord, std::string printSection);

}  // namespace tvx::pages::target
