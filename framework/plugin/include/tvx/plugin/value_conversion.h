// How a calibration page turns a value between the unit the instrument
// keeps it in and the unit the page shows and takes it in.
//
// The pressure transmitters keep calibration values in kPa and the pages
// show them in the PV unit (hart::KpaToUnit, hart::UnitToKpa of the
// plug-in's unit table): that is the default. A family that keeps its
// values in another unit (a length, a calibration flow through the medium
// data of the record, degrees Celsius) gives its own pair and says which
// units it converts; the pages that take it (the value-capture popup and
// the trim and calibration pages) hold it in their options record.
//
//     ValueConversion mm;
//     mm.toShown = [](int unit, double mm, const ConversionInputs&) { return ...; };
//     mm.toStored = [](int unit, double shown, const ConversionInputs&) { return ...; };
//     mm.converts = [](int unit) { return IsLengthUnit(unit); };
//     p.SetOptions(4, 3, tvx::pages::ZeroTrimOptions{.conversion = mm});
//
// A step left empty is the kPa step; an empty `converts` accepts every unit.
#pragma once

#include <functional>

#include "tvx/hart/device_record.h"
#include "tvx/hart/units.h"

namespace tvx::plugin {

// What a conversion may use besides the value and its unit: the plug-in's
// unit table and the device record as the page last read it.
struct ConversionInputs {
    const hart::UnitTable& units;
    const hart::DeviceRecord& record;
};

struct ValueConversion {
    // value in `unit`'s terms from or to the stored value.
    using Step = std::function<double(int unit, double value, const ConversionInputs& inputs)>;

    Step toShown{};                           // stored -> shown; empty: hart::KpaToUnit
    Step toStored{};                          // shown -> stored; empty: hart::UnitToKpa
    std::function<bool(int unit)> converts{};   // empty: every unit

    // The stored value `stored` in `unit` (the kPa step takes the value as
    // the float the instrument holds, as hart::KpaToUnit does).
    double ToShown(int unit, double stored, const ConversionInputs& inputs) const;
    // The value `shown` in `unit` as stored (the kPa step: hart::UnitToKpa
    // of the value as a float).
    double ToStored(int unit, double shown, const ConversionInputs& inputs) const;
    // Whether `unit` is one the family converts (and so may calibrate in).
    bool Converts(int unit) const;
};

// The pressure pair: kPa stored, the unit of the profile's table shown; every
// unit accepted (the default of every page that takes a conversion).
ValueConversion KpaConversion();
// A fixed factor: shown = stored * factor, stored = shown / factor; every
// unit accepted. A factor of 0 or one that is not finite converts nothing
// (both steps give the value unchanged).
ValueConversion ScaledConversion(double factor);

}  // namespace tvx::plugin
