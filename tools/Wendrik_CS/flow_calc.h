// The calculation of the calibration-flow calculator, without any window:
// the unit table, the medium factors, the equivalent calibration flow, and
// the settings file "Info.sys" beside the program.
//
// The dialog reads its fields into FlowInputs (each text through the number
// edit's reading: the leading number, 0 when there is none) and hands them
// here in the order the calculation reads them; the state below is the one
// the dialog keeps between calculations (the gas-mode density check reads
// what the previous calculation left).
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::flowcalc {

enum Medium : int { kNoMedium = -1, kLiquid = 0, kGas = 1 };

inline constexpr int kUnitCount = 18;
inline constexpr int kUnitLitrePerHour = 4;
inline constexpr int kUnitStandardCubicMetrePerHour = 17;
// The texts of the unit list, by index.
const std::array<const char*, kUnitCount>& UnitNames();

// The calibration conditions: water 1.0 g/cm3; air 1.293 kg/m3 at 0.1013 MPa
// and 293.15 K.
inline constexpr const char* kCalLiquidDensityText = "1.0";
inline constexpr const char* kCalGasDensityText = "1.293";
inline constexpr const char* kCalGasPressureText = "0.1013";
inline constexpr const char* kCalGasTemperatureText = "293.15";
// The volume factor at the calibration conditions (1 / 0.932).
inline constexpr float kCalVolumeFactor = 1.0729613f;

// The numbers of the fields, as the dialog reads them.
struct FlowInputs {
    int medium = kNoMedium;     // selection of the medium list
    int unit = -1;              // selection of the unit list
    double upperLimit = 0;      // the upper range limit in the range unit
    double liquidDensity = 0;   // g/cm3
    double floatDensity = 0;    // g/cm3
    double gasDensity = 0;      // kg/m3 at standard conditions
    double gasPressure = 0;     // MPa absolute
    double gasTemperature = 0;  // K
    // The calibration side (the read-only fields).
    double calLiquidDensity = 1.0;
    double calFloatDensity = 0;
    double calGasDensity = 1.293;
    double calGasPressure = 0.1013;
    double calGasTemperature = 293.15;
};

class FlowCalculator {
public:
    // The state the calculation keeps between its runs.
    float volumeFactor = 0.0f;
    double liquidFactor = 0;
    double gasFactor = 0;
    double floatDensity = 0;
    double liquidDensity = 0;
    double standardDensity = 0;
    double gasPressure = 0;
    double gasTemperature = 0;

    // The medium inputs and their factor (nothing without a medium).
    void LoadMediumInputs(const FlowInputs& in);
    void LoadAllInputs(const FlowInputs& in);
    void UpdateVolumeFactor(const FlowInputs& in);
    void LoadCalibrationInputs(const FlowInputs& in);

    // A flow in `unit` to the base flow of `medium` (liquid m3/h, gas Nm3/h)
    // and back; no medium, an unknown unit and Nm3/h leave it unchanged.
    double ToBaseFlow(int medium, int unit, float value) const;
    double FromBaseFlow(int medium, int unit, double value) const;
    // The factor k(u) of the table: base flow b is b * k(u) in unit u.
    double UnitFactor(int medium, int unit) const;

    // The equivalent flow of the calibration medium (the result field).
    double CalculateEquivalentFlow(const FlowInputs& in);
    // "计算": the medium inputs are loaded, and the calculation may run only
    // when the float is denser than the liquid.
    bool DensitiesAllowCalculation(const FlowInputs& in);
};

// The result as the result field shows it ("%.5f", with a point in every
// locale; non-finite values as the C library writes them).
std::string FormatResult(double value);
// Fixed-point text with `decimals` decimals, as "%.<decimals>f" writes it
// in the "C" locale.
std::string FormatFixed(double value, int decimals);

// What a medium shows: the calibration medium, the medium type and the unit
// to set, and the label of the result.
struct MediumLook {
    const char* calibrationMedium;   // 1021
    const char* mediumType;          // 1014
    const char* unit;                // 1012
    const char* resultLabel;         // 1042
    bool liquidInputs;               // 1005, 1006, 1015, 1016 enabled (else 1007 to 1009, 1017 to 1019)
};
std::optional<MediumLook> LookOf(int medium);

// The colours of a control (text, background) by id and medium flag;
// nothing for a control drawn with the default colours.
struct ControlColours {
    unsigned text;         // 0x00BBGGRR
    unsigned background;
};
inline constexpr unsigned kGrey = 0xDCDCDC;          // RGB(220, 220, 220)
inline constexpr unsigned kBlue = 0xFF0000;          // RGB(0, 0, 255)
inline constexpr unsigned kLightYellow = 0xCCFFFF;   // RGB(255, 255, 204)
inline constexpr unsigned kLightGreen = 0xCAE6B2;    // RGB(178, 230, 202)
inline constexpr unsigned kBlack = 0x000000;
std::optional<ControlColours> ColoursOf(int id, int mediumFlag);

// The number a field's text holds, typed or read from the settings file:
// one whole decimal number (ini::ParseDecimal) that a float holds, since
// the limit and the temperature pass single precision; nothing otherwise.
std::optional<double> FieldNumber(std::string_view text);

// ---- The settings file -----------------------------------------------------

inline constexpr const char* kSettingsFileName = "Info.sys";
inline constexpr const char* kSettingsSection = "InfoData";

// What the file gave, each value read through the checked reading: a key
// that is missing, split by a line break or cut with the file, or whose
// value is no whole decimal number (for the two lists: none of the texts
// the program writes, "-1" for no selection and the indices of the list),
// is refused by name and gives nothing. A file that is not there gives the
// defaults (a folder the program may not write keeps none); one that
// cannot be read gives nothing at all.
struct FlowSettings {
    std::optional<int> medium;     // "MeasureMedium": kNoMedium, kLiquid or kGas
    std::optional<int> unit;       // "COMBO3Unit": -1 or an index of the unit list
    std::optional<std::string> upperLimit;
    std::optional<std::string> liquidDensity;
    std::optional<std::string> floatDensity;   // "BobberDensity"
    std::optional<std::string> gasDensity;
    std::optional<std::string> gasPressure;
    std::optional<std::string> gasTemperature;
    // The keys refused, in the order they are read.
    std::vector<std::string> refused;
    // What the box says of it; "" when everything read.
    std::string refusal;
};

// Writes the ten defaults when the file does not exist; a file that exists
// is left as it is, however many keys it lacks.
void CreateDefaultSettings(const std::filesystem::path& file);
FlowSettings LoadSettings(const std::filesystem::path& file);
// What "计算" saves: the two selections ("%d", -1 without one) and the
// texts of the fields 1003 to 1009, written to the file whole.
struct SavedFields {
    int medium = kNoMedium;
    int unit = -1;
    std::string lowLimit, upperLimit, liquidDensity, floatDensity, gasDensity, gasPressure, gasTemperature;
};
// False when the file could not be written (the dialog ignores it).
bool SaveSettings(const std::filesystem::path& file, const SavedFields& fields);

}  // namespace tvx::flowcalc
