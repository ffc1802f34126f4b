// The target-flow room: the target flowmeters' menu, page table, decoders
// and unit names, derived from the level room entry by entry. Every target
// flowmeter plug-in derives its own profile from Profile():
//
//     auto p = tvx::pages::target::Profile("<Name>", "<Name>PRINT");
//
// What the room changes of the level room:
//  - the menu: 4, 3, 1, 3, 2, 3, 2, 1, 3 entries. The entries keep the level
//    room's caption keys where their pages came from, so the sub-button keys
//    are not consecutive: 2.2 and 2.3 read "IDC_BUTTON3" and "IDC_BUTTON4"
//    of "FRAME2", 4.2 and 4.3 those of "FRAME4", 7.2 "IDC_BUTTON3" of
//    "FRAME7", 9.3 "IDC_BUTTON4" of "FRAME9"; main button 8 reads
//    "IDC_BUTTON10" of "ListBtn" and its entry "FRAME10";
//  - the pages: 2.2 the damping and local display page (the level room's
//    2.3, with its language section), 2.3 write protection (the level
//    room's 2.4), 4.2 the PV zero, 4.3 the calibration cancel (two rows),
//    7.1 the user flow calibration (target_user_trim_dlg.h), 7.2 the
//    operating instructions (the level room's 7.3), 8.1 the production
//    information; no rerange, sensor trim, temperature compensation or
//    displacer page;
//  - the record: the target data of commands 144 and 145 and the record
//    blocks of 201 and 202 (target_layouts.h);
//  - the units: the family's table and the flow conversion (target_units.h);
//  - page 1.4 lists the target number and the fluid density where the
//    level room lists the displacer; page 2.1 offers the flow units;
//  - page 2.2 with the flow display (totalized flow) and both output
//    characteristics, on the room's template; page 3.1 polls every 1000 ms
//    with the flow rows (target_pv_monitor_dlg.h); page 4.2 the PV zero
//    (target_pv_zero_dlg.h).
// An entry whose page is not yet part of the build has no factory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "tvx/hart/response_decoders.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/density_temp_comp_dlg.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/materials_dlg.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/settings_dlg.h"
#include "tvx/pages/user_trim_dlg.h"
#include "tvx/plugin/menu_captions.h"
#include "tvx/plugin/profile.h"
#include "tvx/popups/value_capture_dlg.h"

namespace tvx::pages::target {

// The room's templates (resources/templates/target), searched first.
inline constexpr std::string_view kResourceModule = "target";

// Page 3.1's pause between two polls.
inline constexpr int kMonitorPauseMs = 1000;

// The room's menu.
std::vector<int> MenuSizes();

// Where the menu's captions stand in the room's language files.
plugin::MenuCaptions Captions();

// Page 1.4: the level room's read chain and rows, the last two captioned
// "靶号" (the nameplate's last text, the target number) and "密度" (the
// measured fluid's density of the target data, "%.03f", no unit).
DeviceInfoListOptions DeviceListForm();

// Page 2.1: the four flow units of the room's template, kg/h, t/h, m3/h,
// l/h, then the special unit (no item: an instrument in it shows no
// selection); the level room's reads and failure box.
RangeUnitOptions RangeUnitForm();

// Page 6.1: the seven installation lists of the room's template on code
// bytes 0 to 6 (positions are codes; a code without an item shows no
// selection and goes back as read), then bytes 7 to 10 as 255.
MaterialsOptions MaterialsForm();

// Page 2.2: the characteristic linear (0) or square root (1), the display
// variables current, percent, primary variable and totalized flow (0, 1,
// 2, 5) and decimals 0 to 3; the template's items; a list without a
// selection sends the byte as read; a choice of characteristic moves the
// focus to "写入".
DampingDisplayOptions DampingDisplayForm();

// Page 4.3: the level room's cancel rows of the zero trim (box 19099, bit
// 0x20, mask 0xDF) and of the temperature calibration (box 19101, bit 0x02,
// mask 0xC5, which cancels the zero trim and the limits too), on the room's
// template; send, read-back and boxes as the level form. Write protection
// disables the zero-trim box and "写入" only; after a failed step the page
// shows the last block-0 answer it had.
inline constexpr int kCancelZeroTrimBox = 19099;
inline constexpr int kCancelTemperatureBox = 19101;
CancelTrimOptions CancelTrimForm();

// Page 7.1: the level room's eleven rows, point file, texts and checks with
// the room's popup (mode 250, device variable 4 unconverted) and no
// conversion of its own (the room's page converts the read-back); a value
// that cannot be shown leaves its field empty.
UserTrimOptions UserTrimForm();

// Page 3.1: the level room's form polled every 1000 ms, rows 3 and 4
// "百分比", "传感器值", "温度值", "累积流量" for codes 1, 4, 3, 5 (no
// selection: 4), starting at 1 and 5.
PvMonitorOptions PvMonitorForm();

// The room's value-acquisition popup (the user flow calibration's), the
// popup's variables form (popups::VariablesCaptureOptions: one poll after
// the other, no wait cursor on closing, an empty unit label at the start)
// showing what the instrument sends, "%.03f", unconverted: modes 0 and 1
// the command-200 reading with "Special", mode 4 the same with "℃" (kept as
// the temperature), mode 250 the first value of command 33 with
// `variablesPoll` as its request, with "Specal"; any other mode empties the
// value and leaves the unit.
inline constexpr std::array<std::uint8_t, 4> kCaptureVariables = popups::kStandardCaptureVariables;
popups::CaptureOptions CaptureForm(std::array<std::uint8_t, 4> variablesPoll = kCaptureVariables);

// The medium temperature compensation (template 19046; Ulmarin gives it no
// menu entry): the temperature and density columns, the density shown in
// kg/m3 for a gas and in g/cm3 for a liquid (sent times 1000), record 0's
// first byte kept under 0xDD before the table goes out, nothing done on
// showing (the page has no show routine of its own).
DensityCompOptions DensityCompForm();

// The same page where a menu entry shows it (Dalvine's 7.2): every show
// reads the target data (144, one step; a failure shows no box and leaves
// the medium unknown) and resets the page.
inline constexpr int kTargetDataCommand = 144;
DensityCompOptions ShownDensityCompForm();

// The level room's decoder with the room's 144, 145, 201 and 202.
const hart::ResponseDecoder<hart::DeviceRecord>& Decoder();

// The room for a plug-in: its model word (a literal that lives as long as
// the program) and the Data.tva section of its print header (pages 5.1 and
// 5.2, the level forms with the flow heads). 9.2 is the room's settings
// page (target_settings_dlg.h).
plugin::PluginProfile Profile(std::string_view modelWord, std::string printSection);

// The room in the form of the models with the settings at 9.1 (Brevant,
// Dalvine): the menu 4, 3, 1, 3, 2, 3, 2, 1, 1, the settings page at 9.1
// with its language section and the caption "IDC_BUTTON2" of "FRAME9", no
// sensor configuration pages; a position without a caption shows "Not
// Found" (main button) or "Not found" (sub-button), padded as a caption.
// Their settings page saves its text record without the ADC configuration
// (SettingsFirstSettingsForm): the temperature compensation follows the
// user calibration.
std::vector<int> SettingsFirstMenuSizes();
SettingsOptions SettingsFirstSettingsForm();
plugin::MenuCaptions SettingsFirstCaptions();
plugin::PluginProfile BrevantProfile(std::string_view modelWord, std::string printSection);

}  // namespace tvx::pages::target
