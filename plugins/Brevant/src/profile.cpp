/*
 * Hands the shared target-flow builder Brevant's model word and print section.
 */
#include "profile.h"

#include "tvx/pages/target/target_table.h"

namespace brevant {

tvx::plugin::PluginProfile Profile() { return tvx::pages::target::BrevantProfile("Brevant", kPrintSection); }

}  // namespace brevant
