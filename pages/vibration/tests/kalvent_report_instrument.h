// The simulated Kalvent instrument of the golden device data report
// (golden/kalvent_report.txt): V-S with its limits, a damping of 1.5 s, the
// cut-off at 5 %, a zero trim of 1.5, every type calibrated with its
// amplitude and five points, and the output block with a sensitivity of
// 0.045. The plug-in's page tests and the program's acceptance run save
// the report of this instrument.
#pragma once

#include <cstdint>

#include "pressure/pressure_commands.h"
#include "vibration/vibration_commands.h"

namespace kalvent::testing {

inline void SetReportInstrument(tvx::sim::InstrumentState& s) {
    namespace sp = tvx::sim::pressure;
    namespace sv = tvx::sim::vibration;
    sv::VibrationSettings v = sv::StoredVibrationSettings(s);
    v.measurementType = 1;
    v.types[1] = {2.0f, 7.5f, 12.25f};
    sv::SetVibrationSettings(s, v);
    s.damping = 1.5f;
    const auto store = [&s](std::uint8_t block, std::uint8_t p1, std::uint8_t p2, float v1) {
        sp::CalBlock b;
        b.blockNumber = block;
        b.param1 = p1;
        b.param2 = p2;
        b.pairs[0] = {block == 10 ? std::uint8_t{57} : std::uint8_t{12}, v1};
        sp::StoreCalBlock(s, b);
    };
    store(0, 0x23, 0x12, 0.0f);
    store(10, 0, 0, 5.0f);
    sp::CalBlock zero;
    zero.blockNumber = 9;
    zero.pairs[0] = {0, 1.5f};
    sp::StoreCalBlock(s, zero);
    for (std::uint8_t t = 0; t < 4; ++t) {
        sp::CalBlock b;
        b.blockNumber = 1;
        b.param1 = t == 0 ? 3 : 2;
        b.param2 = t;
        sv::StoreTypedBlock(s, b);
        b = {};
        b.blockNumber = 2;
        b.param2 = t;
        b.pairs[0] = {1, t == 0 ? 123.25f : 1.0f + t};
        sv::StoreTypedBlock(s, b);
        for (std::uint8_t p = 0; p < 5; ++p) {
            b = {};
            b.blockNumber = 4;
            b.param1 = p;
            b.param2 = t;
            b.pairs[0] = {1, t == 0 && p == 0 ? 123.25f : 10.0f * t + p};
            b.pairs[1] = {2, 100.0f * t + 2.5f * p};
            sv::StoreTypedBlock(s, b);
        }
    }
    sp::OutputBlock out;
    out.unitCodes = {1, 2, 3, 4, 5};
    out.factor = 2.5f;
    out.flag = 1;
    out.sensitivity = 0.045f;
    sp::SetOutputBlock(s, out);
}

}  // namespace kalvent::testing
