// Ilvarin vortex flowmeter: the vortex groups (sim/vortex) with Hostrane's
// flow configuration (the outputs after the full range) and Galvent's
// vortex configuration; flow modes 0 to 4, the 14-byte parameter write
// (parameter 17 without the mode), the range unit apart from the PV unit.
#include "vortex/vortex_commands.h"

namespace tvx::sim::models {

namespace {

DeviceModel MakeIlvarin() {
    return vortex::VortexFlowmeter(
        {.name = "ilvarin",
         .identity = {.manufacturerId = 0xC5,
                      .deviceType = 0x62,
                      .deviceRevision = 1,
                      .softwareRevision = 0x10,
                      .hardwareRevision = 0x08,
                      .deviceId = {0x62, 0x00, 0x48}},
         .labels = {.tag = "FT-903",
                    .descriptor = "VORTEX BENCH",
                    .message = "ILVARIN VORTEX FLOWMETER",
                    .date = {12, 10, 125},
                    .finalAssembly = 0x000903},
         .sensor = {.serial = 0x002580, .unit = vortex::kUnitM3PerHour, .upper = 150.0f, .lower = 0.0f, .minSpan = 2.0f},
         .range = {.unit = vortex::kUnitM3PerHour, .lower = 0.0f, .upper = 100.0f, .damping = 2.0f},
         .version = 0x22,
         .versionParam2 = 0x01,
         .pv = 44.0f,
         .flow = {},
         .vortex = {},
         .profile = {.parameterRequestBytes = 14,
                     .parameters = {2, 3, 4, 6, 8, 10, 11, 12, 13, 14, 17, 21, 22},
                     .lastFlowMode = 4,
                     .floatDensityOnLiquidPage = false,
                     .parameter17TakesMode = false,
                     .flowConfig = vortex::Profile::Outputs::AfterFullRange,
                     .vortexConfig = true},
         .rangeUnitApart = true,
         .totalizer = 2040.5f,
         .frequency = 180.0f,
         .amplification = 8.0f,
         .supplyVoltage = 4,
         .actualMode = 2,
         .channel = 1.0f,
         .overflowCode = 10,
         .overflowCount = 0.0f});
}

}  // namespace

void Register_ilvarin(ModelRegistry& registry) { registry.add("ilvarin", MakeIlvarin); }

}  // namespace tvx::sim::models
