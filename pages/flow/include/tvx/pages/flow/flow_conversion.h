// The flow family's units and calibration flow: the unit names its pages
// show, and the conversion between a flow in the unit the user sees and
// the instrument's calibration flow by the medium the instrument measures.
//
// A liquid's calibration flow is a volume flow in m3/h: a volume unit is
// scaled, a mass unit divided by the liquid's density. A gas's volume
// units are scaled by the gas factor (its state against the standard
// state), its mass units by its density. Codes the tables do not name,
// and every medium but a liquid or a gas, pass unchanged.
//
// A page that converts keeps one FlowInputs and fills it from the medium
// record each time it reads the instrument. A conversion has no value
// when the density or gas factor its unit needs is 0 or not finite (no
// medium read yet, a damaged record), or when the value or the result is
// not finite: a page shows such a value as an empty field and refuses to
// write it with kInvalidMediumText.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tvx/hart/families/flow_record.h"
#include "tvx/hart/units.h"

namespace tvx::pages::flow {

inline constexpr int kUnitLitrePerMinute = 17;
inline constexpr int kUnitCubicMetrePerHour = 19;
inline constexpr int kUnitGramPerHour = 72;
inline constexpr int kUnitKgPerMinute = 74;
inline constexpr int kUnitKgPerHour = 75;
inline constexpr int kUnitTonPerHour = 78;
inline constexpr int kUnitNormalCubicMetrePerHour = 121;
inline constexpr int kUnitCubicMetrePerMinute = 131;
inline constexpr int kUnitLitrePerHour = 138;
inline constexpr int kUnitStandardFlow = 240;
inline constexpr int kUnitSpecial = 253;

inline constexpr const char* kInvalidMediumText = "介质参数不合理!";

// The level family's names with "cm." for 48.
const hart::UnitTable& UnitNames();
std::string_view UnitName(int unit);

// A medium value the instrument stores as a single float, with the pages'
// five decimals, taken from the float's shortest decimal form: 293.15 K is
// stored as 293.149994 and shown "293.15000", not "293.14999".
std::string MediumValueText(float value);

// What a converting page holds of the medium record it read last: all 0
// before the first read.
struct FlowInputs {
    std::uint8_t mediumType = 0;
    float liquidDensity = 0.0f;   // g/cm3
    float gasFactor = 0.0f;
    float gasDensity = 0.0f;      // kg/m3

    // Takes the record of a 144 answer: its medium type; a liquid's density
    // (value 1), or a gas's density (value 1) and gas factor (from its
    // pressure, value 2, and temperature, value 3); any other medium keeps
    // the densities and the factor as they were.
    void Take(const hart::MediumRecord& record);
};

// T x 0.1013 / (P x 293.15 x 0.932) in double precision, as a float; T in
// Kelvin, P in MPa.
float GasFactor(float pressureMpa, float temperatureKelvin);

// A flow `value` in `unit` (its low byte) as calibration flow, and back.
std::optional<float> ToCalibrationFlow(int unit, float value, const FlowInputs& inputs);
std::optional<float> FromCalibrationFlow(int unit, float value, const FlowInputs& inputs);

}  // namespace tvx::pages::flow
