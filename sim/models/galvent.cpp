// Galvent vortex flowmeter: the vortex groups (sim/vortex) over the float
// flowmeters' commands; flow modes 0 to 3, the 14-byte parameter write with
// the vortex mode in parameter 17, the overflow count as variable 10.
#include "vortex/vortex_commands.h"

namespace tvx::sim::models {

namespace {

// Each call starts again from the values written here. The initialisers must stay in the order the
// members are declared, and a member left out takes its default, as the transfer function and
// alarm selection of the range do here.
DeviceModel MakeGalvent() {
    // The numbers have to agree with each other, since the PV is a bare value in the range unit:
    // 31.5 lies in the range 0 to 80, which lies within the sensor's 0 to 120. Parameter 17 is in
    // the profile's list as well as having its mode flag set.
    return vortex::VortexFlowmeter(
        {.name = "galvent",
         .identity = {.manufacturerId = 0xC5,
                      .deviceType = 0x60,
                      .deviceRevision = 1,
                      .softwareRevision = 0x10,
                      .hardwareRevision = 0x08,
                      .deviceId = {0x60, 0x00, 0x27}},
         .labels = {.tag = "FT-901",
                    .descriptor = "VORTEX BENCH",
                    .message = "GALVENT VORTEX FLOWMETER",
                    .date = {9, 10, 125},
                    .finalAssembly = 0x000901},
         .sensor = {.serial = 0x002468, .unit = vortex::kUnitM3PerHour, .upper = 120.0f, .lower = 0.0f, .minSpan = 2.0f},
         .range = {.unit = vortex::kUnitM3PerHour, .lower = 0.0f, .upper = 80.0f, .damping = 2.0f},
         .version = 0x21,
         .versionParam2 = 0x03,
         .pv = 31.5f,
         .flow = {},
         .vortex = {},
         .profile = {.parameterRequestBytes = 14,
                     .parameters = {6, 8, 11, 12, 13, 15, 17, 21, 22, 23},
                     .lastFlowMode = 3,
                     .floatDensityOnLiquidPage = false,
                     .parameter17TakesMode = true,
                     .flowConfig = vortex::Profile::Outputs::None,
                     .vortexConfig = true},
         .rangeUnitApart = false,
         .totalizer = 5678.25f,
         .frequency = 212.5f,
         .amplification = 16.0f,
         .supplyVoltage = 5,
         .actualMode = 1,
         .channel = 2.0f,
         .overflowCode = 10,
         .overflowCount = 3.0f});
}

}  // namespace

// Passes the function itself, not a finished model, so no instrument is built by this line.
void Register_galvent(ModelRegistry& registry) { registry.add("galvent", MakeGalvent); }

}  // namespace tvx::sim::models
