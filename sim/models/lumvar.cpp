// Lumvar pressure transmitter: the Lumvar family's output block, device
// variable 4 in ADC counts over the ADC window.
#include "pressure/pressure_commands.h"

namespace tvx::sim::models {

namespace {

DeviceModel MakeLumvar() {
    return pressure::BenchPressureTransmitter({.name = "lumvar", .deviceType = 0x14, .tag = "PT-L1",
                                               .softwareRevision = 0x20, .dataVersion = 0x24,
                                               .outputForm = pressure::OutputForm::Lumvar,
                                               .keysReleased = pressure::kThreeKeysReleased});
}

}  // namespace

void Register_lumvar(ModelRegistry& registry) { registry.add("lumvar", MakeLumvar); }

}  // namespace tvx::sim::models
