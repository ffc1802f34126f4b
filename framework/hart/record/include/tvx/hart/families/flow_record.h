// The flow family's part of the plug-in's record (the float and vortex
// flowmeters): the medium record of commands 144 and 145. The alarm limits
// are alarm_limits.h's, the nameplate the level family's (the flowmeters
// keep the float number where the displacer instruments keep the displacer
// number, and count the year of their dates from 1900, the month and the
// day from 1), the calibration block, mode, output block and key states
// the pressure family's. Its layouts are in flow_layouts.h, beside it.
#pragma once

#include <cstdint>

namespace tvx::hart {

// The measured medium (MediumRecord::mediumType, the selector of 144).
inline constexpr std::uint8_t kMediumLiquid = 0;
inline constexpr std::uint8_t kMediumGas = 1;

// One record of the medium: a liquid's (91 its density, 91 the float's
// density, the third pair unused) or a gas's (92 its density in kg/m3, 237
// its pressure in MPa, 35 its temperature in Kelvin), as the request of 144
// selected it. firstByte is the instrument's own and kept as it came.
struct MediumRecord {
    std::uint8_t firstByte = 0;
    std::uint8_t mediumType = 0;
    std::uint8_t unit1 = 0;
    float value1 = 0.0f;
    std::uint8_t unit2 = 0;
    float value2 = 0.0f;
    std::uint8_t unit3 = 0;
    float value3 = 0.0f;

    bool operator==(const MediumRecord&) const = default;
};

struct FlowRecord {
    MediumRecord mediumRecord;

    bool operator==(const FlowRecord&) const = default;
};

}  // namespace tvx::hart
