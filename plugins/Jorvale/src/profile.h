// The profiles of the two temperature-transmitter plug-ins built from this
// folder: Jorvale (the family's nine-button menu with the maker's input
// calibration at 8.1) and Lorvane (eight buttons, its sensor pages at 8.1
// and 8.2).
#pragma once

#include <string>

#include "tvx/hart/device_record.h"
#include "tvx/plugin/profile.h"

namespace jorvale {

inline constexpr int kJorvaleRevisionLimit = 0x30;
inline constexpr int kLorvaneRevisionLimit = 0x20;
// Lorvane's own templates (its plain page 2.2), searched before the family's.
inline constexpr const char* kLorvaneResourceModule = "Lorvane";

// Jorvale's model name by the instrument's hardware revision: 16 "Jorvale",
// 32 "Trusket", any other "Brannel".
std::string JorvaleModelName(const tvx::hart::DeviceRecord& record);

tvx::plugin::PluginProfile JorvaleProfile();
tvx::plugin::PluginProfile LorvaneProfile();

}  // namespace jorvale
