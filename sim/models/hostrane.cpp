// Hostrane float flowmeter: the flow groups it shares with the vortex
// instruments (sim/vortex): the float density on medium page 0, the 8-byte
// parameter write, the flow configuration with the outputs over the full
// range's low bytes, the range unit apart from the PV unit and the overflow
// count as variable 12; no vortex configuration.
#include "vortex/vortex_commands.h"

namespace tvx::sim::models {

namespace {

DeviceModel MakeHostrane() {
    return vortex::VortexFlowmeter(
        {.name = "hostrane",
         .identity = {.manufacturerId = 0xC5,
                      .deviceType = 0x61,
                      .deviceRevision = 1,
                      .softwareRevision = 0x10,
                      .hardwareRevision = 0x08,
                      .deviceId = {0x61, 0x00, 0x35}},
         .labels = {.tag = "FT-902",
                    .descriptor = "FLOAT BENCH",
                    .message = "HOSTRANE FLOWMETER",
                    .date = {11, 10, 125},
                    .finalAssembly = 0x000902},
         .sensor = {.serial = 0x001470, .unit = vortex::kUnitM3PerHour, .upper = 25.0f, .lower = 0.0f, .minSpan = 0.5f},
         .range = {.unit = vortex::kUnitM3PerHour, .lower = 0.0f, .upper = 16.0f, .damping = 1.0f},
         .version = 0x14,
         .versionParam2 = 0x02,
         .pv = 6.4f,
         .flow = {.fullRange = 16.0f},
         .vortex = {},
         .profile = {.parameterRequestBytes = 8,
                     .parameters = {2, 3, 4, 6, 8, 10, 11, 12, 13, 14, 15},
                     .lastFlowMode = 3,
                     .floatDensityOnLiquidPage = true,
                     .parameter17TakesMode = false,
                     .flowConfig = vortex::Profile::Outputs::OverFullRange,
                     .vortexConfig = false},
         .rangeUnitApart = true,
         .totalizer = 812.0f,
         .overflowCode = 12,
         .overflowCount = 1.0f});
}

}  // namespace

void Register_hostrane(ModelRegistry& registry) { registry.add("hostrane", MakeHostrane); }

}  // namespace tvx::sim::models
