// The profile of the Savrent pressure transmitter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace savrent {

// The Data.tva section of its print header (pages 5.1 and 5.2).
inline constexpr const char* kPrintSection = "SavrentRPPRINT";

// The Savrent layer for the model word "Savrent".
tvx::plugin::PluginProfile Profile();

}  // namespace savrent
