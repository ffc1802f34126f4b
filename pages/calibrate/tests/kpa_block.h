// A calibration block of the simulated instrument as the calibrate pages'
// tests set it: the block's first parameter and its first two pairs in kPa.
#pragma once

#include <cstdint>

#include "pressure/pressure_commands.h"

namespace tvx::pages::calibrate_tests {

inline void Store(sim::InstrumentState& s, std::uint8_t block, std::uint8_t p1, float v1 = 0.0f, float v2 = 0.0f) {
    sim::pressure::CalBlock b;
    b.blockNumber = block;
    b.param1 = p1;
    b.pairs[0] = {12, v1};
    b.pairs[1] = {12, v2};
    sim::pressure::StoreCalBlock(s, b);
}

}  // namespace tvx::pages::calibrate_tests
