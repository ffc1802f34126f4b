// Morvane pressure transmitter: the Lumvar family's output block and command
// layer, device variable 4 in ADC counts over the ADC window.
#include "pressure/pressure_commands.h"

namespace tvx::sim::models {

namespace {

DeviceModel MakeMorvane() {
    return pressure::BenchPressureTransmitter({.name = "morvane", .deviceType = 0x15, .tag = "PT-M1",
                                               .softwareRevision = 0x10, .dataVersion = 0x20,
                                               .outputForm = pressure::OutputForm::Lumvar,
                                               .keysReleased = pressure::kThreeKeysReleased});
}

}  // namespace

void Register_morvane(ModelRegistry& registry) { registry.add("morvane", MakeMorvane); }

}  // namespace tvx::sim::models
