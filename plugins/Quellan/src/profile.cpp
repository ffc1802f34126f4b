/*
 * Takes the plug-in's profile from the shared Quellan pages.
 */
#include "profile.h"

#include "tvx/pages/quellan/quellan_table.h"

namespace quellan {

tvx::plugin::PluginProfile Profile() { return tvx::pages::quellan::Profile("Quellan"); }

}  // namespace quellan
