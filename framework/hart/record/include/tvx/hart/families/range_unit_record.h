// The unit of the range values kept apart from the PV unit, for the
// instruments whose output information (command 15) and range write (35)
// carry a unit of their own: the float and vortex flowmeters of the other
// line and the other maker's pressure transmitters. Their decoders of 15
// and 35 store the unit here (range_unit_layouts.h) and leave
// UniversalRecord::pvUnit to commands 1 and 44.
#pragma once

#include <cstdint>

namespace tvx::hart {

struct RangeUnitRecord {
    std::uint8_t rangeUnit = 0;   // HART unit code of upperRange and lowerRange

    bool operator==(const RangeUnitRecord&) const = default;
};

}  // namespace tvx::hart
