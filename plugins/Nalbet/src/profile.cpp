/*
 * Takes the plug-in's whole profile from the shared level table.
 */
#include "profile.h"

#include "tvx/pages/level/level_table.h"

namespace nalbet {

tvx::plugin::PluginProfile Profile() { return tvx::pages::level::Profile("Nalbet"); }

}  // namespace nalbet
