/*
 * Names the units of this family by code and converts flow values between mass and volume units. A
 * conversion goes through kg/h in two steps, with the density in kg/m3 as the link to volume. It
 * gives no value when a needed density is unusable or the result does not fit a float, and callers
 * must handle that case.
 */
#include "tvx/pages/target/target_units.h"

#include <cmath>
#include <limits>
#include <span>

namespace tvx::pages::target {

namespace {

// The 174 names of the family's table.
constexpr hart::UnitNameEntry kTargetUnitNames[] = {
    {1, "InH20"}, {2, "InHg"}, {3, "FtH20"}, {4, "mmH20"}, {5, "mmHg"}, {6, "psi"},
    {7, "bar"}, {8, "mbar"}, {9, "g//Sqcm"}, {10, "kg//Sqcm"}, {11, "Pa"}, {12, "kPa"},
    {13, "torr"}, {14, "atm"}, {15, "Cuft/min"}, {16, "gal/min"}, {17, "L/min"}, {18, "Impgal/min"},
    {19, "m3/h"}, {20, "ft/s"}, {21, "m/s"}, {22, "gal/s"}, {23, "MMgal/d"}, {24, "L/s"},
    {25, "ML/d"}, {26, "Cuft/s"}, {27, "Cuft/d"}, {28, "Cum/s"}, {29, "Cum/d"}, {30, "Impgal/h"},
    {31, "Impgal/d"}, {32, "degC"}, {33, "degF"}, {34, "degR"}, {35, "Kelvin"}, {36, "mV"},
    {37, "ohm"}, {38, "Hz"}, {39, "mA"}, {41, "l"}, {42, "ImpGal"}, {43, "m3"},
    {44, "ft"}, {45, "m"}, {46, "bbl"}, {47, "in"}, {48, "cm"}, {49, "mm"},
    {50, "min"}, {51, "s"}, {52, "h"}, {53, "d"}, {54, "cSt"}, {55, "cP"},
    {56, "uMho"}, {57, "%"}, {58, "V"}, {59, "pH"}, {60, "g"}, {61, "kg"},
    {62, "t"}, {63, "lb"}, {64, "STon"}, {65, "LTon"}, {66, "mS/cm"}, {67, "uS/cm"},
    {68, "N"}, {69, "Nm"}, {70, "g/s"}, {71, "g/min"}, {72, "g/h"}, {73, "kg/s"},
    {74, "kg/m"}, {75, "kg/h"}, {76, "kg/d"}, {77, "t/min"}, {78, "t/h"}, {79, "t/d"},
    {80, "lb/s"}, {81, "lb/min"}, {82, "lb/h"}, {83, "lb/d"}, {84, "STon/min"}, {85, "STon/h"},
    {86, "STon/d"}, {87, "LTon/h"}, {88, "LTon/d"}, {89, "datherm"}, {90, "SGU"}, {91, "g/cm3"},
    {92, "kg/m3"}, {93, "lb/gal"}, {94, "lb/Cuft"}, {95, "g/mL"}, {96, "kg/L"}, {97, "g/L"},
    {98, "lb//Cuin"}, {99, "STon/Cuyd"}, {100, "degTwad"}, {101, "degBrix"}, {102, "degBaum hv"}, {103, "degBaum lt"},
    {104, "degAPI"}, {105, "% sol-wt"}, {106, "% sol-vol"}, {107, "degBall"}, {108, "proof/vol"}, {109, "proof/mass"},
    {110, "bush"}, {111, "CuYd"}, {112, "Cuft"}, {113, "Cuin"}, {114, "in/s"}, {115, "in/min"},
    {116, "ft//min"}, {117, "deg/s"}, {118, "rev/s"}, {119, "rpm"}, {120, "m//h"}, {121, "Nm3/h"},
    {122, "l/h"}, {123, "StdCuft/min"}, {124, "bbl(liq)"}, {125, "ounce"}, {126, "ft lbf"}, {127, "kW"},
    {128, "kWh"}, {129, "hp"}, {130, "Cuft/h"}, {131, "Cum/min"}, {132, "bbl/s"}, {133, "bbl/min"},
    {134, "bbl/h"}, {135, "bbl/d"}, {136, "gal/h"}, {137, "Impgal/s"}, {138, "l/h"}, {139, "ppm"},
    {140, "Mcal/h"}, {141, "MJ/h"}, {142, "Btu/h"}, {143, "deg"}, {144, "rad"}, {145, "inH2O @60DegF"},
    {146, "ug/L"}, {147, "ug/m3"}, {148, "%Cs"}, {149, "Vol%"}, {150, "% Stm Qual"}, {151, "ftin16"},
    {152, "Cuft/lb"}, {153, "pF"}, {154, "mL/L"}, {155, "uL/L"}, {160, "% plato"}, {161, "%LEL"},
    {162, "Mcal"}, {163, "kO"}, {164, "MJ"}, {165, "Btu"}, {166, "NmlCum"}, {167, "NmlL"},
    {168, "StdCuft"}, {169, "ppb"}, {235, "gal/d"}, {236, "hL"}, {237, "MPa"}, {238, "inH2O @4DegC"},
    {239, "mmH2O @4DegC"}, {240, "mH2O"}, {241, "mHg"}, {250, "Not Used"}, {252, "Unknown"}, {253, "Spcl"},
};
// Stops the build if an entry is lost or added by mistake. The codes have gaps (40, 156 to 159,
// 170 to 234), so a code is not an index into the array, and "l/h" stands under both 122 and 138,
// so a name does not always lead back to one code.
static_assert(std::size(kTargetUnitNames) == 174);

// The factors of the two steps, as the instruments' own conversion has them.
constexpr double kKilogramsPerTonne = 1000.0;
constexpr double kTonnesPerKilogram = 0.001;
constexpr double kCubicMetresPerLitre = 0.001;
constexpr double kLitresPerCubicMetre = 1000.0;

}  // namespace

const hart::UnitTable& UnitNames() {
    // Built on the first call and kept for the life of the program, so references and pointers to
    // it stay valid. The list of pressure factors is empty: this table is for names, and flows are
    // converted below.
    static const hart::UnitTable table(kTargetUnitNames, std::span<const hart::PressureFactor>{}, "None");
    return table;
}

std::string_view UnitName(int unit) { return hart::UnitName(unit, UnitNames()); }

bool IsVolumeFlowUnit(int unit) {
    // Only the low byte counts, just as in the switches of FlowUnitConvert, so both judge a code
    // with higher bits set in the same way.
    const int code = unit & 0xFF;
    return code == kUnitCubicMetrePerHour || code == kUnitLitrePerHour;
}

std::optional<double> FlowUnitConvert(double value, int target, int source, double density) {
    // Mass to mass needs no density and works without one. As soon as either side is a volume
    // unit, a zero or non-finite density gives no value; this also keeps the divisions below from
    // dividing by zero. The test applies even between two volume units, where the density cancels
    // out.
    if ((IsVolumeFlowUnit(target) || IsVolumeFlowUnit(source)) && (!std::isfinite(density) || density == 0.0))
        return std::nullopt;
    // Into kg/h ...
    double factor = 1.0;
    // Example: 2 t/h into m3/h at 800 kg/m3 gives a factor of 1000, then 1000 / 800 = 1.25, and a
    // result of 2.5. From L/h into kg/h at the same density the factor is 800 * 0.001 = 0.8, so
    // 500 becomes 400. A code without a case, on either side, is treated like kg/h and leaves the
    // factor alone.
    switch (source & 0xFF) {
        case kUnitCubicMetrePerHour: factor = density; break;
        case kUnitTonnePerHour: factor = kKilogramsPerTonne; break;
        case kUnitLitrePerHour: factor = density * kCubicMetresPerLitre; break;
        default: break;
    }
    // ... and out of it.
    switch (target & 0xFF) {
        case kUnitCubicMetrePerHour: factor = factor / density; break;
        case kUnitTonnePerHour: factor = factor * kTonnesPerKilogram; break;
        case kUnitLitrePerHour: factor = factor * kLitresPerCubicMetre / density; break;
        default: break;
    }
    // A value that is itself infinite or NaN ends here too and gives no result.
    const double result = factor * value;
    // The caller keeps it as a float: past a float's range it would be infinite.
    if (!std::isfinite(result) || std::fabs(result) > std::numeric_limits<float>::max()) return std::nullopt;
    return result;
}

std::optional<double> FlowUnitConvert(double value, int target, int source, const hart::DeviceRecord& record) {
    // Uses the density of the calibration, not the working density in targetData.
    return FlowUnitConvert(value, target, source, static_cast<double>(record.calDensity.value));
}

}  // namespace tvx::pages::target
