// The profile of the Brevant target flowmeter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace brevant {

// The Data.tva section of its print header (pages 5.1 and 5.2).
inline constexpr const char* kPrintSection = "BrevantPRINT";

// The target-flow room with the settings at 9.1, for the model word "Brevant".
tvx::plugin::PluginProfile Profile();

}  // namespace brevant
