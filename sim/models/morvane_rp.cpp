// Morvane_RP pressure transmitter: Ostrel's command set.
#include "pressure/pressure_commands.h"

namespace tvx::sim::models {

namespace {

DeviceModel Make() {
    pressure::TransmitterData d = pressure::BenchTransmitter("morvane_rp", 0x17, "PT-R1");
    d.identity.softwareRevision = 0x12;
    d.dataVersion = 0x22;
    d.outputForm = pressure::OutputForm::Framework;
    DeviceModel m = pressure::PressureTransmitter(d);
    return m;
}

}  // namespace

void Register_morvane_rp(ModelRegistry& registry) { registry.add("morvane_rp", Make); }

}  // namespace tvx::sim::models
