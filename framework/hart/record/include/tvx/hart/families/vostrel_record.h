// The part of the plug-in's record that the density displacers (Vostrel)
// keep beside the level family's: the measurement type their user
// calibration was made for (record 2 byte 1, coded as
// DisplacerParams::measureType). The level family's pages read the same
// byte as LevelRecord::calType, which the same answer fills. The layouts
// are in vostrel_layouts.h, beside it.
#pragma once

#include <cstdint>

namespace tvx::hart {

struct VostrelRecord {
    std::uint8_t calMeasureType = 0;

    bool operator==(const VostrelRecord&) const = default;
};

}  // namespace tvx::hart
