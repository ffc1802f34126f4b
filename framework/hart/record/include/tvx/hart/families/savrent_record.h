// The sensor record and the version byte of the pressure transmitters whose
// sensor type can be chosen and whose calibration data is kept both in the
// sensor and on the main board. Written only by their decoders of commands
// 201 and 202 (savrent_layouts.h); every field keeps its last value until
// the next answer that carries it and starts at 0, which is none of the
// sensor type codes.
#pragma once

#include <cstdint>

namespace tvx::hart {

// Sensor type codes of the sensor record.
inline constexpr std::uint8_t kSensorTypeNotSpecified = 224;
inline constexpr std::uint8_t kSensorTypeNone = 240;   // no sensor connected

struct SavrentRecord {
    // Block 48: the sensor type code (16, 32, 48, 224, 240) ...
    std::uint8_t sensorType = 0;
    // ... 1 when the calibration data in the sensor's memory is valid ...
    std::uint8_t sensorEepromValid = 0;
    // ... 1 when the calibration data on the main board is valid ...
    std::uint8_t boardEepromValid = 0;
    // ... 1 when the two sets agree.
    std::uint8_t calDataConsistent = 0;
    // Block 255 read: the version byte (high nibble major, low nibble minor).
    std::uint8_t versionCode = 0;

    bool operator==(const SavrentRecord&) const = default;
};

}  // namespace tvx::hart
