// The profile of the Corvel displacer and torque-tube level transmitter
// plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace corvel {

// The torque-tube room for the model word "Corvel", its print header in
// "CorvelPRINT".
tvx::plugin::PluginProfile Profile();

}  // namespace corvel
