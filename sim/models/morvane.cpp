// Morvane pressure transmitter: the Lumvar family's output block and command
// layer, device variable 4 in ADC counts over the ADC window.
#include "pressure/pressure_commands.h"

namespace tvx::sim::models {

namespace {

DeviceModel Make() {
    pressure::TransmitterData d = pressure::BenchTransmitter("morvane", 0x15, "PT-M1");
    d.identity.softwareRevision = 0x10;
    d.dataVersion = 0x20;
    d.outputForm = pressure::OutputForm::Lumvar;
    d.keysReleased = pressure::kThreeKeysReleased;
    DeviceModel m = pressure::PressureTransmitter(d);
    return m;
}

}  // namespace

void Register_morvane(ModelRegistry& registry) { registry.add("morvane", Make); }

}  // namespace tvx::sim::models
