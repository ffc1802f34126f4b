/*
 * Works out which flow of water or air equals a given flow of a liquid or gas, and keeps the
 * inputs in a settings file. The calculator first loads inputs into its members and derives
 * correction factors from them; the unit conversions then read those members, so loading has to
 * come before converting. A flow goes from its unit to a base flow, is multiplied by the medium's
 * factor and goes out in a fixed unit. On the settings side, keys are read one by one and a bad
 * one is noted and left empty, without stopping the others.
 */
#include "flow_calc.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

#include "tvx/ini/ini.h"
#include "tvx/ini/number_text.h"

namespace tvx::flowcalc {

namespace {

// The constants of the unit table, as doubles.
constexpr double kPerMinute = 0.016666666666666666;           // 1/60
constexpr double kPerSecond = 0.0002777777777777778;          // 1/3600
constexpr double kLitrePerMinute = 16.666666666666668;        // 1000/60
constexpr double kLitrePerSecond = 0.2777777777777778;        // 1000/3600
constexpr double kGramPerMinute = 16666.666666666668;         // 1000000/60
constexpr double kGramPerSecond = 277.77777777777777;         // 1000000/3600
constexpr double kTonnePerMinuteGas = 0.000016666666666666667;  // 1/60000

// Water, the calibration liquid, g/cm3; the air's standard density times
// the calibration temperature (1.293 * 293.15).
constexpr double kWaterDensity = 1.0;
constexpr double kAirDensityTimesTemperature = 379.04295;
constexpr double kStandardPressure = 0.1013;
constexpr double kCalTemperature = 293.15;
// 293.15 * 0.932 stands for the absolute temperature of 0 °C.
constexpr double kZeroCelsiusFactor = 0.932;

// Must hold before a unit indexes a factor table; -1, which the settings accept as a selection,
// fails here.
bool KnownUnit(int unit) { return unit >= 0 && unit < kUnitCount; }

}  // namespace

// The position in this list is the unit number used by the factor tables and stored in the
// settings: 0 to 6 are volumes, 7 to 16 masses, then Nm3/h. Reordering it would change the meaning
// of saved files.
const std::array<const char*, kUnitCount>& UnitNames() {
    static const std::array<const char*, kUnitCount> names = {
        "m3/d", "m3/h", "m3/m", "m3/s", "l/h", "l/m", "l/s", "t/d", "t/h",
        "t/m", "kg/d", "kg/h", "kg/m", "kg/s", "g/h", "g/m", "g/s", "Nm3/h"};
    return names;
}

// Sets the members and the factor of the given medium only; those of the other medium keep their
// earlier values.
void FlowCalculator::LoadMediumInputs(const FlowInputs& in) {
    if (in.medium == kLiquid) {
        floatDensity = in.floatDensity;
        liquidDensity = in.liquidDensity;
        // Equals 1 for water. For a liquid of 0.8 and a float of 7.8 it is sqrt(0.8 * 6.8 / 7.0),
        // about 0.8816. The float must be denser than the liquid, or the root has a zero divisor
        // or a negative argument.
        liquidFactor = std::sqrt(liquidDensity * (floatDensity - kWaterDensity) / (floatDensity - liquidDensity));
    } else if (in.medium == kGas) {
        standardDensity = in.gasDensity;
        gasPressure = in.gasPressure;
        gasTemperature = in.gasTemperature;
        // Equals 1 for gas of density 1.293 at 293.15 and 0.1013; twice that pressure gives
        // sqrt(0.5), about 0.707. Pressure enters as a ratio, so it must be in the unit of
        // kStandardPressure.
        gasFactor = std::sqrt(gasTemperature * standardDensity * kStandardPressure /
                              (gasPressure * kAirDensityTimesTemperature));
    }
}

// Loads the raw values of both media and leaves liquidFactor and gasFactor as they were.
void FlowCalculator::LoadAllInputs(const FlowInputs& in) {
    liquidDensity = in.liquidDensity;
    floatDensity = in.floatDensity;
    standardDensity = in.gasDensity;
    gasPressure = in.gasPressure;
    gasTemperature = in.gasTemperature;
}

void FlowCalculator::UpdateVolumeFactor(const FlowInputs& in) {
    liquidDensity = in.liquidDensity;
    standardDensity = in.gasDensity;
    // Temperature and result pass through single precision. Doing this in double would change the
    // last digits of gas volume flows.
    const float t = static_cast<float>(in.gasTemperature);
    const double p = in.gasPressure;
    // At 293.15 and 0.1013 this is 1 / 0.932, about 1.073 working volumes for each standard one.
    volumeFactor = static_cast<float>(static_cast<double>(t) * kStandardPressure /
                                      (p * kCalTemperature * kZeroCelsiusFactor));
}

// Replaces the working state by the calibration state, but keeps liquidFactor and gasFactor, which
// belong to the working state.
void FlowCalculator::LoadCalibrationInputs(const FlowInputs& in) {
    liquidDensity = in.calLiquidDensity;
    floatDensity = in.calFloatDensity;
    standardDensity = in.calGasDensity;
    gasPressure = in.calGasPressure;
    gasTemperature = in.calGasTemperature;
    volumeFactor = kCalVolumeFactor;
}

// How many of `unit` make one unit of base flow: m3/h for a liquid, standard m3/h for a gas.
// Unknown units, Nm3/h and other media give 1, which leaves a value unchanged.
double FlowCalculator::UnitFactor(int medium, int unit) const {
    if (!KnownUnit(unit) || unit == kUnitStandardCubicMetrePerHour) return 1.0;
    if (medium == kLiquid) {
        const double rho = liquidDensity;
        static constexpr double kVolume[7] = {24, 1, kPerMinute, kPerSecond, 1000, kLitrePerMinute, kLitrePerSecond};
        static constexpr double kMass[10] = {24, 1, kPerMinute, 24000, 1000, kLitrePerMinute, kLitrePerSecond,
                                             1000000, kGramPerMinute, kGramPerSecond};
        if (unit < 7) return kVolume[unit];
        // Mass units start at 7. For kg/h, unit 11, the entry is 1000, so a density of 0.8 gives
        // 800 kg/h for each m3/h.
        return rho * kMass[unit - 7];
    }
    if (medium == kGas) {
        const double f = static_cast<double>(volumeFactor);
        const double rho = standardDensity;
        static constexpr double kVolume[7] = {24, 1, kPerMinute, kPerSecond, 1000, kLitrePerMinute, kLitrePerSecond};
        static constexpr double kMass[10] = {0.024, 0.001, kTonnePerMinuteGas, 24, 1, kPerMinute, kPerSecond,
                                             1000, kLitrePerMinute, kLitrePerSecond};
        // Gas volumes are taken at working conditions, hence the volume factor; masses below need
        // only the standard density: kg/h at 1.293 gives 1.293.
        if (unit < 7) return f * kVolume[unit];
        return rho * kMass[unit - 7];
    }
    return 1.0;
}

// The inverse of FromBaseFlow while the members stay the same. The value arrives in single
// precision, so it carries only about seven significant digits.
double FlowCalculator::ToBaseFlow(int medium, int unit, float value) const {
    const double v = value;
    if ((medium != kLiquid && medium != kGas) || !KnownUnit(unit) || unit == kUnitStandardCubicMetrePerHour) {
        return v;
    }
    if (medium == kLiquid) {
        // The liquid volume units multiply by stored reciprocals.
        switch (unit) {
        case 0: return v * 0.041666666666666664;
        case 2: return v * 60;
        case 3: return v * 3600;
        case 4: return v * 0.001;
        case 5: return v * 0.06;
        // One step below the double 3.6; rounding it to 3.6 can change the last digit of a result.
        case 6: return v * 3.5999999999999996;
        // m3/h and the mass units go on to the division; a mass needs the density, so no fixed
        // reciprocal exists for it.
        default: break;
        }
    }
    return v / UnitFactor(medium, unit);
}

double FlowCalculator::FromBaseFlow(int medium, int unit, double value) const {
    if ((medium != kLiquid && medium != kGas) || !KnownUnit(unit)) return value;
    return value * UnitFactor(medium, unit);
}

// The upper limit as a flow of the calibration medium. For 100 l/h of a liquid of 0.8 with a float
// of 7.8, the base is 0.1 m3/h, times 0.8816, which comes out as about 88.16 l/h. A medium that is
// neither liquid nor gas gets its value back unconverted.
double FlowCalculator::CalculateEquivalentFlow(const FlowInputs& in) {
    LoadMediumInputs(in);
    LoadAllInputs(in);
    UpdateVolumeFactor(in);
    const double base = ToBaseFlow(in.medium, in.unit, static_cast<float>(in.upperLimit));
    double equivalent = base;
    int target = in.unit;
    if (in.medium == kLiquid) {
        equivalent = base * liquidFactor;
        target = kUnitLitrePerHour;
    } else if (in.medium == kGas) {
        equivalent = base * gasFactor;
        target = kUnitStandardCubicMetrePerHour;
    }
    // Must follow ToBaseFlow, which needs the working densities and volume factor. The members
    // still hold the calibration state after the return.
    LoadCalibrationInputs(in);
    return FromBaseFlow(in.medium, target, equivalent);
}

bool FlowCalculator::DensitiesAllowCalculation(const FlowInputs& in) {
    LoadMediumInputs(in);
    // Strictly greater: equal densities would put a zero under the root's fraction, and a NaN
    // fails the comparison too. The call also overwrites the members it loads.
    return floatDensity - liquidDensity > 0;
}

// to_chars ignores the locale, so the decimal sign is a point. It writes no terminator, which is
// why the string is built up to `end`.
std::string FormatFixed(double value, int decimals) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return {};
    return std::string(buffer, end);
}

std::string FormatResult(double value) { return FormatFixed(value, 5); }

std::optional<MediumLook> LookOf(int medium) {
    if (medium == kLiquid) return MediumLook{"水", "液体", "l/h", "相当水流量：", true};
    if (medium == kGas) return MediumLook{"空气", "气体", "m3/h", "相当空气流量：", false};
    return std::nullopt;
}

// The flag is 0 for liquid, and any other value counts as gas. Field 1005 is yellow for liquid and
// grey for gas, 1007 the other way round.
std::optional<ControlColours> ColoursOf(int id, int mediumFlag) {
    const ControlColours grey{kBlack, kGrey};
    const ControlColours yellow{kBlack, kLightYellow};
    const ControlColours green{kBlack, kLightGreen};
    const bool liquid = mediumFlag == 0;
    switch (id) {
    case 1022: case 1038: case 1053: return ControlColours{kBlue, kGrey};
    case 1000: case 1002: case 1004: return yellow;
    case 1020: return green;
    case 1005: case 1006: return liquid ? yellow : grey;
    case 1007: case 1008: case 1009: return liquid ? grey : yellow;
    case 1015: case 1016: return liquid ? green : grey;
    case 1017: case 1018: case 1019: return liquid ? grey : green;
    case 1003: case 1012: case 1014: case 1021: case 1039: case 1040: return grey;
    default: break;
    }
    // The ids between the two ranges are settled above, except 1041, which gets no colours of its
    // own.
    if ((id >= 1023 && id <= 1037) || (id >= 1042 && id <= 1052)) return grey;
    return std::nullopt;
}

std::optional<double> FieldNumber(std::string_view text) {
    const std::optional<double> number = ini::ParseDecimal(text);
    // Inputs are later narrowed to float, and a value beyond its range has no defined conversion:
    // 1e39 is refused, 1e38 passes.
    if (!number || std::fabs(*number) > std::numeric_limits<float>::max()) return std::nullopt;
    return number;
}

// ---- The settings file -----------------------------------------------------

namespace {

struct DefaultEntry {
    const char* key;
    const char* value;
};
// Serves both the file written at first and the values used when no file exists, so the two cannot
// drift apart.
constexpr DefaultEntry kDefaults[] = {
    {"MeasureMedium", "1"}, {"COMBO3Unit", "0"},       {"COMBO2Unit", "0"},      {"LowLimit", "0.0"},
    {"UpperLimit", "100.0"}, {"LiquidDensity", "1.0"}, {"BobberDensity", "7.8"}, {"GasDensity", "1.293"},
    {"GasPress", "0.1013"},  {"GasTemp", "293.15"},
};

const char* DefaultOf(std::string_view key) {
    for (const DefaultEntry& entry : kDefaults) {
        if (key == entry.key) return entry.value;
    }
    return "";
}

// The keys of the file one by one: a value that is there, whole, and one
// the field or list it goes to takes; else nothing, and the key noted.
class SettingsReader {
public:
    // A null document means that the file is not there. Both arguments are only referred to and
    // must outlive the reader.
    SettingsReader(const ini::IniDocument* document, FlowSettings& settings)
        : document_(document), settings_(settings) {}

    // A number field's text: one whole decimal number, as "计算" takes it.
    std::optional<std::string> Number(const char* key) {
        std::optional<std::string> value = Value(key);
        // An empty value was already noted by Value and must not be refused twice. A good one is
        // returned as its text, so "1.0" stays "1.0".
        if (value && !FieldNumber(*value)) {
            Refuse(key, false);
            return std::nullopt;
        }
        return value;
    }
    // A list's selection: exactly one of the texts the program writes for
    // it, from `lowest` to `highest` ("%d").
    std::optional<int> Selection(const char* key, int lowest, int highest) {
        const std::optional<std::string> value = Value(key);
        if (!value) return std::nullopt;
        for (int k = lowest; k <= highest; ++k) {
            // Compared as text, so "01" or "+1" is refused although it would parse to a number in
            // range.
            if (*value == std::to_string(k)) return k;
        }
        Refuse(key, false);
        return std::nullopt;
    }

private:
    std::optional<std::string> Value(const char* key) {
        // Defaults apply only without a file. A key missing from a file that exists is refused,
        // not filled in.
        if (!document_) return std::string(DefaultOf(key));
        bool broken = false;
        std::optional<std::string> value = document_->GetChecked(kSettingsSection, key, broken);
        if (!value || broken) {
            Refuse(key, !value);
            return std::nullopt;
        }
        return value;
    }
    // Notes the key for the caller and adds one line to the message, worded differently for a
    // missing and a damaged entry.
    void Refuse(const char* key, bool missing) {
        settings_.refused.emplace_back(key);
        if (!settings_.refusal.empty()) settings_.refusal += "\n";
        settings_.refusal += std::string("文件 ") + kSettingsFileName + (missing ? " 缺少 " : " 中的 ") + key +
                             (missing ? "" : " 已损坏");
    }

    const ini::IniDocument* document_;
    FlowSettings& settings_;
};

}  // namespace

void CreateDefaultSettings(const std::filesystem::path& file) {
    // Only a file that is not there at all; anything else is left alone.
    std::error_code error;
    // symlink_status does not follow links, so a link to nowhere counts as there and is not
    // written through. A failed query gives another type than not_found and also returns.
    if (std::filesystem::symlink_status(file, error).type() != std::filesystem::file_type::not_found) return;
    ini::IniDocument document;
    for (const DefaultEntry& entry : kDefaults) document.Set(kSettingsSection, entry.key, entry.value);
    document.Save(file);
}

FlowSettings LoadSettings(const std::filesystem::path& file) {
    FlowSettings s;
    ini::IniStatus status = ini::IniStatus::Ok;
    int error = 0;
    const std::optional<ini::IniDocument> document = ini::IniDocument::Load(file, &status, &error);
    // Load returns no document in two cases, told apart by the status: Ok means there is no file,
    // anything else that it could not be read. The second leaves all fields empty and lists no
    // single key.
    if (!document && status != ini::IniStatus::Ok) {
        s.refusal = std::string("文件 ") + kSettingsFileName + " 无法读取（" + std::strerror(error) + "）";
        return s;
    }
    // Not there (its folder takes no file): the defaults, as if written.
    SettingsReader reader(document ? &*document : nullptr, s);
    // The reading order is also the order of the refused keys and their lines in the message.
    s.medium = reader.Selection("MeasureMedium", kNoMedium, kGas);
    s.unit = reader.Selection("COMBO3Unit", -1, kUnitCount - 1);
    s.upperLimit = reader.Number("UpperLimit");
    s.liquidDensity = reader.Number("LiquidDensity");
    s.floatDensity = reader.Number("BobberDensity");
    s.gasDensity = reader.Number("GasDensity");
    s.gasPressure = reader.Number("GasPress");
    s.gasTemperature = reader.Number("GasTemp");
    if (!s.refusal.empty()) s.refusal += "\n这些输入留空，启动时不计算；填好后按“计算”保存。";
    return s;
}

// Starts from the file's present content and sets nine entries; COMBO2Unit is not among them. The
// texts are written unchecked, and one that FieldNumber does not take will be refused at the next
// load.
bool SaveSettings(const std::filesystem::path& file, const SavedFields& f) {
    ini::IniStatus status = ini::IniStatus::Ok;
    std::optional<ini::IniDocument> document = ini::IniDocument::Load(file, &status);
    if (!document) {
        // A file that exists but cannot be read is never replaced.
        if (status != ini::IniStatus::Ok) return false;
        document.emplace();
    }
    const std::pair<const char*, std::string> entries[] = {
        {"MeasureMedium", std::to_string(f.medium)}, {"COMBO3Unit", std::to_string(f.unit)},
        {"LowLimit", f.lowLimit},                    {"UpperLimit", f.upperLimit},
        {"LiquidDensity", f.liquidDensity},          {"BobberDensity", f.floatDensity},
        {"GasDensity", f.gasDensity},                {"GasPress", f.gasPressure},
        {"GasTemp", f.gasTemperature},
    };
    // The section is written whole: what a line break left of a value goes.
    document->RemoveStrayLines(kSettingsSection);
    for (const auto& [key, value] : entries) document->Set(kSettingsSection, key, value);
    return document->Save(file) == ini::IniStatus::Ok;
}

}  // namespace tvx::flowcalc
