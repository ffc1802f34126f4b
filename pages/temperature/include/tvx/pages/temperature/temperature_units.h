// The temperature transmitters' unit names and their conversions between
// degrees Celsius, in which the instruments keep every temperature, and the
// unit a page shows.
#pragma once

#include <string_view>

#include "tvx/hart/units.h"
#include "tvx/plugin/value_conversion.h"

namespace tvx::pages::temperature {

inline constexpr int kDegC = 32;
inline constexpr int kDegF = 33;
inline constexpr int kDegR = 34;
inline constexpr int kKelvin = 35;
inline constexpr int kMillivolt = 36;
inline constexpr int kOhm = 37;

// The default table with the family's spellings: 11 "PA", 12 "KPA",
// 14 "ATM", 35 "degK", 37 "ohm", 237 "MPA"; 255 an empty text, a code
// without an entry "not found".
const hart::UnitTable& Units();
std::string_view UnitName(int code);

// A temperature in degC in the unit of `unitCode`: degF c × 1.8 + 32,
// degR c × 1.8 + 491.67, K c + 273.15; any other code (degC, mV, ohm
// among them) the value unchanged.
double CelsiusToUnit(int unitCode, double celsius);
// The inverse: degF (x − 32) × 5/9, degR (x − 491.67) × 5/9, K x − 273.15;
// any other code the value unchanged.
double UnitToCelsius(int unitCode, double value);

// The pair the temperature pages hand to the shared calibration pages and
// popups: degC stored, the PV unit shown; every unit accepted (the ones
// that are no temperature pass unchanged).
plugin::ValueConversion CelsiusConversion();

}  // namespace tvx::pages::temperature
