// Nalbet displacer level transmitter: the level groups (sim/level) over the
// pressure groups, lengths in millimetres, the level in mm.
#include "level/level_commands.h"

namespace tvx::sim::models {

namespace {

// Takes sensor limits and range in one unit constant, so their numbers compare directly: the range
// 0 to 800 lies inside the sensor's 0 to 2000 and is wider than the minimum span of 50. The start
// level of 400 is the middle of the range.
DeviceModel MakeNalbet() {
    // When the range is changed, change .pv with it if the level should still start at 50 %:
    // nothing here derives one from the other. The initialisers follow the declaration order of
    // the members, as C++ requires.
    return level::LevelTransmitter({.name = "nalbet",
                                    .identity = {.manufacturerId = 0xC5,
                                                 .deviceType = 0x30,
                                                 .deviceRevision = 1,
                                                 .softwareRevision = 0x10,
                                                 .hardwareRevision = 0x08,
                                                 .deviceId = {0x30, 0x00, 0x21}},
                                    .labels = {.tag = "LT-201",
                                               .descriptor = "DISPLACER BENCH",
                                               .message = "NALBET LEVEL TRANSMITTER",
                                               .date = {5, 6, 125},
                                               .finalAssembly = 0x000456},
                                    .sensor = {.serial = 0x002468,
                                               .unit = level::kUnitMillimetre,
                                               .upper = 2000.0f,
                                               .lower = 0.0f,
                                               .minSpan = 50.0f},
                                    .range = {.unit = level::kUnitMillimetre, .lower = 0.0f, .upper = 800.0f, .damping = 1.0f},
                                    .dataVersion = 0x10,
                                    .pv = 400.0f});
}

}  // namespace

// MakeNalbet is local to this source, so other code gets at the model through this registration.
void Register_nalbet(ModelRegistry& registry) { registry.add("nalbet", MakeNalbet); }

}  // namespace tvx::sim::models
