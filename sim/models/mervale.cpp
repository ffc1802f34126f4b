// Mervale pressure transmitter of the other maker (sim/indexed): the
// standard commands with its settings as device parameters by index, the
// range unit apart from the PV unit.
#include "indexed/indexed_commands.h"

namespace tvx::sim::models {

namespace {

// Builds the whole instrument from one set of start values, so a call takes no input and starts
// from the same numbers. The maker number 0x3A is the one Norvel carries too; device type 0x21
// sets the two apart.
DeviceModel MakeMervale() {
    // The range 0 to 250 kPa must stay inside the sensor limits -100 to 1000 kPa and be wider than
    // the minimum span of 10. The start value 42.5 lies at 17 % of it (42.5 / 250), and the upper
    // trim point equals the range end. Named initialisers have to keep the order in which the
    // members are declared, or this does not compile.
    return indexed::IndexedTransmitter({.name = "mervale",
                                        .identity = {.manufacturerId = 0x3A,
                                                     .deviceType = 0x21,
                                                     .deviceRevision = 3,
                                                     .softwareRevision = 0x05,
                                                     .hardwareRevision = 0x10,
                                                     .deviceId = {0x21, 0x10, 0x07}},
                                        .labels = {.tag = "PT-A21",
                                                   .descriptor = "OUTSIDE MAKER",
                                                   .message = "MERVALE PRESSURE TRANSMITTER",
                                                   .date = {4, 11, 125},
                                                   .finalAssembly = 0x002101},
                                        .sensor = {.serial = 0x00A210,
                                                   .unit = code::kUnitKpa,
                                                   .upper = 1000.0f,
                                                   .lower = -100.0f,
                                                   .minSpan = 10.0f},
                                        .range = {.unit = code::kUnitKpa, .lower = 0.0f, .upper = 250.0f, .damping = 0.5f},
                                        .pv = 42.5f,
                                        .bias = 0.0f,
                                        .lowerTrim = 0.0f,
                                        .upperTrim = 250.0f,
                                        .cutoff = 5.0f,
                                        .operationCode = 0});
}

}  // namespace

// Hands over the function, not a finished model. The name here and .name above are separate
// literals, so a rename has to change both.
void Register_mervale(ModelRegistry& registry) { registry.add("mervale", MakeMervale); }

}  // namespace tvx::sim::models
