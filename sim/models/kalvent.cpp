// Kalvent vibration transmitter: measurement types with their working
// amplitudes and alarm limits (sim/vibration), the PV in mm/s.
#include "vibration/vibration_commands.h"

namespace tvx::sim::models {

namespace {

// Gives a range but no sensor limits and no measurement type, so whatever the data type defaults
// to applies to those.
DeviceModel MakeKalvent() {
    // The PV is a plain number read in the range unit: 4.5 of 0 to 20 mm/s is 22.5 % of the range.
    // A change of unit or range here needs a new PV to go with it, as nothing in this function
    // converts it.
    return vibration::VibrationTransmitter({.name = "kalvent",
                                            .identity = {.manufacturerId = 0xC5,
                                                         .deviceType = 0x40,
                                                         .deviceRevision = 1,
                                                         .softwareRevision = 0x10,
                                                         .hardwareRevision = 0x08,
                                                         .deviceId = {0x40, 0x00, 0x11}},
                                            .labels = {.tag = "VT-401",
                                                       .descriptor = "VIBRATION BENCH",
                                                       .message = "KALVENT VIBRATION TRANSMITTER",
                                                       .date = {9, 10, 125},
                                                       .finalAssembly = 0x000321},
                                            .range = {.unit = vibration::kUnitMmPerSecond, .lower = 0.0f, .upper = 20.0f, .damping = 1.0f},
                                            .dataVersion = 0x10,
                                            .pv = 4.5f});
}

}  // namespace

// The factory is looked up by this string, which repeats the name set in the model.
void Register_kalvent(ModelRegistry& registry) { registry.add("kalvent", MakeKalvent); }

}  // namespace tvx::sim::models
