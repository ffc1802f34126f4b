// The profile of the Ilvarin vortex flowmeter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace ilvarin {

// The vortex flowmeter of the line with the flow configuration, for the
// model word "Ilvarin".
tvx::plugin::PluginProfile Profile();

}  // namespace ilvarin
