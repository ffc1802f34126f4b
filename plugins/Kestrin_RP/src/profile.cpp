#include "profile.h"

#include "tvx/pages/pressure/pressure_table.h"

namespace kestrin_rp {

// The pressure family's table as it stands.
tvx::plugin::PluginProfile Profile() { return tvx::pages::pressure::Profile("Kestrin_RP"); }

}  // namespace kestrin_rp
