// The vortex flowmeters' room: the menu, page table, decoders and unit
// names of the vortex family, derived from the flow family's room entry by
// entry, from which each plug-in of the family derives its own:
//
//     tvx::plugin::PluginProfile Profile() { return tvx::pages::vortex::Profile("Galvent"); }
//
// and its language files hold only its own keys (shared text sets "pages",
// "level", "flow" and "vortex").
//
// What the family changes of the flow family's room:
//  - the menu: nine main buttons with 4, 3, 2, 1, 2, 3, 2, 2, 1 entries;
//    2.2 and 2.3 take keys "IDC_BUTTON3" and "IDC_BUTTON4" of "FRAME2",
//    9.1 key "IDC_BUTTON2" of "FRAME9" (button 8 "IDC_BUTTON10" and
//    "FRAME10" as the flow family's); damping and display at 2.2, write
//    protection at 2.3; the vortex signal monitor at 3.2;
//  - the record: the vortex record (vortex_layouts.h) in place of the flow
//    family's medium record, 145 not decoded;
//  - the units: the family's own table ("KPA", "Special", "cm.", "Hm3/h"),
//    and seven volume flows named at standard conditions while the flow
//    mode is 3 (UnitsFor);
//  - page 1.1 on the family's template with the totalizer unit, read 0 and
//    1 both, then 12, 14, 15 and 150; page 1.2 without moving the focus;
//    page 1.4 the medium by flow mode and the vortex configuration;
//  - pages 2.1 to 2.3 in the family's forms (vortex_configure_forms.h);
//  - page 3.1 the flow family's monitor with six variables;
//  - its templates (resource module "vortex", before "flow").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/hart/units.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/plugin/menu_captions.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::vortex {

inline constexpr std::string_view kResourceModule = "vortex";

// The flow modes (DeviceRecord::mediumType).
inline constexpr std::uint8_t kLiquidVolume = 0;
inline constexpr std::uint8_t kLiquidMass = 1;
inline constexpr std::uint8_t kGasVolume = 2;
inline constexpr std::uint8_t kGasMass = 3;

// The family's menu.
std::vector<int> MenuSizes();
// Where the menu's captions stand in the family's language files.
plugin::MenuCaptions Captions();

// The standard decoded commands with the level family's alarm limits and
// nameplate and the family's 44, 144, 149, 150, 201 and 202.
const hart::ResponseDecoder<hart::DeviceRecord>& Decoder();

// The family's unit names: codes 1 to 255 named as the instruments' tools
// name them, 251 and 255 empty, every other "not found".
const hart::UnitTable& UnitNames();
// The same with 17, 19, 24, 28, 29, 131 and 138 named as volumes at
// standard conditions ("Nm3/h" for 19).
const hart::UnitTable& StandardVolumeUnitNames();
// The table for the record's flow mode: the standard-volume names in mode
// 3, else UnitNames().
const hart::UnitTable& UnitsFor(const hart::DeviceRecord& record);

// Command 149: one flow or vortex parameter behind the guard, in a request
// of `requestLength` bytes (the plug-in's; the rest zeros). A byte
// parameter in byte 3, a float in 4 to 7, the working parameters (17) as
// the settings' fixed byte in 3, the channel bits in 5, the two
// frequencies and the amplification as 16-bit words in 6 to 11 and the
// mode in 12. False when the request is spoiled (a value out of its range,
// a length the data do not fit) or the instrument refused it.
struct WorkingParameters {
    std::uint8_t channelBits = 0;
    int maxFrequency = 0;
    int minFrequency = 0;
    int maxAmplification = 0;
    std::uint8_t mode = 0;
};
inline constexpr std::uint8_t kWorkingParameterNumber = 17;
bool ParameterWrite(std::uint8_t parameter, std::uint8_t value, std::size_t requestLength);
bool ParameterWrite(std::uint8_t parameter, float value, std::size_t requestLength);
bool ParameterWrite(const WorkingParameters& values, std::size_t requestLength);

// Page 1.1: 0 and 1 both, then 12, 14, 15, 150 (six steps).
DeviceInfoOptions DeviceInfoForm();
// Page 1.4: the fourteen reads and the family's rows (36 to 39 by mode).
DeviceInfoListOptions DeviceListForm();
// The rows with the gas modes `gasMode` takes (the family's 2 and 3 by
// default), with or without the sensor version after the first.
std::vector<DeviceListRow> DeviceListRows(bool (*gasMode)(std::uint8_t) = nullptr, bool sensorVersionRow = true);
// The 25 standard rows of page 1.4 under the family's fixed titles, the
// model before the tag (positions: 0 the version, 20 the PV unit, 21 and
// 22 the range, 23 the damping, 24 write protection).
std::vector<DeviceListRow> StandardListRows();
// Page 3.1: six variables (codes 0, 1, 2, 4, 5, 10), rows 3 and 4 start
// with 1 and 4, a poll every 1000 ms.
PvMonitorOptions PvMonitorForm();

// The profile of a plug-in that is the family as it stands (the model word
// a literal that lives as long as the program).
plugin::PluginProfile Profile(std::string_view modelWord);

}  // namespace tvx::pages::vortex
