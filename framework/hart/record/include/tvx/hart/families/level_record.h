// The level family's part of the plug-in's record: what the displacer
// instruments' device-specific commands answer besides the calibration
// block (the displacer parameters of commands 144 and 145, the nameplate of
// 172 and 173) and the calibration blocks whose contents the family keeps
// apart from the general block (the calibration type of block 2, the
// point count of block 4, the calibration densities of block 23, and the
// values of blocks 17 to 25). The alarm limits are alarm_limits.h's, the
// calibration block, the calibration mode, the output block and the key
// states the pressure family's. Its layouts are in level_layouts.h, beside
// it; every field keeps its last value until the next answer that carries
// it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tvx::hart {

// What a displacer instrument measures (DisplacerParams::measureType and
// the calibration type of block 2).
inline constexpr std::uint8_t kMeasureLevel = 0;
inline constexpr std::uint8_t kMeasureInterface = 1;
inline constexpr std::uint8_t kMeasureDensity = 2;

// The displacer parameters: its height (mm) and the working densities
// (g/cm3). densityA is the light density of an interface measurement,
// densityB the working density of a level measurement or the heavy density
// of an interface measurement.
struct DisplacerParams {
    std::uint8_t heightUnit = 0;
    float height = 0.0f;
    std::uint8_t densityAUnit = 0;
    float densityA = 0.0f;
    std::uint8_t densityBUnit = 0;
    float densityB = 0.0f;
    std::uint8_t measureType = 0;

    bool operator==(const DisplacerParams&) const = default;
};

// The nameplate texts have eight characters on the wire; the record keeps
// a terminator behind them.
inline constexpr std::size_t kNameplateTextLength = 8;

// The nameplate. Each date is three bytes counted from zero: year - 2000,
// month - 1, day - 1.
struct Nameplate {
    std::array<char, kNameplateTextLength + 1> inspector{};
    std::array<std::uint8_t, 3> manufactureDate{};
    std::array<std::uint8_t, 3> installDate{};
    std::array<char, kNameplateTextLength + 1> displacerNo{};

    bool operator==(const Nameplate&) const = default;
};

// A calibration block that the family keeps apart from the general block:
// a byte and up to two values, as its number gives them.
struct BlockSlot {
    std::uint8_t byte = 0;
    std::array<float, 2> values{};

    bool operator==(const BlockSlot&) const = default;
};

// Blocks 17 to 25 each have a slot; block 23's densities stand in
// `calDensities`, so its slot stays empty.
inline constexpr std::uint8_t kFirstSlotBlock = 17;
inline constexpr std::uint8_t kLastSlotBlock = 25;

struct LevelRecord {
    DisplacerParams displacer;
    Nameplate nameplate;
    // Block 2: the calibration type, coded as DisplacerParams::measureType.
    std::uint8_t calType = 0;
    // Block 4: the number of density temperature-compensation points.
    std::uint8_t compPointCount = 0;
    // Block 23: the calibration light density, then the calibration density
    // (the heavy density of an interface calibration).
    std::array<float, 2> calDensities{};
    std::array<BlockSlot, kLastSlotBlock - kFirstSlotBlock + 1> blockSlots{};

    // The slot of block `block` (17 to 25).
    const BlockSlot& Slot(int block) const { return blockSlots.at(static_cast<std::size_t>(block - kFirstSlotBlock)); }

    bool operator==(const LevelRecord&) const = default;
};

}  // namespace tvx::hart
