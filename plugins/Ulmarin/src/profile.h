// The profile of the Ulmarin target flowmeter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace ulmarin {

// The Data.tva section of its print header (pages 5.1 and 5.2).
inline constexpr const char* kPrintSection = "UlmarinPRINT";

// Where the medium temperature compensation page object stands: past the
// single entry of main button 8, so no menu entry leads to it.
inline constexpr int kDensityCompButton = 8;
inline constexpr int kDensityCompSub = 2;

// The target-flow room for the model word "Ulmarin", with the medium
// temperature compensation page that is never shown.
tvx::plugin::PluginProfile Profile();

}  // namespace ulmarin
