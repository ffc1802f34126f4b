// The profile of the Kestrin_RP pressure-transmitter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace kestrin_rp {

const tvx::plugin::PluginProfile& Profile();

}  // namespace kestrin_rp
