// The profile of the Yorvant target flowmeter plug-in (capacitive sensor).
#pragma once

#include "tvx/plugin/profile.h"

namespace yorvant {

// The Data.tva section of its print header (pages 5.1 and 5.2).
inline constexpr const char* kPrintSection = "YorvantPRINT";

// The capacitive form of the target-flow room for the model word "Yorvant".
tvx::plugin::PluginProfile Profile();

}  // namespace yorvant
