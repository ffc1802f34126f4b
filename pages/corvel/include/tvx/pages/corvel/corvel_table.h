// The torque-tube room: the menu, page table, decoders and torque-tube
// values of the displacer and torque-tube level instruments, derived from
// the level room entry by entry. Every plug-in of the room derives its own
// profile from Profile():
//
//     auto p = tvx::pages::corvel::Profile("<Name>", "<Name>PRINT");
//
// What the room changes of the level room:
//  - the menu: 4, 3, 1, 4, 2, 3, 2, 1, 1 entries. The moved pages keep the
//    level room's caption keys, so 2.2 and 2.3 read "IDC_BUTTON3" and
//    "IDC_BUTTON4" of "FRAME2" and 9.1 "IDC_BUTTON2" of "FRAME9"; main
//    button 8 reads "IDC_BUTTON10" of "ListBtn" and its entry "FRAME10";
//    a position without a caption shows "Not Found" (main button) or "Not
//    found" (entry), padded to 10 as a caption is;
//  - the pages: 2.2 damping and display (the level room's 2.3), 2.3 write
//    protection (2.4), 7.2 the operating instructions (7.3), 9.1 the
//    settings (9.2), each with its language section; no re-ranging,
//    temperature compensation or sensor configuration page;
//  - page 1.3 takes the date in three lists and writes tag, assembly
//    number and date each on its own (TagDateForm);
//  - the record: blocks 17 to 25 of 201 and 202 are the torque-tube values
//    (TorqueTube), blocks 2 and 4 are general blocks;
//  - the forms of 2.1 (units of level, interface and density), 2.2 (one
//    output item, one display variable), 2.3 (no alarm limits, nothing
//    locked) and 3.1 (seven variables for rows 3 and 4, a poll a second);
//  - the calibrations in percent, 4.2 to 4.4 and 7.1 with its G step
//    (corvel_calibration.h);
//  - 6.1 with the nameplate, the four-key test 6.3 and the displacer and
//    torque-tube parameters 8.1 (corvel_service_pages.h).
// The room's templates are the resource module "corvel", its texts the
// set resources/texts/corvel.
// The room also holds the Elvaro forms of the two-float transmitters
// (elvaro_*.h, namespace elvaro: decoders, calibration pages in length
// units, monitor and service pages, probe pages of menu 8, page 9.1),
// which Elvaro's profile sets at its entries.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/tag_date_options.h"
#include "tvx/plugin/menu_captions.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::corvel {

// The room's templates (resources/templates/corvel), searched first.
inline constexpr std::string_view kResourceModule = "corvel";

// The room's menu.
std::vector<int> MenuSizes();

// Where the menu's captions stand in the room's language files.
plugin::MenuCaptions Captions();

// Page 1.3: the year (2000 to 2030), month and day lists of the room's
// template; the tag, the assembly number and the date each written on its
// own, the tag with the date as last read, the date with the tag as
// entered; no check of the date, the assembly number refused above
// 16777215 with the level room's box.
TagDateOptions TagDateForm();

// The HART code of kg/m3, the one unit the room adds to the level room's.
inline constexpr std::uint8_t kUnitKilogramPerCubicMetre = 92;

// Page 2.1: m, cm, mm, g/cm3 and kg/m3, the template's items; any other
// unit (the special unit too) shows no selection and goes back as read.
RangeUnitOptions RangeUnitForm();

// Page 2.2: the output list of one item (linear, code 0, "IDC_LIST2001"),
// the one display variable of the template (codes 0 to 3 and 9; a list
// without a selection sends the byte as read); the template lacks the
// second variable and both decimals, which go out as 0. A choice of output
// or display moves the focus to "读取".
DampingDisplayOptions DampingDisplayForm();

// Page 2.3: command 15 alone, no alarm limits, and nothing locked by write
// protection, so that it can always be lifted here.
WriteProtectOptions WriteProtectForm();

// Page 3.1: a poll every second, rows 3 and 4 on the seven variables
// "百分比", "温度值", "传感器值1", "工作G值", "扭力管温度", "传感器值2" and
// "传感器值3" (codes 1, 3, 4, 8, 7, 5, 6; any other position asks 4),
// starting on "百分比" and "温度值"; a choice keeps the row's value until
// the next poll.
PvMonitorOptions PvMonitorForm();
inline constexpr int kMonitorPauseMs = 1000;

// The torque-tube values of the record by their meaning (blocks 17 to 25;
// block 22's two values are stored only and not named).
struct TorqueTubeValues {
    float lowTempCoef = 0;          // block 17
    float highTempCoef = 0;         // block 18
    float calibratedG = 0;          // block 19
    std::uint8_t material = 0;      // block 20, its byte: 1 to 4 correct G by temperature
    float manualG = 0;              // block 20, its value
    float zeroWeight = 0;           // block 21, first value
    float fullWeight = 0;           // block 21, second value
    float designLightDensity = 0;   // block 23, first value
    float designHeavyDensity = 0;   // block 23, second value (the design density of a level)
    float tubeTemperature = 0;      // block 24
    std::uint8_t tubeTemperatureMode = 0;   // block 25, its byte
};
TorqueTubeValues TorqueTube(const hart::DeviceRecord& record);

// The level room's decoder with 201 and 202 keeping only blocks 17 to 25
// apart.
const hart::ResponseDecoder<hart::DeviceRecord>& Decoder();

// The room for a plug-in: its model word (a literal that lives as long as
// the program) and the Data.tva section of its print header (pages 5.1 and
// 5.2).
plugin::PluginProfile Profile(std::string_view modelWord, std::string printSection);

}  // namespace tvx::pages::corvel
