// The profile of the Morvane_RP pressure transmitter plug-in.
#pragma once

#include <string_view>

#include "tvx/plugin/profile.h"

namespace morvane_rp {

// The model word: its language files are Morvane_RP_CH.INI and _EN.INI.
inline constexpr const char* kModelWord = "Morvane_RP";
// The Data.tva section of its print header (pages 5.1 and 5.2).
inline constexpr const char* kPrintSection = "MorvaneRPPRINT";
// Its own templates (resources/templates/Morvane_RP): page 9.2 without the
// printed record.
inline constexpr std::string_view kResourceModule = "Morvane_RP";

// The Ostrel frame for the model word "Morvane_RP": the Morvane family's
// zero-trim page at 4.3, the compensation read-back without the
// temperature channel at 8.2, the special functions without the printed
// record at 9.2.
tvx::plugin::PluginProfile Profile();

}  // namespace morvane_rp
