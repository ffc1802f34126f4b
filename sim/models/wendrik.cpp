// Wendrik float flowmeter: the flow groups (sim/flow) over the level
// instruments' commands, a liquid medium, the flow in m3/h.
#include "flow/flow_commands.h"

namespace tvx::sim::models {

namespace {

DeviceModel MakeWendrik() {
    return flow::Flowmeter({.name = "wendrik",
                            .identity = {.manufacturerId = 0xC5,
                                         .deviceType = 0x31,
                                         .deviceRevision = 1,
                                         .softwareRevision = 0x10,
                                         .hardwareRevision = 0x08,
                                         .deviceId = {0x31, 0x00, 0x42}},
                            .labels = {.tag = "FT-301",
                                       .descriptor = "FLOAT BENCH",
                                       .message = "WENDRIK FLOWMETER",
                                       .date = {7, 8, 125},
                                       .finalAssembly = 0x000789},
                            .sensor = {.serial = 0x001357,
                                       .unit = flow::kUnitM3PerHour,
                                       .upper = 16.0f,
                                       .lower = 0.0f,
                                       .minSpan = 0.5f},
                            .range = {.unit = flow::kUnitM3PerHour, .lower = 0.0f, .upper = 10.0f, .damping = 1.0f},
                            .dataVersion = 0x10,
                            .pv = 4.2f,
                            .medium = {},
                            .totalizer = 1234.5f});
}

}  // namespace

void Register_wendrik(ModelRegistry& registry) { registry.add("wendrik", MakeWendrik); }

}  // namespace tvx::sim::models
