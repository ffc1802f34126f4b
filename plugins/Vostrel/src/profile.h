// The profile of the Vostrel displacer level transmitter plug-in, which
// also measures the interface or the density and compensates the density
// for the medium temperature.
#pragma once

#include "tvx/hart/response_decoders.h"
#include "tvx/plugin/profile.h"

namespace vostrel {

// The Data.tva section of its print header (pages 5.1 and 5.2).
inline constexpr const char* kPrintSection = "VostrelPRINT";

// Page 3.1's pause between two polls (the level room's is 300 ms).
inline constexpr int kMonitorPauseMs = 1000;

// The level room's decoders with Vostrel's record answers of 201 and 202:
// record 2 the calibration measurement type, record 11 a point of the
// density compensation table (vostrel_layouts.h).
const tvx::hart::ResponseDecoder<tvx::hart::DeviceRecord>& Decoder();

// The level room for the model word "Vostrel": menu 4, 4, 1, 4, 2, 3, 3, 1,
// 2 (no automatic sensor configuration), the density compensation page at
// 7.2 (the level room's three-column form, its template first among the
// resource modules), the level room's displacer configuration at 9.1
// (displacer_config_dlg.h), the monitor's pause, the print-header section
// and the decoders above.
tvx::plugin::PluginProfile Profile();

}  // namespace vostrel
