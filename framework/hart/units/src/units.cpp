/*
 * Answers unit lookups and pressure conversions by indexing arrays of 256 slots, so a lookup needs
 * no search and cannot fail. A table's constructor expands its short lists into these arrays:
 * defaults fill the slots first, then the listed entries overwrite their own. The free functions
 * only index the table they are given, or the shared default one. Names are held as views, so the
 * texts behind a table have to live as long as the table and its copies. Transfer-function names
 * don't use a table and come from a switch.
 */
#include "tvx/hart/units.h"

namespace tvx::hart {

namespace {

// Codes missing here, such as 0, 144 to 149 or 254, show the table's not-found text. Code 255 is
// listed with an empty text on purpose of the lookup: without the entry it would read "not found"
// instead of blank.
constexpr UnitNameEntry kPressurePluginNames[] = {
    {1, "InH20"}, {2, "InHg"}, {3, "FtH20"}, {4, "mmH20"}, {5, "mmHg"}, {6, "psi"},
    {7, "bar"}, {8, "mbar"}, {9, "g_SqCm"}, {10, "kg_SqCm"}, {11, "Pa"}, {12, "kPa"},
    {13, "torr"}, {14, "atm"}, {15, "CuFt_min"}, {16, "gal_min"}, {17, "l_min"},
    {18, "ImpGal_min"}, {19, "m3/hour"}, {20, "ft_s"}, {21, "mtr_s"}, {22, "gal_s"},
    {23, "MillionGal_day"}, {24, "l_s"}, {25, "MilL_day"}, {26, "CuFt_s"}, {27, "CuFt_day"},
    {28, "CuMtr_s"}, {29, "CuMtr_day"}, {30, "ImpGal_hr"}, {31, "ImpGal_day"}, {32, "degC"},
    {33, "degF"}, {34, "degR"}, {35, "Kelvin"}, {36, "mV"}, {37, "Ohm"}, {38, "Hz"},
    {39, "mA"}, {40, "gal"}, {41, "l"}, {42, "ImpGal"}, {43, "m3"}, {44, "feet"}, {45, "m"},
    {46, "bbl"}, {47, "inch"}, {48, "cm."}, {49, "mm"}, {50, "min"}, {51, "sec"}, {52, "hr"},
    {53, "day"}, {54, "centi_stokes"}, {55, "cpoise"}, {56, "uMho"}, {57, "%"}, {58, "V"},
    {59, "pH"}, {60, "gram"}, {61, "kilogram"}, {62, "ton"}, {63, "lb"}, {64, "ShTon"},
    {65, "LTon"}, {66, "mSiemen_cm"}, {67, "uSiemen_cm"}, {68, "newton"},
    {69, "newton_meter"}, {70, "g_s"}, {71, "g_min"}, {72, "g_hr"}, {73, "kg_s"},
    {74, "kg_min"}, {75, "kilogram/hour"}, {76, "kg_day"}, {77, "MetTon_min"},
    {78, "ton/hour"}, {79, "MetTon_day"}, {80, "lb_s"}, {81, "lb_min"}, {82, "lb_hr"},
    {83, "lb_day"}, {84, "ShTon_min"}, {85, "ShTon_hr"}, {86, "ShTon_day"}, {87, "LTon_hr"},
    {88, "LTon_day"}, {89, "deka_therm"}, {90, "SGU"}, {91, "g/m3"}, {92, "kilogram/m3"},
    {93, "lb_gal"}, {94, "lb_CuFt"}, {95, "g_ml"}, {96, "kg_l"}, {97, "g_l"}, {98, "lb_CuIn"},
    {99, "ShTon_CuYd"}, {100, "degTwad"}, {101, "degBrix"}, {102, "degBaum_hv"},
    {103, "degBaum_lt"}, {104, "degAPI"}, {105, "%_sol_wt"}, {106, "%_sol_vol"},
    {107, "degBall"}, {108, "proff_vol"}, {109, "proff_mass"}, {110, "bush"}, {111, "CuYd"},
    {112, "CuFt"}, {113, "CuIn"}, {114, "in_s"}, {115, "in_min"}, {116, "ft_min"},
    {117, "deg_s"}, {118, "rev_s"}, {119, "rpm"}, {120, "mtr_hr"}, {121, "Nm3/hour"},
    {122, "normal_liter_per_hr"}, {123, "standard_cubic_feet_per_min"}, {124, "bbl_liq"},
    {125, "ounce"}, {126, "foot_pound_force"}, {127, "kilo_watt"}, {128, "kilo_watt_hr"},
    {129, "horsepower"}, {130, "Cuft_hr"}, {131, "CuMtr_min"}, {132, "bbl_s"},
    {133, "bbl_min"}, {134, "bbl_hr"}, {135, "bbl_day"}, {136, "gal_hr"}, {137, "ImpGal_s"},
    {138, "l/hour"}, {139, "parts_per_million"}, {140, "mega_calorie_per_hr"},
    {141, "mega_joule_per_hr"}, {142, "british_thermal_unit_per_hr"}, {143, "degrees"},
    {150, "%_Stmqual"}, {151, "Ftin16"}, {152, "CuFt_lb"}, {153, "pico_farads"},
    {160, "%_plato"}, {162, "mega_calorie"}, {163, "kOhm"}, {164, "mega_joule"},
    {165, "british_thermal_unit"}, {166, "normal_cubic_meter"}, {167, "normal_liter"},
    {168, "standard_cubic_feet"}, {237, "MPa"}, {238, "InH204"}, {239, "mmH204"},
    {240, "mH20"}, {241, "mHg"}, {250, "not used"}, {251, "absence"}, {252, "Unknown"},
    {253, "Special"}, {255, ""},
};

// kPa -> unit; the reciprocal is its own constant, computed once here.
constexpr PressureFactor Factor(std::uint8_t code, double kpaToUnit) {
    // Deriving the reciprocal here keeps the two directions of an entry consistent, e.g. 0.01
    // gives 100. `kpaToUnit` must not be zero.
    return PressureFactor{code, kpaToUnit, 1.0 / kpaToUnit};
}
// Code 12 (kPa) has no entry because it is the base unit and keeps the neutral factor 1. Units of
// equal size repeat the same number, as 5 and 13 do, so a change to one of them usually belongs in
// the other too.
constexpr PressureFactor kPressureFactors[] = {
    Factor(1, 4.02185),      Factor(2, 0.2953),        Factor(3, 0.335154),
    Factor(4, 102.154905),   Factor(5, 7.500623),      Factor(6, 0.145038),
    Factor(7, 0.01),         Factor(8, 10.0),          Factor(9, 10.197191),
    Factor(10, 0.010197),    Factor(11, 1000.0),       Factor(13, 7.500623),
    Factor(14, 0.009869),    Factor(45, 0.102155),     Factor(48, 10.2154906),
    Factor(49, 102.154906),  Factor(237, 0.001),       Factor(238, 4.014627),
    Factor(239, 101.971912), Factor(240, 0.102155),    Factor(241, 0.007501),
};

}  // namespace

UnitTable::UnitTable(std::span<const UnitNameEntry> names, std::string_view notFoundText)
    : UnitTable(names, PressureFactors(), notFoundText) {}

// The other constructors that take no base end up here. If `names` lists a code twice, the later
// entry wins.
UnitTable::UnitTable(std::span<const UnitNameEntry> names, std::span<const PressureFactor> factors,
                     std::string_view notFoundText)
    : notFound_(notFoundText) {
    // Has to come before the loop, since it overwrites all 256 slots.
    names_.fill(notFound_);
    for (const UnitNameEntry& e : names) names_[e.code] = e.name;
    SetFactors(factors);
}

// The list's backing array only needs to last for this call, because the entries are copied out;
// the name texts themselves are not copied.
UnitTable::UnitTable(const UnitTable& base, std::initializer_list<UnitNameEntry> overrides)
    : UnitTable(base, std::span<const UnitNameEntry>(overrides.begin(), overrides.size())) {}

// Factors are copied from the base as they are, so renaming a code never changes its conversion.
UnitTable::UnitTable(const UnitTable& base, std::span<const UnitNameEntry> overrides)
    : names_(base.names_), toUnit_(base.toUnit_), toKpa_(base.toKpa_), notFound_(base.notFound_) {
    for (const UnitNameEntry& e : overrides) names_[e.code] = e.name;
}

UnitTable::UnitTable(const UnitTable& base, std::span<const UnitNameEntry> overrides,
                     std::span<const PressureFactor> factors)
    : UnitTable(base, overrides) {
    // Replaces the factors just copied from `base` completely; a unit missing from `factors` falls
    // back to 1 rather than to the base's factor.
    SetFactors(factors);
}

// Resets both directions to 1 before applying the list, which is what makes unlisted codes pass
// values unchanged. The comparisons are written as !(x > 0.0) so that NaN is rejected along with
// zero and negative numbers; the upper limit catches infinity. A rejected entry is skipped as a
// pair, so the two arrays never disagree about whether a code converts.
void UnitTable::SetFactors(std::span<const PressureFactor> factors) {
    toUnit_.fill(1.0);
    toKpa_.fill(1.0);
    for (const PressureFactor& f : factors) {
        // A zero or non-finite factor would put NaN or infinity into a value.
        if (!(f.kpaToUnit > 0.0) || !(f.unitToKpa > 0.0) || f.kpaToUnit > 1e300 || f.unitToKpa > 1e300) {
            continue;
        }
        toUnit_[f.code] = f.kpaToUnit;
        toKpa_[f.code] = f.unitToKpa;
    }
}

const UnitTable& DefaultUnitTable() {
    // Built on the first call and shared afterwards; initialization of a local static is
    // thread-safe. It also avoids depending on the initialization order of globals in other source
    // files that use the table.
    static const UnitTable table(kPressurePluginNames);
    return table;
}

std::span<const PressureFactor> PressureFactors() { return kPressureFactors; }

std::string_view UnitName(int code, const UnitTable& table) { return table.Name(code); }

double KpaToUnit(int code, float value, const UnitTable& table) {
    // The float is widened exactly, so rounding happens only in the double product: 1.5 kPa for
    // code 11 gives 1.5 * 1000 = 1500.
    return static_cast<double>(value) * table.KpaFactor(code);
}

double UnitToKpa(int code, float value, const UnitTable& table) {
    return static_cast<double>(value) * table.KpaReciprocal(code);
}

std::string_view TransferFunctionName(int code) {
    // The mask makes 256 read as 0, and negative codes wrap the same way, e.g. -4 becomes 252.
    switch (code & 0xFF) {
        case 0: return "线性";
        case 1: return "开方";
        case 2: return "开三次方";
        case 3: return "开五次方";
        case 4: return "特殊曲线";
        case 5: return "平方";
        case 250: return "未用";
        case 251: return "没有";
        case 252: return "未知";
        case 253: return "特殊";
        default: return "not found";
    }
}

}  // namespace tvx::hart
