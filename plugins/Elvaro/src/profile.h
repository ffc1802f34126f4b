// The profile of the Elvaro two-float level transmitter plug-in.
#pragma once

#include "tvx/plugin/profile.h"

namespace elvaro {

// The file stem of the language files ("Elvarine_CH.INI", "Elvarine_EN.INI"),
// which differs from the model and the library's name.
inline constexpr const char* kLanguageStem = "Elvarine";

// The torque-tube room for the stem "Elvarine", its print header in
// "ElvaroPRINT", with Elvaro's menu (4, 3, 1, 4, 2, 3, 2, 2, 1: the probe
// parameters at 8.1 and the second float at 8.2, captions "IDC_BUTTON1" and
// "IDC_BUTTON2" of "FRAME10"), its templates (module "Elvaro"), and the
// torque-tube room's Elvaro forms (tvx/pages/corvel/elvaro_*.h): its
// decoders, its forms of pages 1.4 and 2.1 to 2.3, its calibration pages in
// length units (4.2, 4.3 and 7.1), its forms of 6.1 and 6.3 and its pages
// of menu 8 and 9.1.
tvx::plugin::PluginProfile Profile();

}  // namespace elvaro
