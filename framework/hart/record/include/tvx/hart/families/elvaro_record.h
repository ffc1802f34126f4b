// The part of the plug-in's record of the two-float level transmitters
// (Elvaro): the numbered probe parameters of commands 144 and 145, the
// version byte of block 255 and the two connection flags of block 0. The
// torque-tube values of blocks 17 to 25 stand in the level family's slots
// (LevelRecord). The layouts are in elvaro_layouts.h, beside it; every field
// keeps its last value until the next answer that carries it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tvx::hart {

// The probe parameters by number: 0 rod length, 1 bottom offset, 2 minimum
// level (all mm), 3 controller offset, 4 speed of sound (m/s), 5 and 6 the
// first float's alarm lower and upper limit, 7 and 8 the second float's
// range lower and upper limit, 9 and 10 its alarm lower and upper limit.
inline constexpr std::uint8_t kProbeRodLength = 0;
inline constexpr std::uint8_t kProbeBottomOffset = 1;
inline constexpr std::uint8_t kProbeMinimumLevel = 2;
inline constexpr std::uint8_t kProbeControllerOffset = 3;
inline constexpr std::uint8_t kProbeSpeedOfSound = 4;
inline constexpr std::uint8_t kProbeFirstAlarmLower = 5;
inline constexpr std::uint8_t kProbeFirstAlarmUpper = 6;
inline constexpr std::uint8_t kProbeSecondRangeLower = 7;
inline constexpr std::uint8_t kProbeSecondRangeUpper = 8;
inline constexpr std::uint8_t kProbeSecondAlarmLower = 9;
inline constexpr std::uint8_t kProbeSecondAlarmUpper = 10;
inline constexpr std::size_t kProbeParamCount = 11;

// Block 0's second flag byte: the temperature sensor and the second float
// connected.
inline constexpr std::uint8_t kTempSensorConnectedBit = 0x80;
inline constexpr std::uint8_t kSecondFloatConnectedBit = 0x40;

struct ElvaroRecord {
    std::array<float, kProbeParamCount> probeParams{};
    // Block 255's first parameter as command 202 reads it (0x36 is "3.6").
    std::uint8_t versionByte = 0;
    // 1 while the last block 0 had its flag set, else 0.
    std::uint8_t secondFloatConnected = 0;
    std::uint8_t tempSensorConnected = 0;

    bool operator==(const ElvaroRecord&) const = default;
};

}  // namespace tvx::hart
