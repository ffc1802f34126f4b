#include "profile.h"

#include "tvx/pages/target/target_table.h"

namespace ulmarin {

tvx::plugin::PluginProfile Profile() { return tvx::pages::target::Profile("Ulmarin", kPrintSection); }

}  // namespace ulmarin
