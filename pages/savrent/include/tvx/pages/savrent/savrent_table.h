// The Savrent layer: the Ostrel frame for the pressure transmitters whose
// sensor type can be chosen and whose calibration data is kept both in the
// sensor and on the main board. Savrent and the plug-ins after it derive
// their profiles from Profile() entry by entry:
//
//     auto p = tvx::pages::savrent::Profile("Savrent", "SavrentRPPRINT");
//
// What the layer changes of the frame:
//  - the transport keeps the answer of a failed transaction (its response
//    code and status stay readable on the thread until its next
//    transaction), so a page can tell a missing sensor (code 15) apart;
//  - the decoders of commands 201 and 202 with the sensor record (block 48)
//    and the version byte (block 255) in their own record fields;
//  - page 1.1 warns above software revision 32, page 1.4 shows the version
//    byte of block 255, page 2.3 reads command 15 alone, page 4.4 closes a
//    cancelled user calibration with block 251 and, write-protected,
//    disables only the user-calibration box;
//  - page 8.1 in its own form (savrent_linear_trim_dlg.h): 2 to 9 points,
//    the sensor record read on show and checked before a download;
//  - page 8.2, the frame's temperature compensation in its six-row form
//    (TempCompForm, on the layer's template of module "savrent");
//  - page 9.1, the sensor EEPROM (sensor_eeprom_dlg.h), and 9.2, the
//    settings of three groups with the sensor record in the text record
//    (savrent_settings_dlg.h), on the layer's templates;
//  - page 6.3 with the four keys in the first key byte, page 7.1 whose
//    download checks the sensor first and closes with 255, then 251
//    (savrent_user_trim_dlg.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tvx/hart/response_decoders.h"
#include "tvx/hart/transport_policy.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::savrent {

// The layer's templates (resources/templates/savrent), searched first.
inline constexpr std::string_view kResourceModule = "savrent";

inline constexpr int kRevisionLimit = 32;
// The block that closes a send of page 4.4 that cancels the user calibration.
inline constexpr std::uint8_t kUserCalibrationCloseBlock = 251;
// The response code of an instrument whose sensor does not answer.
inline constexpr std::uint8_t kNoSensorCode = 15;

// Page 8.2: from this software revision on the temperature count goes up
// to 6, below it to 3.
inline constexpr int kSixTemperaturesRevision = 32;
// The pause the instrument needs after a compensation table (block 249).
inline constexpr int kTablePauseMs = 2000;

// The transport: the host's buffer taken over after a failure, the code kept.
hart::TransportPolicy TransportForm();
// Page 4.4's form.
CancelTrimOptions CancelForm();
// Page 8.2's form: the frame's (read-back with the temperature channel, the
// family's texts and popup) with six rows, the count list by revision, the
// version block read on show, and a download that checks the sensor record
// first, pauses after the table and closes the channel with 255, then 254.
TempCompOptions TempCompForm();

// The frame's decoder with the room's 201 and 202.
const hart::ResponseDecoder<hart::DeviceRecord>& Decoder();

// The layer for a plug-in: its model word (a literal that lives as long as
// the program) and the Data.tva section of its print header.
plugin::PluginProfile Profile(std::string_view modelWord, std::string printSection);

}  // namespace tvx::pages::savrent
