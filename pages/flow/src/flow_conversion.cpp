/*
 * Converts flows between the unit on display and the calibration flow, and formats medium values
 * as text. FlowInputs::Take stores the instrument's medium, Convert picks that medium's row for
 * the unit, and the row names the factors and the one medium parameter to use. Both directions go
 * through Convert and its checks, and an empty result means an unusable parameter or a value out
 * of range. Take has to run before a conversion that needs a density or the gas factor.
 */
#include "tvx/pages/flow/flow_conversion.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "tvx/pages/level/level_units.h"

namespace tvx::pages::flow {

namespace {

constexpr hart::UnitNameEntry kFlowOwnNames[] = {{48, "cm."}};

// Which medium parameter a unit's row of the tables uses.
enum class Parameter { None, LiquidDensity, GasDensity, GasFactor };

// One row of the tables for a medium: ToCalibrationFlow is
// value * multiply / (parameter * divide), FromCalibrationFlow
// value * back * parameter (the parameter 1 where the row uses none).
struct Row {
    Parameter parameter = Parameter::None;
    double multiply = 1.0;
    double divide = 1.0;
    double back = 1.0;
};

Row LiquidRow(int unit) {
    // The mask lets a code held as a negative number match: -16 becomes 240.
    switch (unit & 0xFF) {
        // No density is needed here: 100 l/min gives 100 * 0.0599999988, about 6 m3/h, and 6 *
        // 16.666667 gives 100 back.
        case kUnitLitrePerMinute: return {Parameter::None, 0.0599999988, 1.0, 16.666667};
        case kUnitGramPerHour: return {Parameter::LiquidDensity, 1.0, 1000000.0, 1000000.0};
        case kUnitKgPerMinute: return {Parameter::LiquidDensity, 1.0, 16.666667, 16.666667};
        // 1000 kg/h at a density of 0.8 g/cm3 is 1000 / (0.8 * 1000) = 1.25 m3/h, and 1.25 * 1000
        // * 0.8 gives 1000 back.
        case kUnitKgPerHour: return {Parameter::LiquidDensity, 1.0, 1000.0, 1000.0};
        case kUnitTonPerHour: return {Parameter::LiquidDensity, 1.0, 1.0, 1.0};
        case kUnitCubicMetrePerMinute: return {Parameter::None, 59.9999988, 1.0, 0.016666667};
        case kUnitLitrePerHour: return {Parameter::None, 0.001, 1.0, 1000.0};
        default: return {};   // m3/h, 240 and the others pass
    }
}

Row GasRow(int unit) {
    switch (unit & 0xFF) {
        case kUnitLitrePerMinute: return {Parameter::GasFactor, 1.0, 16.666667, 16.666667};
        // Divided by the factor: with a GasFactor of 1.073, 10 m3/h becomes about 9.32.
        case kUnitCubicMetrePerHour: return {Parameter::GasFactor, 1.0, 1.0, 1.0};
        case kUnitGramPerHour: return {Parameter::GasDensity, 1.0, 1000.0, 1000.0};
        case kUnitKgPerMinute: return {Parameter::GasDensity, 1.0, 0.016666667, 0.016666667};
        case kUnitKgPerHour: return {Parameter::GasDensity, 1.0, 1.0, 1.0};
        case kUnitTonPerHour: return {Parameter::GasDensity, 1.0, 0.001, 0.001};
        case kUnitCubicMetrePerMinute: return {Parameter::GasFactor, 1.0, 0.016666667, 0.016666667};
        case kUnitLitrePerHour: return {Parameter::GasFactor, 1.0, 1000.0, 1000.0};
        // The two factors are reciprocals of each other, and without a parameter this unit
        // converts even before gas data is read.
        case kUnitStandardFlow: return {Parameter::None, 1.0359634719279798, 1.0, 0.965285};
        default: return {};
    }
}

double ParameterValue(Parameter p, const FlowInputs& in) {
    switch (p) {
        case Parameter::LiquidDensity: return in.liquidDensity;
        case Parameter::GasDensity: return in.gasDensity;
        case Parameter::GasFactor: return in.gasFactor;
        case Parameter::None: break;
    }
    return 1.0;
}

std::optional<float> Convert(int unit, float value, const FlowInputs& in, bool toCalibration) {
    if (!std::isfinite(value)) return std::nullopt;
    // A medium type that is neither liquid nor gas keeps this default row, and the value passes
    // unchanged.
    Row row;
    if (in.mediumType == hart::kMediumLiquid) {
        row = LiquidRow(unit);
    } else if (in.mediumType == hart::kMediumGas) {
        row = GasRow(unit);
    }
    const double parameter = ParameterValue(row.parameter, in);
    // A divisor of 0 (nothing read yet) or a damaged parameter gives no
    // value, in either direction.
    if (!std::isfinite(parameter) || parameter == 0.0) return std::nullopt;
    const double v = value;
    const double result = toCalibration ? v * row.multiply / (parameter * row.divide) : v * row.back * parameter;
    // Checked before the cast, because converting a double beyond float's range is undefined.
    if (!std::isfinite(result) || std::fabs(result) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(result);
}

}  // namespace

const hart::UnitTable& UnitNames() {
    static const hart::UnitTable table(level::UnitNames(), kFlowOwnNames);
    return table;
}

std::string_view UnitName(int unit) { return hart::UnitName(unit, UnitNames()); }

// At 0.1013 MPa and 293.15 K the factor is 1 / 0.932, about 1.073; twice the pressure halves it. A
// pressure of 0 gives no finite factor, which Convert then refuses.
float GasFactor(float pressureMpa, float temperatureKelvin) {
    const double t = temperatureKelvin;
    const double p = pressureMpa;
    return static_cast<float>(t * 0.1013 / (p * 293.15 * 0.932));
}

// The other medium's values stay as they were; Convert goes by mediumType and does not use them.
void FlowInputs::Take(const hart::MediumRecord& record) {
    mediumType = record.mediumType;
    if (record.mediumType == hart::kMediumLiquid) {
        liquidDensity = record.value1;
    } else if (record.mediumType == hart::kMediumGas) {
        gasDensity = record.value1;
        gasFactor = GasFactor(record.value2, record.value3);
    }
}

std::optional<float> ToCalibrationFlow(int unit, float value, const FlowInputs& inputs) {
    return Convert(unit, value, inputs, true);
}

std::optional<float> FromCalibrationFlow(int unit, float value, const FlowInputs& inputs) {
    return Convert(unit, value, inputs, false);
}

std::string MediumValueText(float value) {
    double shown = static_cast<double>(value);
    if (std::isfinite(value)) {
        char shortest[64];
        // Going through the shortest decimal hides the float's rounding: 293.15 is held as about
        // 293.149994 and would print as 293.14999, but parsed again from its short form it prints
        // as 293.15000.
        const auto written = std::to_chars(shortest, shortest + sizeof shortest, value);
        double parsed = 0;
        if (written.ec == std::errc{} && std::from_chars(shortest, written.ptr, parsed).ec == std::errc{})
            shown = parsed;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.05f", shown);
    return text;
}

}  // namespace tvx::pages::flow
