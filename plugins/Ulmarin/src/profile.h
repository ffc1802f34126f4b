// The profile of the Ulmarin target flowmeter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace ulmarin {

// The Data.tva section of its print header (pages 5.1 and 5.2).
inline constexpr const char* kPrintSection = "UlmarinPRINT";

// The target-flow room for the model word "Ulmarin".
tvx::plugin::PluginProfile Profile();

}  // namespace ulmarin
