// The parts of the plug-in's record of the displacer transmitters with a
// factory inspection record: Quellan's installation and material data of
// commands 128 and 129, and its float form Rostiv's (other codes in 128 and
// 129, the medium density of 144 and 145, the float of 174 and 175). Page
// 8.1 shows and writes them; the codes are indexes into that page's lists.
// Their layouts are in quellan_layouts.h, beside it; every field keeps its
// last value until the next answer that carries it. Two fields of the same
// name (mountingForm, bodyMaterial, connectionSize) are read through the
// part they belong to.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tvx::hart {

struct QuellanRecord {
    std::uint8_t mountingForm = 0;
    std::uint8_t workingPressure = 0;
    float workingTemperature = 0.0f;   // degrees Celsius
    std::uint8_t connectionSize = 0;
    std::uint8_t displacerMaterial = 0;
    std::uint8_t bodyMaterial = 0;
    std::uint8_t installationSpare = 0;

    bool operator==(const QuellanRecord&) const = default;
};

// The medium density of a float transmitter (144 and 145).
struct MediumDensity {
    std::uint8_t unit = 0;
    float density = 0.0f;

    bool operator==(const MediumDensity&) const = default;
};

// The float of a float transmitter (174 and 175, 17 bytes).
struct FloatBall {
    std::uint8_t depthUnit = 0;    // insertion depth: 49 mm, 48 cm or 45 m
    float depth = 0.0f;
    std::uint8_t volumeUnit = 0;   // 0 cm3, 1 ml
    float volume = 0.0f;
    std::uint8_t weightUnit = 0;   // 0 g, 1 kg
    float weight = 0.0f;
    std::uint8_t material = 0;
    std::uint8_t type = 0;

    bool operator==(const FloatBall&) const = default;
};

inline constexpr std::size_t kFloatBallBytes = 17;

struct RostivRecord {
    // 128 and 129, bytes 0 to 6, and byte 7 kept beside them.
    std::uint8_t mountingForm = 0;
    std::uint8_t nominalPressure = 0;
    std::uint8_t explosionProtection = 0;
    std::uint8_t mediumTemperatureRange = 0;
    std::uint8_t connectionType = 0;
    std::uint8_t bodyMaterial = 0;
    std::uint8_t connectionSize = 0;
    std::uint8_t installationByte7 = 0;
    MediumDensity mediumDensity;
    FloatBall floatBall;

    bool operator==(const RostivRecord&) const = default;
};

}  // namespace tvx::hart
