// The profile of the Dalvine target flowmeter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace dalvine {

// The Data.tva section of its print header (pages 5.1 and 5.2).
inline constexpr const char* kPrintSection = "DalvinePRINT";

// Menu 7: the user calibration, the density and temperature compensation
// (template 19046, the room's page in its shown form) and the operating
// instructions.
inline constexpr int kDensityCompButton = 7;
inline constexpr int kDensityCompSub = 2;
inline constexpr int kDensityCompDialogId = 19046;

// Brevant's form of the target-flow room with three entries under button 7.
tvx::plugin::PluginProfile Profile();

}  // namespace dalvine
