// The profile of the Xarvel float flowmeter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace xarvel {

// The flow family for the model word "Xarvel": nine range units in its own
// order, three-entry display lists on 2.3, the materials from its own
// section, the two-group settings page, padded no-caption texts.
tvx::plugin::PluginProfile Profile();

}  // namespace xarvel
