// The Ostrel frame's room: the one frame that Ostrel, Morvane_RP and
// Savrent (and the plug-ins after them) are profiles of. It is the Morvane
// family's table (menu of 4, 4, 1, 4, 2, 3, 2, 3, 2 entries, the Morvane
// forms of 1.3, 2.1, 2.2, 3.1, 4.2 and of the popups, the cancel page with
// its zero row) with
//  - the standard damping page at 2.3 on its own template, reading
//    commands 15 and 164 and reporting every refused damping write;
//  - the standard zero and bias page at 4.3 on its own template (bias edit
//    19010, unit 19029, no zero-trim controls);
//  - page 1.1's revision limit 16, the print-header section of 5.1 and 5.2
//    and the range flag of 8.1 under "TRIMPRESSTOMETER Morvane";
//  - the standard linearisation (8.1, 2 to 15 points) and temperature
//    compensation (8.2, reading the temperature channel too) in the
//    family's forms without their extensions, on the frame's templates,
//    and the family's sensor page (9.1) showing "KPa" for a maker's ranges;
//  - the standard decoders (the 18-byte output block of 238 and 239) with
//    the three key bytes of command 244;
//  - page 5.1's five- and six-point test (linearity_test_dlg.h) with the
//    Morvane family's report fonts.
//
// A plug-in of the frame derives its profile from Profile() entry by entry
// and lists its own resource module and texts:
//
//     auto p = tvx::pages::ostrel::Profile("Morvane_RP", "MorvaneRPPRINT");
//     tvx::pages::ostrel::UseZeroTrim(p);        // 4.3: Lumvar's zero trim
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "tvx/hart/response_decoders.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/pages/settings_dlg.h"
#include "tvx/pages/three_key_test_dlg.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::ostrel {

// The frame's templates (resources/templates/ostrel), searched first.
inline constexpr std::string_view kResourceModule = "ostrel";
// The template of the zero and bias page (resources/templates/ostrel_zero_bias),
// a module of its own so that a plug-in with another page at 4.3 can leave it.
inline constexpr std::string_view kZeroBiasModule = "ostrel_zero_bias";
// The shared texts of the frame's plug-ins (resources/texts/ostrel).
inline constexpr std::string_view kTextSet = "ostrel";

inline constexpr int kRevisionLimit = 16;
// The Infor.sys section of the linearisation page's range flag, the one
// the Morvane plug-in keeps too.
inline constexpr const char* kRangeFlagSection = "TRIMPRESSTOMETER Morvane";
// Where the frame's zero and bias template keeps the bias and its unit.
inline constexpr int kBiasEdit = 19010;
inline constexpr int kBiasUnit = 19029;
// Page 2.3 reads the output information, then the four device-specific bytes.
inline constexpr int kDampingRangeRead = 15;
inline constexpr int kDampingExtraRead = 164;

// Page 2.3's form: reads 15 and 164, no damping value exempt from the
// failure box. `extraBytes` false: command 15 alone.
DampingOptions DampingForm(bool extraBytes = true);
// Page 4.3's form on the frame's template.
ZeroBiasOptions ZeroBiasForm();

// Page 8.1: the standard linearisation page in the Morvane family's form
// (its popup, the "…kPa" refusal, point-file buttons 19133 and 19134, the
// limits opened by a read only with a chosen count, the family's range
// flag), 2 to 15 points, a point file loaded without a reset, no
// extension. A plug-in that closes the table otherwise sets closingBlocks.
LinearTrimOptions LinearTrimForm();
// Page 8.2: the standard temperature compensation with the Morvane
// family's texts and read-back rows; `channelTemperatures` also reads the
// temperature channel (block 8) and shows each row's calibration
// temperature. Morvane_RP: TempCompForm(false).
TempCompOptions TempCompForm(bool channelTemperatures = true);
// The unit text of a metal-capacitance maker's ranges on page 9.1.
inline constexpr const char* kMetalMakerUnit = "KPa";

// The frame's decoder: the standard set with command 244 filling key bytes
// 0 to 2 only. A plug-in with decoders of its own copies this one and adds
// its commands.
const hart::ResponseDecoder<hart::DeviceRecord>& Decoder();

// The frame for a plug-in: its model word (names its language files; a
// literal that lives as long as the program) and the Data.tva section of
// its print header.
plugin::PluginProfile Profile(std::string_view modelWord, std::string printSection);

// Entry 4.3 as the Morvane family has it (the zero-trim page on the Lumvar
// family's template), without the frame's zero and bias template.
void UseZeroTrim(plugin::PluginProfile& p);

// Page 9.2, the special functions: the standard settings page on the
// frame's template (sensitivity from data version 2.0 on, the user unit
// written with it there, the flow cut-off without a read before it), its
// temperature trim on one built-in slope without 141, and the two texts of
// the printed record the frame words otherwise.
inline constexpr float kTrimSlope = -0.018339891f;   // 0xBC963D8A
SettingsOptions SettingsForm();

// Page 6.3, the four local keys "+Z", "-Z", "+S" and "-S" of the frame's
// template, in the bits of Ostrel and Morvane_RP or of Savrent; the test
// starts once command 0 is answered and its stop waits at least 1000 ms.
enum class KeyBits { Ostrel, Savrent };
KeyTestOptions KeyTestForm(KeyBits bits = KeyBits::Ostrel);
inline constexpr std::chrono::milliseconds kKeyStopWait{1000};

}  // namespace tvx::pages::ostrel
