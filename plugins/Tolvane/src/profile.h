// The profile of the Tolvane pressure transmitter plug-in: the Savrent layer
// with Tolvane's model word, its print-header section, the revision limit of
// page 1.1, its own decoder of the calibration blocks and its menu 8: the
// linearisation with a fitted curve, the compensation at 2 or 3
// temperatures and the explanation page.
#pragma once

#include <string_view>

#include "tvx/hart/device_record.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/plugin/profile.h"

namespace tolvane {

// The model word: its language files are Tolvane_CH.INI and Tolvane_EN.INI.
inline constexpr const char* kModelWord = "Tolvane";
// The Data.tva section of its print header (pages 5.1 and 5.2).
inline constexpr const char* kPrintSection = "TolvaneRPPRINT";
// Page 1.1 warns of a software revision above this one.
inline constexpr int kRevisionLimit = 16;

// The module of its own templates (resources/templates/Tolvane).
inline constexpr std::string_view kResourceModule = "Tolvane";
// Page 8.1: 6 to 9 points; page 8.2: the rows an uncompensated read-back
// reads; page 8.3: 19 paragraphs with one more blank line after the 15th.
inline constexpr int kFewestPoints = 6;
inline constexpr int kUncompensatedRows = 3;
inline constexpr int kExplainParagraphs = 19;
inline constexpr int kExplainBreakAfter = 15;

// Page 8.1: the layer's form with 6 to 9 points, the point file's keys
// "DEMARCATEPRESS00" to "14" on the buttons 19133 and 19134, the page reset
// before a file loads, and a download of two more steps (the curve).
tvx::pages::LinearTrimOptions LinearTrimForm();
// Page 8.2: the layer's form with the standard rows, the template's count
// list, no block read on show, 3 rows read when uncompensated and no pause
// after the table.
tvx::pages::TempCompOptions TempCompForm();

// The layer's decoded commands with another 202: block 48 is the sensor
// record as the layer reads it, but block 255 has no layout of its own, so
// its version byte lands in the calibration block's first parameter (which
// page 1.4 shows).
const tvx::hart::ResponseDecoder<tvx::hart::DeviceRecord>& Decoder();

// The Savrent layer for the model word "Tolvane".
tvx::plugin::PluginProfile Profile();

}  // namespace tolvane
