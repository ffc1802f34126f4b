// The profile of the Morvane_RP pressure transmitter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace morvane_rp {

// The model word: its language files are Morvane_RP_CH.INI and _EN.INI.
inline constexpr const char* kModelWord = "Morvane_RP";
// The Data.tva section of its print header (pages 5.1 and 5.2).
inline constexpr const char* kPrintSection = "MorvaneRPPRINT";

// The Ostrel frame for the model word "Morvane_RP", with the Morvane
// family's zero-trim page at 4.3.
tvx::plugin::PluginProfile Profile();

}  // namespace morvane_rp
