// The profile of the Zelvain target flowmeter plug-in (capacitive sensor).
#pragma once

#include "tvx/plugin/profile.h"

namespace zelvain {

// The Data.tva section of its print header (pages 5.1 and 5.2).
inline constexpr const char* kPrintSection = "ZelvainPRINT";

// The capacitive form of the target-flow room for the model word "Zelvain":
// Yorvant's menu and pages, with three display variables on 2.2 and the
// level family's cut-off off on 9.2.
tvx::plugin::PluginProfile Profile();

}  // namespace zelvain
