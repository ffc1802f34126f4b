// The profile of the Hostrane float flowmeter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace hostrane {

// The float flowmeter of the vortex line for the model word "Hostrane".
tvx::plugin::PluginProfile Profile();

}  // namespace hostrane
