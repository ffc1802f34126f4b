// Lumvar pressure transmitter: the Lumvar family's output block, device
// variable 4 in ADC counts over the ADC window.
#include "pressure/pressure_commands.h"

namespace tvx::sim::models {

namespace {

DeviceModel Make() {
    pressure::TransmitterData d = pressure::BenchTransmitter("lumvar", 0x14, "PT-L1");
    d.identity.softwareRevision = 0x20;
    d.dataVersion = 0x24;
    d.outputForm = pressure::OutputForm::Lumvar;
    d.keysReleased = pressure::kThreeKeysReleased;
    DeviceModel m = pressure::PressureTransmitter(d);
    return m;
}

}  // namespace

void Register_lumvar(ModelRegistry& registry) { registry.add("lumvar", Make); }

}  // namespace tvx::sim::models
