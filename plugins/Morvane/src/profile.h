// The profile of the Morvane pressure-transmitter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace morvane {

// The Morvane family's table as it stands, for the model word "Morvane".
tvx::plugin::PluginProfile Profile();

}  // namespace morvane
