// The flow family's room: the float and vortex flowmeters' menu, page
// table, decoders and profile, derived from the level family's room entry
// by entry, from which each plug-in of the family derives its own:
//
//     tvx::plugin::PluginProfile Profile() { return tvx::pages::flow::Profile("Wendrik"); }
//
// and its language files hold only its own keys (shared text sets "pages",
// "level" and "flow").
//
// What the family changes of the level family's room:
//  - the menu: nine main buttons with 4, 4, 1, 2, 2, 3, 2, 1, 1 entries;
//    entry 4.2 takes key "IDC_BUTTON3" of "FRAME4", entry 9.1 key
//    "IDC_BUTTON2" of "FRAME9" (button 8 "IDC_BUTTON10" and "FRAME10" as
//    the level family's);
//  - the record: the medium record of commands 144 and 145 in place of the
//    displacer parameters, the calibration block without the level
//    family's kept blocks (flow_layouts.h);
//  - the units: the level family's names with "cm." for 48, and the
//    conversion of flows by the medium (flow_conversion.h);
//  - pages 1.3 to 4.2 hidden by placing them, the others when visible;
//  - page 1.4 reads the nameplate and the instrument's medium record and
//    lists the float number, the nameplate dates (from 1900) and the medium
//    (liquid: its density and the float's; gas: density, pressure and
//    temperature); page 2.1 offers the eleven flow units on the standard
//    template with the sensor limits; page 2.3 shows the output
//    characteristic without writing it, display variables 0, 1, 2 and 5
//    and decimals 0 to 3; page 2.4 writes the alarm limits in percent,
//    only the alarm list follows write protection; page 3.1 polls every
//    1000 ms with the flow rows (flow_pv_monitor_dlg.h);
//  - page 2.2's P.V. popup and the capture popup in the form that polls
//    one transaction after the other;
//  - page 4.1 on the standard template with the standard leave messages;
//  - page 4.2 the Lumvar family's zero trim in the PV's flow unit;
//  - page 5.1 the level family's linearity test in flow terms and page 5.2
//    its print header, both in section "PRINT" (flow_linearity_test_dlg.h);
//  - page 6.1 the seven material lists of the flowmeters, page 6.2 the
//    standard self-test with wider captions, page 6.3 the Lumvar family's
//    three-key test with the lamps released at every showing, page 7.2 the
//    standard operating instructions;
//  - page 8.1 the medium, float and product data with the totalizer reset
//    and the plug-in's auxiliary program (production_info_dlg.h);
//  - the access-word prompt of the protected key mode (password_dlg.h);
//  - its templates (resource module "flow", before "level").
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/hart/response_decoders.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/flow/flow_conversion.h"
#include "tvx/pages/materials_dlg.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/three_key_test_dlg.h"
#include "tvx/pages/user_trim_dlg.h"
#include "tvx/plugin/menu_captions.h"
#include "tvx/plugin/profile.h"
#include "tvx/popups/value_capture_dlg.h"

namespace tvx::pages::flow {

inline constexpr std::string_view kResourceModule = "flow";

// The family's menu.
std::vector<int> MenuSizes();

// Where the menu's captions stand in the family's language files.
plugin::MenuCaptions Captions();

// The standard decoded commands with the family's (flow_layouts.h): alarm
// limits, the medium record, the nameplate, the calibration mode and block,
// the reduced output block and three key bytes.
const hart::ResponseDecoder<hart::DeviceRecord>& Decoder();

inline constexpr int kMonitorPauseMs = 1000;

// Page 1.4: the level family's chain with 172 and the medium record (144
// for the liquid record, then 144 for the record of the medium that answer
// named), then block 255 in every case.
DeviceInfoListOptions DeviceListForm();
// What page 1.4 lists of the medium: the type of the first 144 answer and
// the values of the second (kept when a later read fails).
struct ListedMedium {
    std::uint8_t medium = 0;
    float value1 = 0.0f;
    float value2 = 0.0f;
    float value3 = 0.0f;
};
// Its rows: the level family's first 26, the nameplate dates, the float
// number, the medium and the rows of its record (30 to 33 rows).
std::vector<DeviceListRow> DeviceListRows(const std::shared_ptr<const ListedMedium>& medium);
// A nameplate date as "%d-%02d-%02d" of (year byte + 1900, month, day).
std::string NameplateDateText(const std::array<std::uint8_t, 3>& date);

// Page 2.1: the flow units at positions 0 to 10, items "IDC_LIST4001" on.
RangeUnitOptions RangeUnitForm();
// Page 2.3: the characteristic only shown, display variables 0, 1, 2, 5
// ("IDC_LIST1001" to "IDC_LIST1003", "IDC_LIST1006"; 3001 on for the
// second), decimals 0 to 3; a variable without a selection sends the byte
// as read.
DampingDisplayOptions DampingDisplayForm();
// Page 2.4: the alarm limits read third and written with the unit as last
// read for both; only the alarm list follows write protection.
WriteProtectOptions WriteProtectForm();
// Page 3.1: a poll every 1000 ms over statics 19137 (flow) and 19136
// (current), the rows' lists from the language file at each show.
PvMonitorOptions PvMonitorForm();

// Reads what a converting page needs of the medium: command 1, 144 for the
// liquid record, 144 for the record of the medium that answer named (three
// progress steps); `inputs` takes the second record. False at the first
// failure (no box shown here; `inputs` kept as they were).
bool ReadMediumInputs(FlowInputs& inputs);

// Page 4.2: the zero trim in the PV's flow unit (its name also for 253),
// block 9 kept as calibration flow and converted by the medium read on
// showing; no special-unit refusal, block 254 alone after block 0; a
// value without a conversion is refused with kInvalidMediumText.
ZeroTrimOptions ZeroTrimForm();
// Page 6.1: seven lists, the request of 11 bytes laid out by record byte
// with bytes 3, 4, 9, 10 always 1, 2, 1, 2; a failed write the cached
// warning box.
MaterialsOptions MaterialsForm();
// Pages 5.1 and 5.2: the level family's print header in section "PRINT" (no model
// word: the float and vortex plug-ins share one header), the edit cursor
// over 19007 to 19016 and 19055 to 19059 only.
PrintHeaderOptions PrintHeaderForm();
// Page 6.3: the three keys, the lamps released at every showing.
KeyTestOptions KeyTestForm();

// The family's value-capture popup (page 7.1, mode 250): one poll after
// the other, no wait cursor on closing, an empty unit label at the start.
popups::CaptureOptions CaptureForm();
// Page 7.1: the level family's user calibration with sixteen rows, the
// limits at the range, the standard flows through the page's medium factor.
UserTrimOptions UserTrimForm();

// The profile of a plug-in that is the family as it stands: the model word
// (a literal that lives as long as the program), the level family's room
// with the changes above.
plugin::PluginProfile Profile(std::string_view modelWord);

}  // namespace tvx::pages::flow
