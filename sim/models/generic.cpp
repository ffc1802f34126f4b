// An instrument of a maker the device table does not list: it answers the
// universal and common-practice commands only, so the main program serves
// it with the Normal plug-in. A temperature transmitter in degC.
#include "model_setup.h"

namespace tvx::sim::models {

namespace {

DeviceModel MakeGeneric() {
    DeviceModel m = StandardModel("generic", {.manufacturerId = 0xE1,
                                              .deviceType = 0x12,
                                              .deviceRevision = 2,
                                              .softwareRevision = 40,
                                              .hardwareRevision = 0x08,
                                              .deviceId = {0x00, 0x30, 0x39}});
    InstrumentState& s = m.state;
    s.pv = 21.5f;
    SetRange(s, {.unit = code::kUnitDegC, .lower = -50.0f, .upper = 150.0f, .damping = 1.0f});
    SetLabels(s, {.tag = "TT-204",
                  .descriptor = "BOILER FEED",
                  .message = "TEMPERATURE TRANSMITTER",
                  .date = {3, 6, 123},
                  .finalAssembly = 0x000457});
    SetSensor(s, {.serial = 0x0004D2,
                  .unit = code::kUnitDegC,
                  .upper = 600.0f,
                  .lower = -200.0f,
                  .minSpan = 10.0f});
    s.transmitterVariables = {{0, code::kUnitDegC, 21.5f}};
    return m;
}

}  // namespace

void Register_generic(ModelRegistry& registry) { registry.add("generic", MakeGeneric); }

}  // namespace tvx::sim::models
