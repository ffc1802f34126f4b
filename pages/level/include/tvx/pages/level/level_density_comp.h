// The density temperature compensation of the level family's density
// displacers (entry 7.2 of the plug-ins that carry it): the shared medium
// compensation page (density_temp_comp_dlg.h) on the three-column template
// of the resource module "level_density" (temperature, heavy density, light
// density, all in g/cm3 as the instrument keeps them, no unit label), its
// columns by the measurement type of command 144:
//
//   type       19012    columns in use         a used row needs
//   0 level    "液位"   temperature, heavy     temperature, heavy
//   1 iface    "界位"   all three              all three
//   2 density  "密度"   none (no read)         temperature, heavy
//   other      as was   none                   temperature, heavy
//
// Showing the page reads 144 (progress 1, the read-failure box on a
// failure) and resets it; a read empties the thirty fields without
// disabling them and is refused for a density measurement with
// "当前测量类型为密度!"; the first byte of record 0 is kept with 0xC5 (the
// compensation, both limit calibrations and the fixed-point trim cleared);
// record 4's count is the record's compPointCount; the file has the keys
// "LightDensity%02d" of the third column.
#pragma once

#include <array>
#include <string_view>

#include "tvx/hart/device_record.h"
#include "tvx/pages/density_temp_comp_dlg.h"

namespace tvx::pages::level {

// The templates of the three-column page.
inline constexpr std::string_view kDensityCompResourceModule = "level_density";

inline constexpr std::array<int, CompTableFile::kRows> kLightDensityFields{19027, 19028, 19029, 19030, 19031,
                                                                           19032, 19033, 19034, 19035, 19036};
inline constexpr const char* kDensityReadRefusedText = "当前测量类型为密度!";
inline constexpr const char* kDensityReadRefusedCaption = "提示";
inline constexpr std::uint8_t kDensityCompFirstMask = 0xC5;
inline constexpr int kDensityCompShowCommand = 144;

// 19012's text by the measurement type (none for a type without one).
DensityMedium MeasureTypeMedium(const hart::DeviceRecord& record);

DensityCompOptions DensityCompForm();

}  // namespace tvx::pages::level
