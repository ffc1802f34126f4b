// The profile of the Norvel pressure-transmitter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace norvel {

// The other maker's transmitters with device parameters by index, for the
// model word "Norvel", with the damping page of a linear-only instrument.
tvx::plugin::PluginProfile Profile();

}  // namespace norvel
