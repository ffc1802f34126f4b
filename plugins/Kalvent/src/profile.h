// The profile of the Kalvent vibration-transmitter plug-in: the vibration
// room's (pages/vibration, vibration_table.h) under the model word
// "Kalvent", with its decoders.
#pragma once

#include <string_view>

#include "tvx/hart/device_record.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/plugin/profile.h"

namespace kalvent {

// The plug-in's own resource module (resources/templates/Kalvent), searched
// before the family's.
inline constexpr std::string_view kResourceModule = "Kalvent";

// The room's decoders (tvx::pages::vibration::Decoder).
const tvx::hart::ResponseDecoder<tvx::hart::DeviceRecord>& Decoder();

tvx::plugin::PluginProfile Profile();

}  // namespace kalvent
