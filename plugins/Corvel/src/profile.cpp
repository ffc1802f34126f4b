/*
 * Builds the plug-in's profile from the shared one, under its own names.
 */
#include "profile.h"

#include "tvx/pages/corvel/corvel_table.h"

namespace corvel {

tvx::plugin::PluginProfile Profile() { return tvx::pages::corvel::Profile("Corvel", "CorvelPRINT"); }

}  // namespace corvel
