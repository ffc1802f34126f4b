#include "profile.h"

#include <cstdint>
#include <limits>

#include "tvx/pages/device_info_options.h"
#include "tvx/pages/pressure/pressure_table.h"

namespace normal {

// The instrument may be of any maker, so the plug-in only reads what every
// HART instrument answers: one main button with the device information page
// (commands 0, 12, 14 and 15) of the standard table. The software revision
// of another maker's instrument says nothing about what this plug-in
// supports, so page 1.1 never warns about it.
tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::pressure::Profile("Normal");
    p.SetMenu({1});
    p.SetOptions(1, 1, tvx::pages::DeviceInfoOptions{std::numeric_limits<std::uint8_t>::max()});
    return p;
}

}  // namespace normal
