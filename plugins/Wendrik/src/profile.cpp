/*
 * Hands the word "Wendrik" to the shared flow family's profile maker.
 */
#include "profile.h"

#include "tvx/pages/flow/flow_table.h"

namespace wendrik {

tvx::plugin::PluginProfile Profile() { return tvx::pages::flow::Profile("Wendrik"); }

}  // namespace wendrik
