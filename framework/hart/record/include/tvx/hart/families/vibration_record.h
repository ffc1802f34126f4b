// The vibration transmitter's part of the plug-in's record: the measurement
// type with each type's working amplitude and alarm limits (commands 148 and
// 149), and what its calibration blocks (201 and 202) keep in fields of
// their own: the calibration state, the amplitude calibration by type and
// point, the zero trim, the small-signal cut-off and block 14. Written only
// by its layouts (vibration_layouts.h, beside it); every field keeps its
// last value until the next answer that carries it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tvx::hart {

// Measurement types 0 to 3 (velocity, displacement from velocity,
// acceleration, velocity from acceleration), and the points of one type's
// amplitude calibration.
inline constexpr std::size_t kVibrationTypeCount = 4;
inline constexpr std::size_t kAmplitudePointCount = 5;

// One point of an amplitude calibration: what the sensor gave and the
// standard's value.
struct AmplitudePoint {
    float sensorValue = 0.0f;
    float standardValue = 0.0f;

    bool operator==(const AmplitudePoint&) const = default;
};

struct VibrationRecord {
    // 148 and 149 kind 0; a value above 3 is no type.
    std::uint8_t measurementType = 0;
    // 148 kind 1 (all three of one type), 149 kinds 1, 2, 3 (one of them).
    std::array<float, kVibrationTypeCount> workAmplitude{};
    std::array<float, kVibrationTypeCount> alarmHi{};
    std::array<float, kVibrationTypeCount> alarmHiHi{};
    // Block 0: the calibration state bits (`CalStateRecord::calState`) and
    // the further state bits.
    std::uint8_t calFlags = 0;
    // Block 1 (202): the number of amplitude calibration points per type.
    std::array<std::uint8_t, kVibrationTypeCount> ampPointCount{};
    // Block 2 (202): the calibration amplitude per type.
    std::array<float, kVibrationTypeCount> ampValue{};
    // Block 4 (202): the amplitude calibration points by type and point.
    std::array<std::array<AmplitudePoint, kAmplitudePointCount>, kVibrationTypeCount> ampPoints{};
    // Block 9: the zero-trim value and a second value.
    float zeroTrimValue = 0.0f;
    float zeroTrimExtra = 0.0f;
    // Block 10: the small-signal cut-off byte and its value in percent.
    std::uint8_t cutoffCode = 0;
    float cutoffPercent = 0.0f;
    // Block 14, from the answers of 201 only.
    float block14Value = 0.0f;

    bool operator==(const VibrationRecord&) const = default;
};

}  // namespace tvx::hart
