// The profile of the Mervale pressure-transmitter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace mervale {

// The other maker's transmitters with device parameters by index, for the
// model word "Mervale".
tvx::plugin::PluginProfile Profile();

}  // namespace mervale
