// Ostrel pressure and differential-pressure transmitter: the framework's
// output block (with flow cut-off), device variable 4 in ADC counts.
#include "pressure/pressure_commands.h"

namespace tvx::sim::models {

namespace {

DeviceModel MakeOstrel() {
    return pressure::BenchPressureTransmitter({.name = "ostrel", .deviceType = 0x16, .tag = "PT-O1",
                                               .softwareRevision = 0x10, .dataVersion = 0x21});
}

}  // namespace

void Register_ostrel(ModelRegistry& registry) { registry.add("ostrel", MakeOstrel); }

}  // namespace tvx::sim::models
