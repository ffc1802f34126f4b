/*
 * Converts values between the stored and the shown unit through a pair of functions, or through
 * the kPa formulas where a function is not set. ScaledConversion sets both functions from one
 * factor.
 */
#include "tvx/plugin/value_conversion.h"

#include <cmath>

namespace tvx::plugin {

double ValueConversion::ToShown(int unit, double stored, const ConversionInputs& inputs) const {
    if (toShown) return toShown(unit, stored, inputs);
    return hart::KpaToUnit(unit, static_cast<float>(stored), inputs.units);
}

double ValueConversion::ToStored(int unit, double shown, const ConversionInputs& inputs) const {
    if (toStored) return toStored(unit, shown, inputs);
    return hart::UnitToKpa(unit, static_cast<float>(shown), inputs.units);
}

// Without a converts function every unit counts as converted.
bool ValueConversion::Converts(int unit) const { return !converts || converts(unit); }

ValueConversion KpaConversion() { return {}; }

ValueConversion ScaledConversion(double factor) {
    ValueConversion c;
    // Zero or a non-finite factor could not be undone by dividing, so values then pass unchanged
    // both ways. A factor of 100 shows 0.25 as 25 and stores 25 as 0.25.
    if (!std::isfinite(factor) || factor == 0.0) {
        c.toShown = [](int, double value, const ConversionInputs&) { return value; };
        c.toStored = c.toShown;
        return c;
    }
    c.toShown = [factor](int, double value, const ConversionInputs&) { return value * factor; };
    c.toStored = [factor](int, double value, const ConversionInputs&) { return value / factor; };
    return c;
}

}  // namespace tvx::plugin
