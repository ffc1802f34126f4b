/*
 * Builds the plug-in's profile from the shared Ostrel table, passing its model word and print
 * section.
 */
#include "profile.h"

#include "tvx/pages/ostrel/ostrel_table.h"

namespace ostrel {

tvx::plugin::PluginProfile Profile() { return tvx::pages::ostrel::Profile("Ostrel", kPrintSection); }

}  // namespace ostrel
