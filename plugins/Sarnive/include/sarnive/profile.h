// The profile of the offline plug-in Sarnive: one menu button with one
// sub-button and the page COfflineFileDlg, its own unit-name table, and the
// commands its download decodes.
#pragma once

#include <string_view>

#include "tvx/hart/units.h"
#include "tvx/plugin/profile.h"

namespace sarnive {

// The fixed menu texts.
inline constexpr std::string_view kButtonText = "设备信息";
inline constexpr std::string_view kSubButtonText = "离线文件";

// The framework's unit names with 11 "PA", 12 "KPA", 14 "ATM", 237 "MPA".
const tvx::hart::UnitTable& UnitNames();

tvx::plugin::PluginProfile Profile();

}  // namespace sarnive
