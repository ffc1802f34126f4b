// The temperature transmitters' part of the plug-in's record: the measuring
// input of commands 144 and 145 and the maker's input calibration values of
// calibration blocks 14 and 26 to 29. Written only by the family's decoders
// (temperature_layouts.h); every field keeps its last value until the next
// answer that carries it. The alarm limits are the shared AlarmLimits
// record (alarm_limits.h).
#pragma once

#include <array>
#include <cstdint>

namespace tvx::hart {

// The measuring input: the sensor code (bit 7 set for the thermocouple and
// millivolt class), the wiring code (2, 3 or 4 wires), the cold-junction
// code (0 off, 1 external, 2 internal) and the lead resistance in ohm.
struct InputConfig {
    std::uint8_t sensorCode = 0;
    std::uint8_t wiringCode = 0;
    std::uint8_t coldJunctionCode = 0;
    float leadResistance = 0.0f;

    bool operator==(const InputConfig&) const = default;
};

// The two values of one of the blocks 26 to 29.
struct FactoryCalPair {
    float first = 0.0f;
    float second = 0.0f;

    bool operator==(const FactoryCalPair&) const = default;
};

// The maker's input calibration: block 14's value and the pairs of blocks
// 26 to 29, pairs[block - kFirstPairBlock].
struct FactoryCal {
    static constexpr std::uint8_t kValueBlock = 14;
    static constexpr std::uint8_t kFirstPairBlock = 26;
    static constexpr std::size_t kPairBlocks = 4;

    float block14 = 0.0f;
    std::array<FactoryCalPair, kPairBlocks> pairs{};

    // The pair of `block` (26 to 29); null for any other block.
    const FactoryCalPair* Pair(int block) const {
        const int i = block - kFirstPairBlock;
        return i >= 0 && i < static_cast<int>(kPairBlocks) ? &pairs[static_cast<std::size_t>(i)] : nullptr;
    }

    bool operator==(const FactoryCal&) const = default;
};

struct TemperatureRecord {
    InputConfig inputConfig;
    FactoryCal factoryCal;

    bool operator==(const TemperatureRecord&) const = default;
};

}  // namespace tvx::hart
