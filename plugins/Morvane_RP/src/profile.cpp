#include "profile.h"

#include <string>
#include <utility>

#include "tvx/pages/ostrel/ostrel_table.h"
#include "tvx/pages/settings_dlg.h"

namespace morvane_rp {

tvx::plugin::PluginProfile Profile() {
    namespace ostrel = tvx::pages::ostrel;
    auto p = ostrel::Profile(kModelWord, kPrintSection);
    p.AddResourceModule(std::string(kResourceModule));
    ostrel::UseZeroTrim(p);
    // Page 8.2 reads the table as the standard page does: no block 8, no
    // calibration temperatures.
    p.SetOptions(8, 2, ostrel::TempCompForm(false));
    // Page 9.2 saves the record from 19001 and prints nothing.
    tvx::pages::SettingsOptions settings = ostrel::SettingsForm();
    settings.frame->printedRecord = false;
    p.SetOptions(9, 2, std::move(settings));
    return p;
}

}  // namespace morvane_rp
