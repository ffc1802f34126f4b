/*
 * Builds the plug-in's profile by passing its model word to the shared float table.
 */
#include "profile.h"

#include "tvx/pages/vortex/float_table.h"

namespace hostrane {

tvx::plugin::PluginProfile Profile() { return tvx::pages::vortex::FloatProfile("Hostrane"); }

}  // namespace hostrane
