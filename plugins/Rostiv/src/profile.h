// The profile of the Rostiv float level transmitter plug-in.
#pragma once

#include "tvx/pages/configure_options.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/plugin/profile.h"
#include "tvx/popups/value_capture_dlg.h"

namespace rostiv {

// The Quellan layer for the model word "Rostiv" with Rostiv's menu, units,
// length conversion, decoders, page 1.1 and its float page 8.1; the user
// calibration 7.1 without calibration parameters and the report of 9.1
// without them, both in Rostiv's lengths.
tvx::plugin::PluginProfile Profile();

// The value-acquisition popup of the layer with Rostiv's length conversion
// (the popup of its user calibration).
tvx::popups::CaptureOptions CaptureForm();

// Page 2.1: the layer's page with the units "mm", "cm", "dm", "m", "inch",
// "ft" (49, 48, 241, 45, 47, 44) and the hidden second display pair kept
// as read.
tvx::pages::RangeUnitOptions RangeForm();

// Page 3.1: the layer's monitor with one-item lists captioning rows 1 and
// 2, rows 3 and 4 offering "百分比", "传感器值", "第一传感器值",
// "第二传感器值" (codes 1, 4, 6, 7; anything else 4), from codes 1 and 4.
tvx::pages::PvMonitorOptions MonitorForm();

}  // namespace rostiv
