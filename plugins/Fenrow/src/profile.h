// The profile of the Fenrow pressure transmitter plug-in: the pressure
// family's page table with its own menu, its own command set and decoders
// (tvx/pages/fenrow/fenrow_commands.h) and its forms of the menu-1 pages.
#pragma once

#include "tvx/plugin/profile.h"

namespace fenrow {

// The menu: nine main buttons with 4, 4, 1, 3, 2, 2, 2, 3 and 1 entries
// (no 4.4, no 6.3, 9.1 alone).
inline constexpr int kMenu[] = {4, 4, 1, 3, 2, 2, 2, 3, 1};

tvx::plugin::PluginProfile Profile();

}  // namespace fenrow
