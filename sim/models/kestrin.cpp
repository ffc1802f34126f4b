// Kestrin pressure transmitter: the instrument the standard pages are tested
// against. Its device-specific commands are the pressure groups (sim/pressure).
#include "model_setup.h"
#include "pressure/pressure_commands.h"

namespace tvx::sim::models {

namespace {

DeviceModel MakeKestrin() {
    DeviceModel m = StandardModel("kestrin", {.manufacturerId = 0xC5,
                                              .deviceType = 0x0A,
                                              .deviceRevision = 3,
                                              .softwareRevision = 12,
                                              .hardwareRevision = 0x0A,
                                              .deviceId = {0x12, 0x34, 0x56}});
    InstrumentState& s = m.state;
    s.pv = 42.5f;
    SetRange(s, {.unit = code::kUnitKpa, .lower = 0.0f, .upper = 100.0f, .damping = 0.5f});
    s.writeProtect = 0;
    s.privateLabel = 0xC5;
    SetLabels(s, {.tag = "PT-101",
                  .descriptor = "TEST BENCH PT",
                  .message = "KESTRIN PRESSURE TRANSMITTER",
                  .date = {16, 12, 124},
                  .finalAssembly = 0x0A1B2C});
    SetSensor(s, {.serial = 0x00BEEF,
                  .unit = code::kUnitKpa,
                  .upper = 250.0f,
                  .lower = -250.0f,
                  .minSpan = 2.5f});
    s.dynamicVariables = {{1, code::kUnitDegC, 23.4f}};
    s.transmitterVariables = {{0, code::kUnitKpa, 0.0f}, {1, code::kUnitDegC, 23.4f}, {2, code::kUnitMilliamp, 0.0f}};
    pressure::AddPressureCommands(m);
    pressure::SetModuleData(s, 3, 0x25);
    pressure::SetFirmwareByte(s, 0x12);
    return m;
}

}  // namespace

void Register_kestrin(ModelRegistry& registry) { registry.add("kestrin", MakeKestrin); }

}  // namespace tvx::sim::models
