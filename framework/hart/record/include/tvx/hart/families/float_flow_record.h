// The float flowmeter's part of the plug-in's record beside the vortex
// record (vortex_record.h), whose flow mode, medium values and totalizer
// unit it shares: the float's density of command 144's liquid page and the
// flow configuration of command 148 (the flow at 100 % of the output and
// the two alarm outputs). The vortex flowmeter of the same line reads the
// flow configuration too. Its layouts are in float_flow_layouts.h.
#pragma once

#include <cstdint>

namespace tvx::hart {

struct FloatFlowRecord {
    float floatDensity = 0.0f;
    float fullRange = 0.0f;                  // the flow at 100 % of the output
    std::uint8_t alarmCurrentOutput = 0;     // 1 on, else off
    std::uint8_t contactAlarmOutput = 0;     // 1 on, else off

    bool operator==(const FloatFlowRecord&) const = default;
};

}  // namespace tvx::hart
