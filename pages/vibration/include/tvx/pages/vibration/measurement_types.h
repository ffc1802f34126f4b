// The vibration transmitter's measurement types and its unit-name table,
// kept once for every page of the vibration room.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "tvx/hart/units.h"

namespace tvx::pages::vibration {

// A measurement type: its text on the pages and the unit of its values.
struct MeasurementType {
    std::string_view text;
    std::string_view unit;
};

// By code (DeviceRecord::measurementType), the index of the pages' type lists.
inline constexpr std::array<MeasurementType, 4> kMeasurementTypes = {{
    {"V-V：速度", "mm/s"},
    {"V-S：速度积分位移", "um"},
    {"A-A：加速度", "mm/s2"},
    {"A-V：加速度积分速度", "mm/s"},
}};
// What the device information shows for a code above 3.
inline constexpr std::string_view kUnknownTypeText = "未知";
// The unit label of a value for a code above 3 (the zero-trim page).
inline constexpr std::string_view kNoTypeUnitText = "none";

// The type of `code`; null for a code that is none of the four.
inline const MeasurementType* FindMeasurementType(int code) {
    return code >= 0 && code < static_cast<int>(kMeasurementTypes.size()) ? &kMeasurementTypes[code] : nullptr;
}

// The vibration units the default unit-name table lacks.
inline constexpr std::uint8_t kUnitMmPerSecond = 242;
inline constexpr std::uint8_t kUnitMicrometre = 243;
inline constexpr std::uint8_t kUnitMmPerSecondSquared = 244;

// The default unit names with 242 "mm/s", 243 "um" and 244 "mm/s2", and no
// pressure factors: a vibration value is never converted.
const tvx::hart::UnitTable& Units();

}  // namespace tvx::pages::vibration
