// The profile of the Tolvane pressure transmitter plug-in: the Savrent layer
// with Tolvane's model word, its print-header section, the revision limit of
// page 1.1 and its own decoder of the calibration blocks.
#pragma once

#include "tvx/hart/device_record.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/plugin/profile.h"

namespace tolvane {

// The model word: its language files are Tolvane_CH.INI and Tolvane_EN.INI.
inline constexpr const char* kModelWord = "Tolvane";
// The Data.tva section of its print header (pages 5.1 and 5.2).
inline constexpr const char* kPrintSection = "TolvaneRPPRINT";
// Page 1.1 warns of a software revision above this one.
inline constexpr int kRevisionLimit = 16;

// The layer's decoded commands with another 202: block 48 is the sensor
// record as the layer reads it, but block 255 has no layout of its own, so
// its version byte lands in the calibration block's first parameter (which
// page 1.4 shows).
const tvx::hart::ResponseDecoder<tvx::hart::DeviceRecord>& Decoder();

// The Savrent layer for the model word "Tolvane".
tvx::plugin::PluginProfile Profile();

}  // namespace tolvane
