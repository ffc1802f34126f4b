/*
 * Passes this plug-in's model word and print section to the shared layer, which builds the
 * profile.
 */
#include "profile.h"

#include "tvx/pages/savrent/savrent_table.h"

namespace savrent {

tvx::plugin::PluginProfile Profile() { return tvx::pages::savrent::Profile("Savrent", kPrintSection); }

}  // namespace savrent
