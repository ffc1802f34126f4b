// The profile of the Quellan displacer level transmitter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace quellan {

// The Quellan layer for the model word "Quellan".
tvx::plugin::PluginProfile Profile();

}  // namespace quellan
