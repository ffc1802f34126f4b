/*
 * Hands the model word to the shared profile builder for device parameters read by index, adding
 * nothing of its own.
 */
#include "profile.h"

#include "tvx/pages/pressure/indexed_parameter_table.h"

namespace mervale {

tvx::plugin::PluginProfile Profile() { return tvx::pages::pressure::IndexedParameterProfile("Mervale"); }

}  // namespace mervale
