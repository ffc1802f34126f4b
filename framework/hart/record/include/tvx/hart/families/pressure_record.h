// The pressure-transmitter family's part of the plug-in's record: what its
// device-specific commands answer (the sensor configuration of commands 141
// and 142, the calibration mode of 200, the calibration data block of 201
// and 202, the output block of 238 and 239, the key states of 244). Its
// layouts are in pressure_layouts.h, beside it.
#pragma once

#include <array>
#include <cstdint>

namespace tvx::hart {

// The numbered calibration and configuration data block of commands 201 and
// 202. What param1, param2 and the three (unit, value) pairs hold depends on
// the block number; block 0 carries the calibration state flags in param1
// and the direction bits in param2. 18 bytes on the wire.
struct CalBlock {
    std::uint8_t blockNumber = 0;
    std::uint8_t param1 = 0;
    std::uint8_t param2 = 0;
    std::uint8_t unit1 = 0;
    float value1 = 0.0f;
    std::uint8_t unit2 = 0;
    float value2 = 0.0f;
    std::uint8_t unit3 = 0;
    float value3 = 0.0f;

    bool operator==(const CalBlock&) const = default;
};

// Output settings of commands 238 and 239. 18 bytes on the wire.
struct OutputBlock {
    std::array<std::uint8_t, 5> userUnitCodes{};   // the characters of a user-defined unit
    float userUnitFactor = 0.0f;
    std::uint8_t userUnitFlag = 0;
    float sensitivity = 0.0f;
    float flowCutoff = 0.0f;

    bool operator==(const OutputBlock&) const = default;
};

// The ADC configuration of commands 141 and 142: the seven pattern bytes and
// the measuring window (mV) it was made for.
struct SensorConfig {
    std::array<std::uint8_t, 7> pattern{};
    float windowUpper = 0.0f;
    float windowLower = 0.0f;

    bool operator==(const SensorConfig&) const = default;
};

// The answer of command 200: two mode bytes and a reading.
struct CalMode {
    std::array<std::uint8_t, 2> bytes{};
    float value = 0.0f;

    bool operator==(const CalMode&) const = default;
};

struct PressureRecord {
    SensorConfig sensorConfig;
    CalBlock calBlock;
    CalMode calMode;
    std::array<std::uint8_t, 5> keyStates{};       // command 244; a 0 bit is a pressed key
    OutputBlock outputBlock;
    // Calibration block 10 as the Lumvar family answers it: the small-pressure
    // cut-off mode and the cut-off in % of span (the other fields of
    // `calBlock` keep theirs).
    std::uint8_t cutoffMode = 0;
    float cutoffValue = 0.0f;

    bool operator==(const PressureRecord&) const = default;
};

}  // namespace tvx::hart
