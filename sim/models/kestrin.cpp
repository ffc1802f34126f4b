// Kestrin pressure transmitter: the instrument the standard pages are tested against.
#include "device_model.h"

namespace tvx::sim::models {

namespace {

DeviceModel MakeKestrin() {
    DeviceModel m;
    m.name = "kestrin";
    InstrumentState& s = m.state;
    s.identity.manufacturerId = 0xC5;
    s.identity.deviceType = 0x0A;
    s.identity.preambles = 5;
    s.identity.universalRevision = 5;
    s.identity.deviceRevision = 3;
    s.identity.softwareRevision = 12;
    s.identity.hardwareRevision = 0x0A;
    s.identity.flags = 0;
    s.identity.deviceId = {0x12, 0x34, 0x56};

    s.pvUnit = code::kUnitKpa;
    s.pv = 42.5f;
    s.rangeUnit = code::kUnitKpa;
    s.lowerRange = 0.0f;
    s.upperRange = 100.0f;
    s.damping = 0.5f;
    s.transferFunction = 0;
    s.alarmSelect = 0;
    s.writeProtect = 0;
    s.privateLabel = 0xC5;

    s.tag = "PT-101";
    s.descriptor = "TEST BENCH PT";
    s.message = "KESTRIN PRESSURE TRANSMITTER";
    s.date = {16, 12, 124};
    s.finalAssembly = 0x0A1B2C;
    s.sensorSerial = 0x00BEEF;
    s.sensorUnit = code::kUnitKpa;
    s.sensorUpperLimit = 250.0f;
    s.sensorLowerLimit = -250.0f;
    s.sensorMinSpan = 2.5f;

    s.dynamicVariables = {{1, code::kUnitDegC, 23.4f}};
    s.transmitterVariables = {{0, code::kUnitKpa, 0.0f}, {1, code::kUnitDegC, 23.4f}, {2, code::kUnitMilliamp, 0.0f}};
    AddStandardCommands(m);
    return m;
}

}  // namespace

void Register_kestrin(ModelRegistry& registry) { registry.add("kestrin", MakeKestrin); }

}  // namespace tvx::sim::models
