// The profile of the Wendrik float flowmeter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace wendrik {

// The flow family for the model word "Wendrik".
tvx::plugin::PluginProfile Profile();

}  // namespace wendrik
