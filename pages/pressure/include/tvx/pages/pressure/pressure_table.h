// The pressure-transmitter family's room: its menu, its page table and the
// family's profile, from which each plug-in of the family derives its own.
//
// A plug-in of the family writes only what differs:
//
//     tvx::plugin::PluginProfile Profile() {
//         auto p = tvx::pages::pressure::Profile("Lumvar");
//         p.AddResourceModule("Lumvar");                      // its own templates
//         p.ReplacePage(9, 1, {0, 0, 19053, "CLumvarAdcRangeDlg", &MakePage<CLumvarAdcRangeDlg>});
//         p.SetOptions(3, 1, tvx::pages::PvMonitorOptions{std::chrono::milliseconds(1000)});
//         p.units = &LumvarUnits();
//         return p;
//     }
//
// and its language files hold only its own keys (cmake/TavrixLanguage.cmake,
// shared text sets "pages" and "pressure").
#pragma once

#include <string_view>
#include <vector>

#include "tvx/plugin/profile.h"

namespace tvx::pages::pressure {

// The family's menu: nine main buttons with 4, 4, 1, 4, 2, 3, 2, 3, 4 entries.
std::vector<int> MenuSizes();

// The family's 27 entries in menu order, with the options the family's
// pages take for a plug-in of this model word (the range flag's section
// "TRIMPRESSTOMETER <model>", the print header's "<model>_PRINT"). An entry
// whose page is not yet part of the build has no factory.
std::vector<plugin::PageEntry> PageTable(std::string_view modelWord);

// The profile of a plug-in that is the family as it stands: the model word
// (a text that lives as long as the program, a literal), the menu, the
// page table, the shared resource modules ("pages", "framework"), the
// default unit names and the standard decoded commands.
plugin::PluginProfile Profile(std::string_view modelWord);

}  // namespace tvx::pages::pressure
