// The vortex flowmeters' forms of the pages of menu 2: the range page with
// flow units by flow mode, the damping and local display page with the
// factory-reset damping, and write protection with the alarm limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/pages/configure_options.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::vortex {

// The flow units of page 2.1 by flow mode (DeviceRecord::mediumType): the
// eight volume units ("Nm3/h" last) in modes 0 and 2, the ten mass units in
// modes 1 and 3, else the first seven volume units then the ten mass units.
std::vector<CodedItem> FlowModeRangeUnits(const hart::DeviceRecord& record);
// The seven volume and ten mass flow units in that order.
std::vector<CodedItem> VolumeFlowUnits();
std::vector<CodedItem> MassFlowUnits();

// Page 2.1: reads 1, 14, 15, 144 (gas page, then liquid page) and 150;
// the list by flow mode; 49, then 44 with 14 and 15, then 35 (PV unit,
// upper value, lower 0.0) with 14 and 15; a unit chosen is written at once
// (44, 14, 15) and a refused change leaves the list without a selection.
RangeUnitOptions RangeForm();
inline constexpr const char* kUnitChangeFailedText = "错误: 量程单位修改失败!";
inline constexpr const char* kUnitChangeFailedCaption = "错误";

// Page 2.2: no characteristic; variables 0, 1, 2, 4 by position, the
// decimals by number; a list without a selection sends its byte as read;
// the damping 8046 restores the factory settings.
DampingDisplayOptions DampingForm();

// Page 2.3: 15 then 138; 169, then 139 with both limits (the guard, each
// limit in the lower limit's unit as read); only the limits follow write
// protection; no alarm-current list.
WriteProtectOptions ProtectForm();

// The float and vortex flowmeters that keep their alarm outputs as flow
// parameters (the Hostrane and Ilvarin forms of pages 2.2 and 2.3).
//
// Page 2.2: the display variables 2, 1, 5, 4 by position on 19019 (byte 0)
// and 19042 (byte 1), the alternating display 1 "ON", 0 "OFF" on 19044
// (byte 2) and its content on 19045 (byte 3, the variables' codes); a list
// without a selection sends its byte as read; the damping 8046 restores the
// factory settings. The items are the template's.
DampingDisplayOptions FlowDisplayDampingForm();

// Page 2.3: reads 15, 138, 148; 169, then the alarm current output (19032,
// parameter 3) and, when `contactAlarm` reads it, the contact alarm output
// (19042, parameter 4), each with 149 in requests of `requestLength`
// bytes, then 139 with both limits; the upper limit above 50 %, the lower
// below; the outputs and the limits follow write protection, the
// protection list and both buttons never. Without `contactAlarm` the
// contact list and its caption stay hidden and 149 [4] is never sent.
using OutputRead = std::function<std::uint8_t(const hart::DeviceRecord&)>;
WriteProtectOptions FlowOutputsProtectForm(OutputRead alarmCurrent, OutputRead contactAlarm,
                                           std::size_t requestLength);
inline constexpr std::uint8_t kAlarmCurrentParameter = 3;
inline constexpr std::uint8_t kContactAlarmParameter = 4;

// Pages 2.1 to 2.3 of the float flowmeter (149 in 8 bytes, both outputs)
// and of the line's vortex flowmeter (149 in 14 bytes, the alarm current
// alone, page 2.1 on the template of `rangeTemplateModule`).
void SetFloatConfigurePages(plugin::PluginProfile& p);
void SetLineConfigurePages(plugin::PluginProfile& p, std::string_view rangeTemplateModule);

}  // namespace tvx::pages::vortex
