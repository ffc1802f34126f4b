// The profile of the Kestrin_RP pressure-transmitter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace kestrin_rp {

tvx::plugin::PluginProfile Profile();

}  // namespace kestrin_rp
