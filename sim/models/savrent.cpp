// Savrent pressure transmitter: Ostrel's command set, with the sensor record
// (block 48) and calibration data kept in the sensor and on the main board.
#include "pressure/pressure_commands.h"

namespace tvx::sim::models {

namespace {

DeviceModel Make() {
    pressure::TransmitterData d = pressure::BenchTransmitter("savrent", 0x18, "PT-S1");
    d.identity.softwareRevision = 0x13;
    d.dataVersion = 0x23;
    d.outputForm = pressure::OutputForm::Framework;
    d.keysReleased = pressure::kSavrentKeysReleased;
    DeviceModel m = pressure::PressureTransmitter(d);
    pressure::AddSensorMemoryCommands(m);
    return m;
}

}  // namespace

void Register_savrent(ModelRegistry& registry) { registry.add("savrent", Make); }

}  // namespace tvx::sim::models
