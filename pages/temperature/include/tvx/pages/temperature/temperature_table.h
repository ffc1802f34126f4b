// The temperature-transmitter family's room: its menu, its page table and
// the family's profile, from which each plug-in of the family derives its
// own. The profile as it stands is the family's first instrument's (nine
// main buttons); a plug-in writes only what differs:
//
//     tvx::plugin::PluginProfile Profile() {
//         auto p = tvx::pages::temperature::Profile("Lorvane");
//         tvx::pages::temperature::SetRevisionLimit(p, 0x20);
//         p.MovePage(9, 1, 8, 1).MovePage(9, 2, 8, 2).SetMenu({4, 3, 1, 1, 2, 1, 2, 2});
//         p.decoder = &tvx::pages::temperature::Decoder(tvx::pages::temperature::FactoryBlocks::General);
//         p.SetOptions(8, 1, tvx::pages::temperature::SensorConfigOptions::FromLanguageFile());
//         return p;
//     }
//
// and its language files hold its own keys (the "<model>WARNSTRING" section
// among them) over the shared text sets "pages" and "temperature", in that
// order, so that the family's texts of the shared pages replace the
// standard ones (cmake/TavrixLanguage.cmake).
//
// What the family changes of the standard pages of menu 1:
//  - 1.1 warns above software revision 0x30 and reads calibration block 255
//    after its four commands, its first parameter into the plug-in's
//    version byte (VersionByte), which a failed read leaves as it was;
//  - 1.3 refuses a date and an assembly number with the texts of
//    "<model>STRING14" and "<model>STRING15" under "<model>STRING1", in the
//    plug-in's box;
//  - 1.4 reads block 255 only after its whole chain and shows the model
//    name (SetModelName; the model word by default) and the software and
//    hardware revisions by their nibbles.
// And of menu 2:
//  - 2.1 lists the six temperature units (32 to 37, items "IDC_LIST2001"
//    onwards), reads 14 then 15, and shows a failed unit change with
//    "<model>STRING16" under "<model>STRING1" in the plug-in's box;
//  - 2.2 is the display form (CDampingDisplayDlg on the family's template:
//    one characteristic, three display variables, decimals 0 to 3) with
//    the texts of "IDD_DIALOG2_3";
//  - 2.3 adds the alarm-limit group (138, 139) with each limit's unit name,
//    texts of "IDD_DIALOG2_4".
// 9.1 is the family's own sensor configuration page (CSensorConfigDlg,
// sensor_config_dlg.h) with its fixed lists.
// Its menu captions: 2.2 and 2.3 read keys "IDC_BUTTON3" and "IDC_BUTTON4"
// of "FRAME2", 6.1 and 6.2 keys "IDC_BUTTON2" and "IDC_BUTTON3" of
// "FRAME6", 8.1 is the fixed text "制造商校准"; an empty text or a position
// outside the menu shows "Not found", padded as a caption is.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/pages/temperature/temperature_decoder.h"
#include "tvx/pages/temperature/temperature_units.h"
#include "tvx/plugin/page_text.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::temperature {

// The family's templates (resources/templates/temperature), searched
// before the standard pages'.
inline constexpr std::string_view kResourceModule = "temperature";
// Page 1.1 warns about instruments of a software revision above this.
inline constexpr int kRevisionLimit = 0x30;
// The block whose first parameter is the instrument's version byte.
inline constexpr std::uint8_t kVersionBlock = 255;
// The monitor's pause between two polls, and the pause before stopping it
// waits for its thread.
inline constexpr std::chrono::milliseconds kMonitorPause{500};
inline constexpr std::chrono::milliseconds kMonitorStopPause{800};
// The fixed caption of entry 8.1, in both languages.
inline constexpr const char* kFactoryCalCaption = "制造商校准";

// The family's menu: nine main buttons with 4, 3, 1, 1, 2, 2, 2, 1, 2 entries.
std::vector<int> MenuSizes();

// The plug-in's own message texts: section "<model>WARNSTRING", key
// "<model>STRING<n>".
std::string WarnSection(std::string_view modelWord);
plugin::PageText WarnText(std::string_view modelWord, int n);

// The model name page 1.4 shows for the instrument.
using ModelNameFn = std::function<std::string(const hart::DeviceRecord&)>;

// The family's 18 entries in menu order, with the options of its pages for
// a plug-in of this model word; `versionByte` is the byte page 1.1 fills.
// An entry whose page is not yet part of the build has no factory.
std::vector<plugin::PageEntry> PageTable(std::string_view modelWord, std::shared_ptr<std::uint8_t> versionByte);

// The profile of a plug-in that is the family as it stands: the model word
// (a text that lives as long as the program, a literal), the menu and its
// captions, the page table, the resource modules ("temperature", "pages",
// "framework"), the family's unit names and decoder (factory blocks apart).
// Each call makes its own version byte.
plugin::PluginProfile Profile(std::string_view modelWord);

// Page 1.1's revision limit, its block read kept.
void SetRevisionLimit(plugin::PluginProfile& p, int limit);
// Page 1.4's model-name row.
void SetModelName(plugin::PluginProfile& p, ModelNameFn name);
// The version byte page 1.1 fills (null when 1.1 reads no block).
std::shared_ptr<std::uint8_t> VersionByte(const plugin::PluginProfile& p);

}  // namespace tvx::pages::temperature
