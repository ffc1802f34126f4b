// The profile of the Morvane pressure-transmitter plug-in.
#pragma once

#include <string_view>

#include "tvx/plugin/profile.h"

namespace morvane {

// The plug-in's own resource module (resources/templates/Morvane), searched
// before the family's.
inline constexpr std::string_view kResourceModule = "Morvane";

// The Morvane family's table, for the model word "Morvane", with the
// plug-in's differences.
tvx::plugin::PluginProfile Profile();

}  // namespace morvane
