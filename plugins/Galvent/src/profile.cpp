/*
 * Delegates to the shared vortex pages, adding nothing but the model word.
 */
#include "profile.h"

#include "tvx/pages/vortex/vortex_table.h"

namespace galvent {

tvx::plugin::PluginProfile Profile() { return tvx::pages::vortex::Profile("Galvent"); }

}  // namespace galvent
