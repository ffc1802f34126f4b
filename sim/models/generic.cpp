// An instrument of a maker the device table does not list: it answers the
// universal and common-practice commands only, so the main program serves
// it with the Normal plug-in. A temperature transmitter in degC.
#include "device_model.h"

namespace tvx::sim::models {

namespace {

DeviceModel MakeGeneric() {
    DeviceModel m;
    m.name = "generic";
    InstrumentState& s = m.state;
    s.identity.manufacturerId = 0xE1;
    s.identity.deviceType = 0x12;
    s.identity.preambles = 5;
    s.identity.universalRevision = 5;
    s.identity.deviceRevision = 2;
    s.identity.softwareRevision = 40;
    s.identity.hardwareRevision = 0x08;
    s.identity.flags = 0;
    s.identity.deviceId = {0x00, 0x30, 0x39};

    s.pvUnit = code::kUnitDegC;
    s.pv = 21.5f;
    s.rangeUnit = code::kUnitDegC;
    s.lowerRange = -50.0f;
    s.upperRange = 150.0f;
    s.damping = 1.0f;
    s.transferFunction = 0;

    s.tag = "TT-204";
    s.descriptor = "BOILER FEED";
    s.message = "TEMPERATURE TRANSMITTER";
    s.date = {3, 6, 123};
    s.finalAssembly = 0x000457;
    s.sensorSerial = 0x0004D2;
    s.sensorUnit = code::kUnitDegC;
    s.sensorUpperLimit = 600.0f;
    s.sensorLowerLimit = -200.0f;
    s.sensorMinSpan = 10.0f;

    s.transmitterVariables = {{0, code::kUnitDegC, 21.5f}};
    AddStandardCommands(m);
    return m;
}

}  // namespace

void Register_generic(ModelRegistry& registry) { registry.add("generic", MakeGeneric); }

}  // namespace tvx::sim::models
