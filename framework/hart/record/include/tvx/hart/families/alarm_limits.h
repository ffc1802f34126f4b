// The alarm limits of the level, flow and temperature instruments
// (commands 138 and 139): a unit and a value per limit, and the guard pair
// the write's answer echoes. Written only by the decoders that list these
// layouts (a family's decoder); every field keeps its last value until the
// next answer that carries it.
//
//   138 read    data 0 upper unit, 1-4 upper, 5 lower unit, 6-9 lower
//   139 write   data 0-1 the guard echo, then the layout of 138 from data 2
// (alarm_limit_layouts.h).
#pragma once

#include <array>
#include <cstdint>

namespace tvx::hart {

struct AlarmLimits {
    std::array<std::uint8_t, 2> guardEcho{};
    std::uint8_t upperUnit = 0;
    float upper = 0.0f;
    std::uint8_t lowerUnit = 0;
    float lower = 0.0f;

    bool operator==(const AlarmLimits&) const = default;
};

struct AlarmLimitsRecord {
    AlarmLimits alarmLimits;

    bool operator==(const AlarmLimitsRecord&) const = default;
};

}  // namespace tvx::hart
