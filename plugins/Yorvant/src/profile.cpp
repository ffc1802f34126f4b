/*
 * Builds Yorvant's profile from the shared capacitive form and its print section.
 */
#include "profile.h"

#include "tvx/pages/target/target_capacitive_table.h"

namespace yorvant {

tvx::plugin::PluginProfile Profile() { return tvx::pages::target::CapacitiveProfile("Yorvant", kPrintSection); }

}  // namespace yorvant
