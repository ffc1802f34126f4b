// The conversion of the pressure-unit converter, without any window: the
// factors of the HART pressure units (units per inch of water), the free
// unit given by its size in kPa, and the radios that choose the units.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace tvx::unitconv {

inline constexpr int kFreeUnit = 255;      // the free unit's code
inline constexpr int kDefaultUnit = 12;    // kPa: no radio checked, any unknown code
inline constexpr double kKpaFactor = 0.248641998;

// Units per inch of water of a HART unit code; kPa's factor for any code
// not in the table.
double UnitFactor(int code);
// The factor of a code, the free unit's from its size in kPa (a size of 0
// gives an infinite factor, as the division does).
double FactorOf(int code, double freeUnitSize);

struct UnitRadio {
    int id;
    const char* caption;
    int code;
};
inline constexpr int kRadiosPerSide = 20;
// The radios of each side in the order the checked one is looked for.
const std::array<UnitRadio, kRadiosPerSide>& SourceRadios();
const std::array<UnitRadio, kRadiosPerSide>& TargetRadios();
inline constexpr int kSourceFreeRadio = 1032;
inline constexpr int kTargetFreeRadio = 1044;

// The code of the first checked radio of a side in its order, else the free
// unit when its radio is checked, else kPa.
int SourceCode(const std::function<bool(int id)>& checked);
int TargetCode(const std::function<bool(int id)>& checked);

// The output: value * target factor / source factor.
double Convert(double value, int sourceCode, double sourceSize, int targetCode, double targetSize);
// "%.6f" with a point in every locale; non-finite values as the C library
// writes them.
std::string FormatOutput(double value);
// "%G" with a point in every locale (1.0 gives "1").
std::string FormatG(double value);

// The number a field holds, as a whole text; nothing when it is no number
// (an empty field, "-", ".", "abc").
std::optional<double> FieldNumber(const std::string& text);

}  // namespace tvx::unitconv
