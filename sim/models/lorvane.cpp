// Lorvane temperature transmitter: the Jorvale instrument's commands with an
// external cold junction at most (codes 0 and 1), a K thermocouple.
#include "temperature/temperature_commands.h"

namespace tvx::sim::models {

namespace {

// The sensor code of the K thermocouple. It belongs with the sensor limits set below, -200 to
// 1372, so a different code needs different limits.
constexpr std::uint8_t kTypeK = 131;

// Unlike Jorvale, this model states its own range and sensor limits instead of taking the
// defaults, because they must fit the thermocouple.
DeviceModel MakeLorvane() {
    // The values nest: the PV of 180 is 30 % of the range 0 to 600, and that range lies within the
    // sensor limits. The cold junction starts at code 1, which is also the last code allowed;
    // lowering lastColdJunctionCode to 0 would leave the starting code outside the permitted
    // codes.
    return temperature::TemperatureTransmitter({.name = "lorvane",
                                                .identity = {.manufacturerId = 0x85,
                                                             .deviceType = 0x0C,
                                                             .deviceRevision = 1,
                                                             .softwareRevision = 0x20,
                                                             .hardwareRevision = 0x10,
                                                             .deviceId = {0x0C, 0x00, 0x41}},
                                                .labels = {.tag = "TT-401",
                                                           .descriptor = "THERMOCOUPLE BENCH",
                                                           .message = "LORVANE TEMPERATURE TRANSMITTER",
                                                           .date = {9, 4, 125},
                                                           .finalAssembly = 0x000401},
                                                .sensorSerial = 0x004010,
                                                .range = {.unit = temperature::kUnitDegC, .lower = 0.0f, .upper = 600.0f,
                                                          .damping = 1.0f},
                                                .input = {.sensorCode = kTypeK, .wiringCode = 3, .coldJunctionCode = 1},
                                                .sensorUpper = 1372.0f,
                                                .sensorLower = -200.0f,
                                                .lastColdJunctionCode = 1,
                                                .dataVersion = 0x22,
                                                .pv = 180.0f});
}

}  // namespace

// Only the factory function is handed over; the data above is put together when it is called.
void Register_lorvane(ModelRegistry& registry) { registry.add("lorvane", MakeLorvane); }

}  // namespace tvx::sim::models
