// The profile of the Rostiv float level transmitter plug-in.
#pragma once

#include "tvx/plugin/profile.h"
#include "tvx/popups/value_capture_dlg.h"

namespace rostiv {

// The Quellan layer for the model word "Rostiv" with Rostiv's menu, units,
// length conversion, decoders and page 1.1.
tvx::plugin::PluginProfile Profile();

// The value-acquisition popup of the layer with Rostiv's length conversion
// (the popup of its user calibration).
tvx::popups::CaptureOptions CaptureForm();

}  // namespace rostiv
