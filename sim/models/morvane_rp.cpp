// Morvane_RP pressure transmitter: Ostrel's command set.
#include "pressure/pressure_commands.h"

namespace tvx::sim::models {

namespace {

// Leaves outputForm and keysReleased unset, so their defaults apply, whereas Morvane sets both to
// the Lumvar form and three released keys.
DeviceModel MakeMorvaneRp() {
    return pressure::BenchPressureTransmitter({.name = "morvane_rp", .deviceType = 0x17, .tag = "PT-R1",
                                               .softwareRevision = 0x0F, .dataVersion = 0x22});
}

}  // namespace

// Must use the same name as .name above.
void Register_morvane_rp(ModelRegistry& registry) { registry.add("morvane_rp", MakeMorvaneRp); }

}  // namespace tvx::sim::models
