// The float flowmeter of the vortex line (and the line's vortex flowmeter,
// below): its profile derived from the vortex family's room entry by entry,
//
//     tvx::plugin::PluginProfile Profile() { return tvx::pages::vortex::FloatProfile("Hostrane"); }
//
// What it changes of the vortex family's room:
//  - the menu: nine main buttons with 4, 3, 1, 1, 2, 3, 2, 1, 1 entries (no
//    vortex signal monitor, no vortex configuration), the vortex family's
//    caption keys, an empty main caption "Not found";
//  - the record: the range unit of 15 and 35 apart from the PV unit, the
//    float density on 144's liquid page, the flow configuration of 148,
//    the 8-byte one-parameter write of 149 (float_flow_layouts.h); no 150,
//    the calibration blocks as the standard pages decode them;
//  - the units: the standard table with the float flowmeter's names, by
//    the code alone (no names at standard conditions);
//  - page 1.1 with the range unit (19050) and the full range (19052), the
//    totalizer unit of 148: 0 and 1 both, then 12, 14, 15, 148;
//  - page 1.4 the flow configuration, the float number and the medium
//    (liquid: its density and the float's; gas: density, pressure and
//    temperature), block 255 read in every case;
//  - pages 2.1 to 2.3 in the float flowmeter's forms (the range unit, the
//    instantaneous and totalizer units and the full range; the alternating
//    display; both alarm outputs; vortex_configure_forms.h);
//  - page 3.1 the flow family's monitor with the overflow count (code 12),
//    the range shown in the range unit;
//  - page 7.1 the standard user calibration in the float form: eleven
//    points in percent, the capture popup in its variables form
//    (mode 250, variables 4, 0, 1, 2; vortex_user_trim.h);
//  - its templates (resource module "vortex_float", before "vortex").
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/hart/units.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/plugin/menu_captions.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::vortex {

inline constexpr std::string_view kFloatResourceModule = "vortex_float";
inline constexpr std::string_view kLineResourceModule = "vortex_line";

// The float flowmeter's menu and captions.
std::vector<int> FloatMenuSizes();
plugin::MenuCaptions FloatCaptions();

// The vortex family's decoded commands with 15 and 35 into the range unit,
// 144, 148 and 149 in the float flowmeter's layouts, without 150 and
// without the vortex blocks 11 and 12.
const hart::ResponseDecoder<hart::DeviceRecord>& FloatDecoder();

// The standard unit names with the float flowmeter's (251 empty).
const hart::UnitTable& FloatUnitNames();

// Command 149 in the float flowmeter's 8-byte form: a byte parameter (3,
// 4, 6, 10, 14) in byte 3, a float parameter (2, 8, 11, 12, 13, 15) in 4
// to 7. False when the request is spoiled or the instrument refused it.
bool FloatParameterWrite(std::uint8_t parameter, std::uint8_t value);
bool FloatParameterWrite(std::uint8_t parameter, float value);

// Page 1.1: 0 and 1 both, then 12, 14, 15, 148 (six steps).
DeviceInfoOptions FloatDeviceInfoForm();
// Page 1.4: 0, 12, 13, 14, 15, 16, 1, 148, 172, 144 for each page, then
// block 255 whatever happened before (twelve steps).
DeviceInfoListOptions FloatDeviceListForm();
std::vector<DeviceListRow> FloatDeviceListRows();
// Page 3.1: the flow family's seven variables and the overflow count, the
// range values beside the range unit.
PvMonitorOptions FloatPvMonitorForm();

// The profile of the float flowmeter (the model word a literal that lives
// as long as the program).
plugin::PluginProfile FloatProfile(std::string_view modelWord);

// The vortex flowmeter of the same line: the vortex family as it stands
// (menu, captions, pages, units by flow mode; mode 3 is its "Gas Qn") with
// the flow configuration of the float flowmeter,
//
//     tvx::plugin::PluginProfile Profile() { return tvx::pages::vortex::LineVortexProfile("Ilvarin"); }
//
// Its decoder: the vortex family's with 15 and 35 into the range unit, 148
// with the outputs after the full range, 149 in the 14-byte form of its own
// table (17 without the mode, 23 nothing), 150 without the mode and the
// pulses (float_flow_layouts.h). Page 8.2 on its own template (module
// "vortex_line"): no mode and no pulse output, the language file's presets
// alone, its own bore and medium refilled from the record, nothing disabled
// under write protection. Pages 2.1 to 2.3 in the float flowmeter's forms
// with the units at standard conditions in mode 3, 149 in 14 bytes and the
// alarm current alone (page 2.1 on the float flowmeter's template).
const hart::ResponseDecoder<hart::DeviceRecord>& LineVortexDecoder();
// Its page 1.4: Galvent's fifteen reads with blocks 11 and 12 before 150
// and 11 again after it, no sensor version, gas in modes 2 to 4; its page
// 3.1 with the range values beside the range unit; its page 3.2 on its own
// template without the actual mode.
DeviceInfoListOptions LineDeviceListForm();
PvMonitorOptions LinePvMonitorForm();
plugin::PluginProfile LineVortexProfile(std::string_view modelWord);

}  // namespace tvx::pages::vortex
