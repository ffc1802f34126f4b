// The pressure transmitters of the other maker, which keep their settings
// as device parameters by index (commands 144 and 145) and the range unit
// apart from the PV unit: their profile, derived from the family's entry by
// entry, which Mervale and Norvel take with their own language files:
//
//     tvx::plugin::PluginProfile Profile() { return tvx::pages::pressure::IndexedParameterProfile("Mervale"); }
//
// What it changes of the family's profile:
//  - the menu: four main buttons with 4, 4, 1, 2 entries, 4.2 the
//    operation code, sensor trim and bias page (trim_bias_dlg.h); a
//    position without a caption shows "Not found" padded to 10 columns;
//  - the decoder: the universal commands with 15 and 35 keeping the range
//    unit apart (range_unit_layouts.h) and the device parameters of 144
//    and 145 (indexed_parameter_layouts.h); every other command nothing;
//  - the unit names: the family's with "PA", "KPa", "ATM", "MPA" and the
//    normal volume units;
//  - page 1.1 reads 0, 1, 12, 14, 15 and shows the range unit beside the PV
//    unit, without a revision warning; 1.2 never writes the long address;
//    1.4 lists the maker, the PV and the range unit in 24 rows; 2.1 offers
//    176 units by the keys "UNIT000".."UNIT175" of section "UNIT" and never
//    writes the sensor serial; 2.2's popup polls without a pause; 2.3 adds
//    the flow cut-off (parameter 53); 2.4 is write protection alone, by
//    parameter 153; 3.1 polls 1 and 2 into three rows with a pause of
//    50 ms;
//  - its templates (resource module "indexed", before "pages").
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tvx/hart/response_decoders.h"
#include "tvx/hart/units.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::pressure {

inline constexpr std::string_view kIndexedResourceModule = "indexed";

// The commands 0, 1, 2, 6, 11 to 19, 33, 34, 35, 47, 48, 49, 144, 145 and
// 169, with 15 and 35 storing the range unit and 144 and 145 the device
// parameters.
const hart::ResponseDecoder<hart::DeviceRecord>& IndexedParameterDecoder();

// The family's unit names with the other maker's texts.
const hart::UnitTable& IndexedParameterUnits();

// Page 2.1's unit list: position -> HART unit code, 176 positions.
std::span<const std::uint8_t> IndexedRangeUnits();

plugin::PluginProfile IndexedParameterProfile(std::string_view modelWord);

}  // namespace tvx::pages::pressure
