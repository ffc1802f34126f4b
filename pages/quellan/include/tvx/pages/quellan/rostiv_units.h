// Rostiv's units, decoders and text copy: the layer's unit names with "ft"
// for 44, its own length conversion between the millimetres the instrument
// keeps and the PV unit (ft, m, inch, cm and mm; every other unit, the
// percent, g/cm3 and the special unit included, is not converted), and the
// layer's decoders with the float transmitter's installation codes, medium
// density and float.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tvx/hart/response_decoders.h"
#include "tvx/hart/units.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/plugin/value_conversion.h"

namespace tvx::pages::quellan::rostiv {

inline constexpr int kUnitFeet = 44;
inline constexpr int kUnitInch = 47;
// Offered by page 2.1, never converted.
inline constexpr int kUnitDecimetre = 241;

const tvx::hart::UnitTable& UnitNames();
std::string_view UnitName(int unit);

// Whether Rostiv's conversions take `unit` (its low byte).
bool AcceptsUnit(int unit);
// Pure: the converted value, or the value given and accepted false.
tvx::pages::level::Converted MmToUnit(int unit, float mm);
tvx::pages::level::Converted UnitToMm(int unit, float value);
// The page form: for a unit it does not take, the plain box
// "当前单位为不支持的单位!" once per call and the value unchanged.
double MmToUnitOrNotice(int unit, float mm);
double UnitToMmOrNotice(int unit, float value);
// The pair the layer's pages and popups take in Rostiv.
tvx::plugin::ValueConversion LengthConversion();

// The first characters of `text`, as many as it has but at most `length`,
// into `buffer` without a terminator; the bytes after them stay as they
// were. Returns the count copied.
std::size_t CopyTextToBuffer(std::uint8_t* buffer, std::string_view text, std::size_t length);

const tvx::hart::ResponseDecoder<tvx::hart::DeviceRecord>& Decoder();

}  // namespace tvx::pages::quellan::rostiv
