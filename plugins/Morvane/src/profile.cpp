#include "profile.h"

#include "tvx/pages/morvane/morvane_table.h"

namespace morvane {

tvx::plugin::PluginProfile Profile() { return tvx::pages::morvane::Profile("Morvane"); }

}  // namespace morvane
