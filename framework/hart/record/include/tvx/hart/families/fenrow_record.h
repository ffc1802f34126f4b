// The Fenrow pressure transmitter's part of the plug-in's record: what its
// own commands answer (the AD range and the excitation, the guided
// linearisation's points, the calibration memory read back with command
// 220, the present readings of command 240). Written only by its decoders
// (fenrow_layouts.h, beside it); every field starts at 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tvx::hart {

// Bits of the calibration state (220 kind 0).
inline constexpr std::uint8_t kFenrowTempCompensated = 0x01;
inline constexpr std::uint8_t kFenrowLowerTrimmed = 0x02;
inline constexpr std::uint8_t kFenrowUpperTrimmed = 0x04;
inline constexpr std::uint8_t kFenrowPositiveLinearised = 0x08;
inline constexpr std::uint8_t kFenrowUserPositive = 0x10;
inline constexpr std::uint8_t kFenrowNegativeLinearised = 0x20;
inline constexpr std::uint8_t kFenrowUserNegative = 0x80;

// The linearisation table's slots (slot 10 the zero point), the guided
// linearisation's points (point number = slot + 1), the user calibration's
// points and the compensation table's rows and pressures.
inline constexpr std::size_t kFenrowLinSlots = 21;
inline constexpr std::size_t kFenrowUserPoints = 5;
inline constexpr std::size_t kFenrowCompRows = 10;
inline constexpr std::size_t kFenrowCompPressures = 3;
inline constexpr std::size_t kFenrowLiveValues = 6;

struct FenrowLinSlot {
    float adcValue = 0.0f;
    float pressure = 0.0f;     // kPa
    bool operator==(const FenrowLinSlot&) const = default;
};
struct FenrowUserPoint {
    float acquired = 0.0f;
    float standard = 0.0f;
    bool operator==(const FenrowUserPoint&) const = default;
};
struct FenrowTrimPoint {
    float value1 = 0.0f;
    float value2 = 0.0f;
    bool operator==(const FenrowTrimPoint&) const = default;
};
struct FenrowCompRow {
    float temperature = 0.0f;  // degC
    std::array<float, kFenrowCompPressures> value{};   // kPa
    bool operator==(const FenrowCompRow&) const = default;
};

struct FenrowRecord {
    std::uint8_t adRangeCode = 0;             // 137, 138
    std::uint8_t excitationMode = 0;          // 142
    std::uint8_t excitationCurrentCode = 0;   // 141, 142
    // 135: the ADC value and the pressure of point number n at [n - 1].
    std::array<float, kFenrowLinSlots> linAdcValue{};
    std::array<float, kFenrowLinSlots> linPressure{};
    // 220 by kind: 0 the state (`CalStateRecord::calState`), 1 a slot, 2 a
    // user point, 3 and 4 the trim points, 6 a compensation row or pressure,
    // 9 the point count, 10 the compensation's counts (A temperatures, B
    // pressures), 11 the positive user points (into A).
    std::array<FenrowLinSlot, kFenrowLinSlots> factoryLinTable{};
    std::array<FenrowUserPoint, kFenrowUserPoints> userCalPoints{};
    FenrowTrimPoint upperTrimPoint;
    FenrowTrimPoint lowerTrimPoint;
    std::array<float, kFenrowCompPressures> tempCompPressures{};
    std::array<FenrowCompRow, kFenrowCompRows> tempCompTable{};
    std::uint8_t linPointCount = 0;
    std::uint8_t countA = 0;
    std::uint8_t countB = 0;
    // 240: the present pressure reading, the temperature and four more.
    std::array<float, kFenrowLiveValues> compLiveValues{};

    bool operator==(const FenrowRecord&) const = default;
};

}  // namespace tvx::hart
