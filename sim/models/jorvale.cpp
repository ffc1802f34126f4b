// Jorvale temperature transmitter: resistance-thermometer, thermocouple and
// millivolt inputs (sim/temperature), a Pt100 in three-wire connection, the
// maker's input calibration blocks.
#include "temperature/temperature_commands.h"

namespace tvx::sim::models {

namespace {

// The initialiser gives no range, no sensor limits and no cold junction code, so those stay at the
// defaults of the data type; Lorvane sets them itself. Anyone changing the sensor code here should
// check that these defaults still suit the new input.
DeviceModel MakeJorvale() {
    // Wiring code 3 is the three-wire connection of the Pt100. The PV of 25 carries no unit of its
    // own, so it has to make sense in the default range unit.
    return temperature::TemperatureTransmitter({.name = "jorvale",
                                                .identity = {.manufacturerId = 0x85,
                                                             .deviceType = 0x0A,
                                                             .deviceRevision = 1,
                                                             .softwareRevision = 0x21,
                                                             .hardwareRevision = 0x10,
                                                             .deviceId = {0x0A, 0x00, 0x31}},
                                                .labels = {.tag = "TT-301",
                                                           .descriptor = "RTD BENCH",
                                                           .message = "JORVALE TEMPERATURE TRANSMITTER",
                                                           .date = {9, 4, 125},
                                                           .finalAssembly = 0x000301},
                                                .sensorSerial = 0x003010,
                                                .input = {.sensorCode = temperature::kPt100, .wiringCode = 3},
                                                .dataVersion = 0x23,
                                                .pv = 25.0f});
}

}  // namespace

// The name registered here and the one inside the model are separate literals; keep them the same.
void Register_jorvale(ModelRegistry& registry) { registry.add("jorvale", MakeJorvale); }

}  // namespace tvx::sim::models
