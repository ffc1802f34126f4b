// The Quellan displacer level transmitter's part of the plug-in's record:
// the installation and material data of commands 128 and 129 (page 8.1
// shows and writes them). The codes are indexes into that page's lists.
// Its layouts are in quellan_layouts.h, beside it; every field keeps its
// last value until the next answer that carries it.
#pragma once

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

}  // namespace tvx::hart
