// The profile of the Ambrel float flowmeter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace ambrel {

// The user calibration's most points, and the box of a larger count read back.
inline constexpr int kUserTrimPoints = 11;
inline constexpr const char* kTooManyUserTrimPointsText = "校准点数不合理!";

// The flow family for the model word "Ambrel": no key-test entry, eleven
// range units of which ten are listed, the damping-only page 2.3 on its
// own template, the user calibration of 2 to 11 points and the two-group
// settings page on its own templates, padded no-caption texts.
tvx::plugin::PluginProfile Profile();

}  // namespace ambrel
