// The profile of the Galvent vortex flowmeter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace galvent {

// The vortex family for the model word "Galvent".
tvx::plugin::PluginProfile Profile();

}  // namespace galvent
