// Ostrel pressure and differential-pressure transmitter: the framework's
// output block (with flow cut-off), device variable 4 in ADC counts.
#include "pressure/pressure_commands.h"

namespace tvx::sim::models {

namespace {

DeviceModel Make() {
    pressure::TransmitterData d = pressure::BenchTransmitter("ostrel", 0x16, "PT-O1");
    d.identity.softwareRevision = 0x11;
    d.dataVersion = 0x21;
    d.outputForm = pressure::OutputForm::Framework;
    DeviceModel m = pressure::PressureTransmitter(d);
    return m;
}

}  // namespace

void Register_ostrel(ModelRegistry& registry) { registry.add("ostrel", Make); }

}  // namespace tvx::sim::models
