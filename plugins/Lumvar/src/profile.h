// The profile of the Lumvar pressure-transmitter plug-in.
#pragma once

#include <cstdint>
#include <string_view>

#include "tvx/plugin/profile.h"

namespace lumvar {

// The two pages of entry 9.1: the sensor configuration for an instrument of
// even software revision, the ADC range page for an odd one.
inline constexpr int kSensorConfigDialog = 19053;
inline constexpr int kAdcRangeDialog = 19079;
// The plug-in's own resource module (resources/templates/Lumvar), searched
// before the family's.
inline constexpr std::string_view kResourceModule = "Lumvar";
// Page 1.1 warns about instruments of a software revision above this.
inline constexpr int kSoftwareRevisionLimit = 0x20;

// The Lumvar family's table with the plug-in's differences. Each call makes
// a profile with its own `sensorConfigPageFlag` (0): page 1.1's fill sets
// it, entry 9.1 and page 2.4 read it.
tvx::plugin::PluginProfile Profile();

}  // namespace lumvar
