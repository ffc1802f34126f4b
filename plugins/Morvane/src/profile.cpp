#include "profile.h"

#include <string>

#include "tvx/pages/morvane/morvane_table.h"
#include "tvx/pages/settings_dlg.h"

namespace morvane {

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::morvane::Profile("Morvane");
    p.AddResourceModule(std::string(kResourceModule));
    // Entry 9.2: the settings page in Morvane's form of the family's.
    p.SetOptions(9, 2, tvx::pages::MorvaneSettingsOptions());
    return p;
}

}  // namespace morvane
