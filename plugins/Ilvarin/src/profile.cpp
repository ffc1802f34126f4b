/*
 * Passes the model word to the shared line vortex profile and returns the result unchanged.
 */
#include "profile.h"

#include "tvx/pages/vortex/float_table.h"

namespace ilvarin {

tvx::plugin::PluginProfile Profile() { return tvx::pages::vortex::LineVortexProfile("Ilvarin"); }

}  // namespace ilvarin
