// The profile of the Ostrel pressure and differential-pressure transmitter
// plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace ostrel {

// The Data.tva section of its print header (pages 5.1 and 5.2).
inline constexpr const char* kPrintSection = "OstrelRPPRINT";

// The Ostrel frame for the model word "Ostrel".
tvx::plugin::PluginProfile Profile();

}  // namespace ostrel
