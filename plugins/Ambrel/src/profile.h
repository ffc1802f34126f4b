// The profile of the Ambrel float flowmeter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace ambrel {

// The flow family for the model word "Ambrel": no key-test entry, eleven
// range units of which ten are listed, the damping-only page 2.3 on its
// own template, padded no-caption texts.
tvx::plugin::PluginProfile Profile();

}  // namespace ambrel
