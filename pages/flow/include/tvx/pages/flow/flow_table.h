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
//  - page 2.2's P.V. popup and the capture popup in the Morvane family's
//    form (one poll after the other);
//  - page 4.1 on the standard template with the standard leave messages;
//  - page 6.3 the Lumvar family's three-key test, page 7.2 the standard
//    operating instructions;
//  - the access-word prompt of the protected key mode (password_dlg.h);
//  - its templates (resource module "flow", before "level").
#pragma once

#include <string_view>
#include <vector>

#include "tvx/hart/response_decoders.h"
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

// The family's value-capture popup (page 7.1, mode 250): one poll after
// the other, no wait cursor on closing, an empty unit label at the start.
popups::CaptureOptions CaptureForm();

// The profile of a plug-in that is the family as it stands: the model word
// (a literal that lives as long as the program), the level family's room
// with the changes above.
plugin::PluginProfile Profile(std::string_view modelWord);

}  // namespace tvx::pages::flow
