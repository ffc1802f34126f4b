/*
 * Builds the plug-in's profile by taking the shared capacitive one and replacing the forms of
 * pages 2.2 and 9.2.
 */
#include "profile.h"

#include "tvx/pages/target/target_capacitive_table.h"

namespace zelvain {

tvx::plugin::PluginProfile Profile() {
    namespace target = tvx::pages::target;
    auto p = target::CapacitiveProfile("Zelvain", kPrintSection);
    p.SetOptions(2, 2, target::ThreeVariableDisplayForm());
    // With this form, switching the cut-off off leaves the stored threshold unchanged.
    p.SetOptions(9, 2, target::CapacitiveSettingsForm(false));
    return p;
}

}  // namespace zelvain
