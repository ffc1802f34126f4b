// The profile of the Kalvent vibration-transmitter plug-in: the Morvane
// family's table moved onto Kalvent's menu of eight buttons, the vibration
// room's pages (pages/vibration: 1.1, 2.1, 3.1, 5.1, 7.1 and 8.1, the units)
// and its forms of 1.4, 2.2, 2.3, 4.2 and 4.3, its decoders.
#pragma once

#include <string_view>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/plugin/profile.h"

namespace kalvent {

// The plug-in's own resource module (resources/templates/Kalvent), searched
// before the family's.
inline constexpr std::string_view kResourceModule = "Kalvent";

// Eight main buttons with 4, 3, 1, 3, 2, 2, 2 and 1 entries.
std::vector<int> MenuSizes();

// The Lumvar family's decoded commands with 148, 149 and the vibration
// form of 201 and 202 (tvx/hart/families/vibration_layouts.h).
const tvx::hart::ResponseDecoder<tvx::hart::DeviceRecord>& Decoder();

tvx::plugin::PluginProfile Profile();

}  // namespace kalvent
