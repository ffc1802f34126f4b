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
//    room's 2.4), 4.2 the PV zero, 4.3 the calibration cancel, 7.2 the
//    operating instructions (the level room's 7.3), 8.1 the production
//    information; no rerange, sensor trim, temperature compensation or
//    displacer page;
//  - the record: the target data of commands 144 and 145 and the record
//    blocks of 201 and 202 (target_layouts.h);
//  - the units: the family's table and the flow conversion (target_units.h);
//  - page 3.1 polls every 1000 ms.
// An entry whose page is not yet part of the build has no factory.
#pragma once

#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "tvx/hart/response_decoders.h"
#include "tvx/plugin/menu_captions.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::target {

// The room's templates (resources/templates/target), searched first.
inline constexpr std::string_view kResourceModule = "target";

// Page 3.1's pause between two polls.
inline constexpr int kMonitorPauseMs = 1000;

// The room's menu.
std::vector<int> MenuSizes();

// Where the menu's captions stand in the room's language files.
plugin::MenuCaptions Captions();

// The level room's decoded commands with the room's 144, 145, 201 and 202.
std::span<const hart::DecodedCommand<hart::DeviceRecord>> DecodedCommands();
const hart::ResponseDecoder<hart::DeviceRecord>& Decoder();

// The room for a plug-in: its model word (a literal that lives as long as
// the program) and the Data.tva section of its print header (pages 5.1 and
// 5.2).
plugin::PluginProfile Profile(std::string_view modelWord, std::string printSection);

}  // namespace tvx::pages::target
