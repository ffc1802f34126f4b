// The target flowmeters' units: the unit names every page of the room shows
// and the conversion of a flow between the four flow units the instruments
// report (kg/h, t/h, m3/h, l/h) through kg/h, with the density of the
// calibration medium that record 2 holds.
//
// Only the low byte of a code counts. A code outside the four flow units
// counts as kg/h in the conversion.
#pragma once

#include <optional>
#include <string_view>

#include "tvx/hart/device_record.h"
#include "tvx/hart/units.h"

namespace tvx::pages::target {

inline constexpr int kUnitKilogramPerHour = 75;
inline constexpr int kUnitTonnePerHour = 78;
inline constexpr int kUnitCubicMetrePerHour = 19;
inline constexpr int kUnitLitrePerHour = 138;
inline constexpr int kUnitSpecial = 253;

// The family's table: 174 named codes ("g//Sqcm", "l/h" for both 122 and
// 138, "Spcl" for 253), "None" for every other code. No pressure factors.
const hart::UnitTable& UnitNames();
std::string_view UnitName(int unit);

// Whether a code is one of the two volume flow units, which convert with
// the density.
bool IsVolumeFlowUnit(int unit);

// `value` in `source` converted to `target`, in double precision (the
// caller rounds it once when it stores a float): the factor into kg/h of
// the source, then out of kg/h into the target, both steps always. No value
// when a volume unit is on either side and the density is 0 or not finite,
// or when the result is not finite or past the range of a float.
std::optional<double> FlowUnitConvert(double value, int target, int source, double density);
// The same with the calibration density of `record` (record 2).
std::optional<double> FlowUnitConvert(double value, int target, int source, const hart::DeviceRecord& record);

}  // namespace tvx::pages::target
