// The vortex flowmeters' part of the plug-in's record: the flow mode and the
// medium values of command 144 (by page), the vortex sensor's working
// parameters and configuration of command 150, the totalizer unit, and the
// K value and discount factor of data blocks 11 and 12. The flow family's
// medium record (flow_record.h) stays for the float flowmeter of 145. Its
// layouts are in vortex_layouts.h, beside it.
#pragma once

#include <array>
#include <cstdint>

namespace tvx::hart {

// The page of command 144 (VortexRecord::mediumPage).
inline constexpr std::uint8_t kVortexLiquidPage = 0;
inline constexpr std::uint8_t kVortexGasPage = 1;

// The places of VortexRecord::mediumUnits.
inline constexpr std::size_t kLiquidDensityUnit = 0;
inline constexpr std::size_t kSecondLiquidUnit = 1;
inline constexpr std::size_t kGasDensityUnit = 2;
inline constexpr std::size_t kGasPressureUnit = 3;
inline constexpr std::size_t kGasTemperatureUnit = 4;

struct VortexRecord {
    std::uint8_t mediumPage = 0;      // the page the last 144 answer echoed
    std::uint8_t mediumType = 0;      // the flow mode: 0 Liquid Qv, 1 Liquid Qm, 2 Gas Qv, 3 Gas Qm
    std::array<std::uint8_t, 5> mediumUnits{};
    float liquidDensity = 0.0f;
    float gasDensity = 0.0f;          // at standard conditions
    float gasPressure = 0.0f;
    float gasTemperature = 0.0f;
    std::uint8_t channelBits = 0;     // bit 3 X0, bit 2 X1, bit 1 X2, bit 0 X3
    std::int16_t maxFrequency = 0;
    std::int16_t minFrequency = 0;
    std::int16_t maxAmplification = 0;
    std::uint8_t vortexMode = 0;
    std::uint8_t boreCode = 0;
    std::uint8_t vortexMedium = 0;
    std::uint8_t totalizerUnit = 0;
    float pulsesPerM3 = 0.0f;
    float kValue = 0.0f;              // data block 11
    float discountFactor = 0.0f;      // data block 12

    bool operator==(const VortexRecord&) const = default;
};

}  // namespace tvx::hart
