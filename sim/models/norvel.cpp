// Norvel pressure transmitter of the other maker: Mervale's instrument
// (sim/indexed) under its own device type and labels.
#include "indexed/indexed_commands.h"

namespace tvx::sim::models {

namespace {

// Fills the same fields as MakeMervale; what differs is the identity, the labels and the measuring
// numbers. Device type 0x22 and the device id must stay different from Mervale's, since both share
// maker number 0x3A.
DeviceModel MakeNorvel() {
    // The sensor reaches 2000 kPa with a minimum span of 20, both twice Mervale's. The range 0 to
    // 600 kPa fits in it, and the start value 120 lies at 20 % (120 / 600). The upper trim point
    // repeats the range end, so the two should be changed together. The cut-off is 0 here, against
    // 5 for Mervale.
    return indexed::IndexedTransmitter({.name = "norvel",
                                        .identity = {.manufacturerId = 0x3A,
                                                     .deviceType = 0x22,
                                                     .deviceRevision = 3,
                                                     .softwareRevision = 0x06,
                                                     .hardwareRevision = 0x10,
                                                     .deviceId = {0x22, 0x10, 0x09}},
                                        .labels = {.tag = "PT-A22",
                                                   .descriptor = "OUTSIDE MAKER",
                                                   .message = "NORVEL PRESSURE TRANSMITTER",
                                                   .date = {5, 11, 125},
                                                   .finalAssembly = 0x002201},
                                        .sensor = {.serial = 0x00A220,
                                                   .unit = code::kUnitKpa,
                                                   .upper = 2000.0f,
                                                   .lower = -100.0f,
                                                   .minSpan = 20.0f},
                                        .range = {.unit = code::kUnitKpa, .lower = 0.0f, .upper = 600.0f, .damping = 1.0f},
                                        .pv = 120.0f,
                                        .bias = 0.0f,
                                        .lowerTrim = 0.0f,
                                        .upperTrim = 600.0f,
                                        .cutoff = 0.0f,
                                        .operationCode = 0});
}

}  // namespace

// Registers the maker function under the same text as .name; the two literals are not tied
// together.
void Register_norvel(ModelRegistry& registry) { registry.add("norvel", MakeNorvel); }

}  // namespace tvx::sim::models
