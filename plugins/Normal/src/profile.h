// The profile of the Normal plug-in: the plug-in the main program loads for
// an instrument that has no plug-in of its own (its device type is not in
// DEVICE.CFG, or the file named there is not in the program folder).
#pragma once

#include "tvx/plugin/profile.h"

namespace normal {

tvx::plugin::PluginProfile Profile();

}  // namespace normal
