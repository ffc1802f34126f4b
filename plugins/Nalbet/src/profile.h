// The profile of the Nalbet displacer level transmitter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace nalbet {

// The level family for the model word "Nalbet".
tvx::plugin::PluginProfile Profile();

}  // namespace nalbet
