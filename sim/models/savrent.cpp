// Savrent pressure transmitter: Ostrel's command set, with the sensor record
// (block 48) and calibration data kept in the sensor and on the main board.
#include "pressure/pressure_commands.h"

namespace tvx::sim::models {

namespace {

DeviceModel MakeSavrent() {
    DeviceModel m = pressure::BenchPressureTransmitter({.name = "savrent", .deviceType = 0x18, .tag = "PT-S1",
                                                        .softwareRevision = 0x13, .dataVersion = 0x23,
                                                        .keysReleased = pressure::kSavrentKeysReleased});
    pressure::AddSensorMemoryCommands(m);
    return m;
}

}  // namespace

void Register_savrent(ModelRegistry& registry) { registry.add("savrent", MakeSavrent); }

}  // namespace tvx::sim::models
