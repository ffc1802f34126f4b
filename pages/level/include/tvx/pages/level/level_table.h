// The level family's room: the displacer and target-flow instruments'
// menu, page table, decoders and profile, from which each plug-in of the
// family derives its own.
//
// A plug-in of the family writes only what differs:
//
//     tvx::plugin::PluginProfile Profile() {
//         auto p = tvx::pages::level::Profile("Nalbet");
//         p.AddResourceModule("<Name>");          // templates of its own
//         p.ReplacePage(8, 1, {...});             // a page that differs
//         return p;
//     }
//
// and its language files hold only its own keys (cmake/TavrixLanguage.cmake,
// shared text sets "pages" and "level").
//
// What the family changes of the standard plug-in:
//  - the menu: nine main buttons with 4, 4, 1, 4, 2, 3, 3, 1, 3 entries;
//    main button 8 takes key "IDC_BUTTON10" of "ListBtn" and its entry
//    section "FRAME10", entry 9.3 key "IDC_BUTTON4" of "FRAME9"; a main
//    button outside the menu reads "Not Found";
//  - the record: the alarm limits, displacer parameters, nameplate and
//    calibration slots of the level instruments (level_layouts.h);
//  - the units: the family's unit names and lengths in millimetres in the
//    calibration blocks (level_units.h);
//  - page 1.2 leaves the focus where it is after a fill; page 1.3 has no
//    descriptor or message field (its tag write sends the descriptor back
//    as last read) and refuses a date or an assembly number with a warning
//    box; page 1.4 reads the displacer and the nameplate as well and lists
//    them in five more rows; page 2.1 shows no sensor limits and offers the
//    four level units of its template; page 2.3 is the Lumvar family's
//    display page with three display variables, decimals 0 to 3 and a
//    linear output only; page 2.4 writes the alarm limits too; page 3.1
//    polls every 300 ms with fixed row lists (level_pv_monitor_dlg.h);
//    page 4.1 on the family's template, its leave messages with one "!";
//    page 4.2 the limit calibration in the PV unit (level_sensor_trim_dlg.h),
//    4.3 the fixed-point trim with its capture popup (fixed_point_trim_dlg.h),
//    4.4 the cancel page with the family's four rows; page 7.1 the user
//    calibration of 2 to 11 points (level_user_trim_dlg.h) and 7.2 the
//    temperature compensation with levels in the PV unit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/hart/response_decoders.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/key_test_dlg.h"
#include "tvx/pages/loop_current_dlg.h"
#include "tvx/pages/materials_dlg.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/tag_date_options.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/pages/user_trim_dlg.h"
#include "tvx/plugin/menu_captions.h"
#include "tvx/plugin/profile.h"
#include "tvx/popups/value_capture_dlg.h"

namespace tvx::pages::level {

// The family's templates (resources/templates/level), searched first.
inline constexpr std::string_view kResourceModule = "level";

// Page 1.1 warns above this software revision.
inline constexpr int kRevisionLimit = 16;

inline constexpr const char* kCalibrationLeftText = "回路电流校准未退出，系统将自动退出!";
inline constexpr const char* kTestLeftText = "回路电流测试未退出，系统将自动退出!";

// The family's menu.
std::vector<int> MenuSizes();

// The family's 25 entries in menu order, with the options the family's
// pages take. An entry whose page is not yet part of the build has no
// factory.
std::vector<plugin::PageEntry> PageTable(std::string_view modelWord);

// Where the menu's captions stand in the family's language files.
plugin::MenuCaptions Captions();

inline constexpr const char* kDateRefusalText = "输入日期数据不合理!";
inline constexpr const char* kWarningCaption = "警告";

// Page 1.3's refusals.
TagDateOptions TagDateForm();

// Page 6.1: the seven installation codes, items from the template.
inline constexpr const char* kMaterialsReadFailedText = "读取信息失败!";
inline constexpr const char* kCommandFailedText = "命令发送失败!";
MaterialsOptions MaterialsForm();

// Page 6.3: the three local keys ZERO, SPAN and MODE.
inline constexpr int kKeyButtonWaitMs = 800;
inline constexpr const char* kKeyTestLeftText = "未退出按键检测，系统将自动退出!";
PictureKeyTestOptions KeyTestForm();

// Page 1.4: the standard chain with the displacer (twice), block 19 and
// the nameplate, then block 255 in every case.
DeviceInfoListOptions DeviceListForm();
// Its 30 rows: the standard 25 with the fixed titles "产品编号" (message),
// "仪表型号" (descriptor) and "工位号" (tag) in rows 8 to 10, then the
// inspector, the two nameplate dates, the displacer number and the
// displacer height (mm, no unit).
std::vector<DeviceListRow> DeviceListRows();
// A nameplate date as "%04d-%02d-%02d" (each byte counted from zero,
// the year from 2000).
std::string NameplateDateText(const std::array<std::uint8_t, 3>& date);

// Page 2.1: m, cm, mm, g/cm3 and the special unit; the items of the
// template; a failed unit change in a warning box.
RangeUnitOptions RangeUnitForm();

// Page 2.3: the output list of one item (linear, code 0), display
// variables 0 to 2 and decimals 0 to 3; a list without a selection sends
// the byte as read; a choice of output moves the focus to "读取".
DampingDisplayOptions DampingDisplayForm();

// Page 2.4: the alarm limits read third and written with the lower limit's
// unit for both; the alarm list 0 and 1.
WriteProtectOptions WriteProtectForm();

// Page 3.1: a poll every 300 ms, the primary graph over 19137 and the
// current graph over 19136, the fixed Chinese row lists (rows 3 and 4
// "百分比", "传感器值", "温度值" for codes 1, 4 and 3), the focus on 19031.
PvMonitorOptions PvMonitorForm();
inline constexpr int kMonitorPauseMs = 300;

// Page 4.1's messages.
LoopCurrentOptions LoopCurrentForm();

inline constexpr const char* kCancelReadFailedText = "命令发送失败!";
inline constexpr const char* kCancelFailedText = "取消校准失败!";

// Page 4.4: the upper limit, lower limit, fixed-point trim and temperature
// calibration rows (cancelling a limit cancels the trim, cancelling the
// temperature calibration all four), "写入" at 19001, the read-back of
// block 0 within the send (progress 4), the page's own warning boxes; a
// click on a limit's box ticks the trim's box while the trim is in force.
CancelTrimOptions CancelTrimForm();

inline constexpr int kMostReadUserPoints = 16;
inline constexpr const char* kTooManyPointsText = "校准点数不合理!";
inline constexpr const char* kUserTrimSpecialUnitText = "校准单位不能是Specal,建议更改主变量单位为mm";

// Page 7.1 (level_user_trim_dlg.h): eleven rows, the level popup in mode
// 250, the calibration values in the PV unit, a read-back of up to 16
// points (more: "校准点数不合理!", none read), "是" / "否" and "n点" for the
// state, the spread limits preset to 100.000 and 0.000, the point file
// with the keys DEMARCATEFLUX00 to DEMARCATEFLUX10, "%.03f" values.
UserTrimOptions UserTrimForm();

// Page 7.2: the standard temperature compensation with the levels in the
// PV unit (kept in millimetres, unit byte 12 as sent), the level popup,
// the read-back text "经过T点温度, P点液位补偿校准!" and the first flags
// kept with 0xC5; counts outside the table refused (from the instrument and
// from a record), a download in a PV unit the family cannot convert refused.
TempCompOptions TempCompForm();
std::string TempCompReadBackText(int temperatures, int levels);

// The family's value-acquisition popup (pages 7.1 and 7.2): one poll after
// the other, no wait cursor on closing, an empty unit label at the start;
// modes 0 and 1 show "%.03f" of the reading (mm) in the PV unit with the
// unit's name, mode 4 "%.03f" of the raw reading with "℃". A PV unit the
// family does not convert shows "当前单位为不支持的单位!" once per opening
// and the readings unconverted.
popups::CaptureOptions CaptureForm();

// The standard decoded commands with the family's (level_layouts.h):
// alarm limits, displacer parameters, nameplate, the calibration block by
// its number, the reduced output block and three key bytes.
const hart::ResponseDecoder<hart::DeviceRecord>& Decoder();

// The profile of a plug-in that is the family as it stands: the model word
// (a text that lives as long as the program, a literal), the menu and its
// captions, the page table, the resource modules ("level", "pages",
// "framework"), the family's unit names and decoders.
plugin::PluginProfile Profile(std::string_view modelWord);

}  // namespace tvx::pages::level
