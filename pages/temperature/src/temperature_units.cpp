/*
 * Supplies the unit names of the temperature pages and converts between degrees Celsius, in which
 * values are stored, and the unit shown. CelsiusConversion wraps the two conversion functions for
 * pages that take a ValueConversion.
 */
#include "tvx/pages/temperature/temperature_units.h"

namespace tvx::pages::temperature {

namespace {

constexpr hart::UnitNameEntry kOwnNames[] = {
    {11, "PA"}, {12, "KPA"}, {14, "ATM"}, {kKelvin, "degK"}, {kOhm, "ohm"}, {237, "MPA"},
};

// One degree Fahrenheit (or Rankine) in degrees Celsius, and the inverse.
constexpr double kFahrenheitToCelsius = 0.5555555555555556;
constexpr double kCelsiusToFahrenheit = 1.8;
constexpr double kFahrenheitZero = 32.0;
constexpr double kRankineZero = 491.67;
constexpr double kKelvinZero = 273.15;

}  // namespace

const hart::UnitTable& Units() {
    // Built once, at the first call, by laying the names above over the default table; references
    // and pointers to it stay valid.
    static const hart::UnitTable table(hart::DefaultUnitTable(), kOwnNames);
    return table;
}

std::string_view UnitName(int code) { return hart::UnitName(code, Units()); }

// 100 degC gives 100 * 1.8 + 32 = 212 degF. Codes without a case, such as millivolt and ohm, pass
// through unchanged.
double CelsiusToUnit(int unitCode, double celsius) {
    switch (unitCode) {
        case kDegF: return celsius * kCelsiusToFahrenheit + kFahrenheitZero;
        case kDegR: return celsius * kCelsiusToFahrenheit + kRankineZero;
        case kKelvin: return celsius + kKelvinZero;
        default: return celsius;
    }
}

// Mirrors CelsiusToUnit, so a unit added to one switch needs its case in the other.
double UnitToCelsius(int unitCode, double value) {
    switch (unitCode) {
        case kDegF: return (value - kFahrenheitZero) * kFahrenheitToCelsius;
        case kDegR: return (value - kRankineZero) * kFahrenheitToCelsius;
        case kKelvin: return value - kKelvinZero;
        default: return value;
    }
}

plugin::ValueConversion CelsiusConversion() {
    plugin::ValueConversion c;
    c.toShown = [](int unit, double celsius, const plugin::ConversionInputs&) { return CelsiusToUnit(unit, celsius); };
    c.toStored = [](int unit, double shown, const plugin::ConversionInputs&) { return UnitToCelsius(unit, shown); };
    return c;
}

}  // namespace tvx::pages::temperature
