// The level family's units: the unit names its pages show and the
// conversion of lengths between the millimetres the instrument keeps in its
// calibration blocks and the PV unit the pages show them in.
//
// Accepted units: m (45), cm (48) and mm (49) convert; %, g/cm3 and the
// special unit (57, 91, 253) pass unchanged. Any other unit is not one the
// family converts: the pure conversions say so, and the page form shows
// "当前单位为不支持的单位!" once per conversion and goes on with the value
// unchanged.
#pragma once

#include <string_view>

#include "tvx/hart/units.h"
#include "tvx/plugin/value_conversion.h"

namespace tvx::pages::level {

inline constexpr int kUnitMetre = 45;
inline constexpr int kUnitCentimetre = 48;
inline constexpr int kUnitMillimetre = 49;
inline constexpr int kUnitPercent = 57;
inline constexpr int kUnitGramPerCm3 = 91;
inline constexpr int kUnitSpecial = 253;

inline constexpr const char* kUnsupportedUnitText = "当前单位为不支持的单位!";

// The default unit table with the family's own names ("cm" for 48, "g/cm3"
// for 91, "KPA" for 12 and fourteen more).
const hart::UnitTable& UnitNames();
// The name of a unit code in that table ("not found" for 0 and codes
// without a name, empty for 255).
std::string_view UnitName(int unit);

// A converted value, and whether its unit is one the family accepts (when
// not, the value is the one given).
struct Converted {
    double value = 0.0;
    bool accepted = false;
};

// Whether the conversions accept `unit` (its low byte).
bool AcceptsUnit(int unit);
// `mm` in `unit`; `value` in `unit` in millimetres. Pure: nothing shown.
Converted MmToUnit(int unit, float mm);
Converted UnitToMm(int unit, float value);

// The page form of the two: the converted value, or for a unit the family
// does not accept the plain box "当前单位为不支持的单位!" (OK) and the value
// unchanged.
double MmToUnitOrNotice(int unit, float mm);
double UnitToMmOrNotice(int unit, float value);

// The page form for one action that shows several values: the first value
// in a unit the family does not accept shows the notice, the others of the
// same action pass unchanged without another box.
class UnitNoticeOnce {
public:
    double MmToUnit(int unit, float mm);
    // The same through a plug-in's own pair: a unit `conversion` does not
    // take gives the notice (once) and the value unchanged.
    double ToShown(const plugin::ValueConversion& conversion, int unit, double stored,
                   const plugin::ConversionInputs& inputs);

private:
    bool shown_ = false;
};

// The pair the level pages hand to the shared pages: millimetres stored,
// the PV unit shown, with the notice above; `converts` is AcceptsUnit.
plugin::ValueConversion LengthConversion();

}  // namespace tvx::pages::level
