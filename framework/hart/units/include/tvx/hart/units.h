// HART unit codes and transfer-function codes as texts, and pressure
// conversion between kilopascal and an instrument's unit.
//
// The unit-name table differs between plug-ins (the same codes, some other
// names such as "KPA" or "Spcl"), so it is data: a plug-in's profile hands
// its own UnitTable to the pages; DefaultUnitTable() is the pressure
// plug-ins' table. The pressure factors and the transfer-function names are
// the same everywhere.
//
// Every function takes only the low byte of a code.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace tvx::hart {

// One named code of a unit table.
struct UnitNameEntry {
    std::uint8_t code;
    std::string_view name;   // UTF-8; must outlive the table (use literals)
};

// One pressure unit: a value in kPa times `kpaToUnit` is the value in the unit.
struct PressureFactor {
    std::uint8_t code;
    double kpaToUnit;
    double unitToKpa;        // the reciprocal, kept as its own constant
};

class UnitTable {
public:
    // A table of `names`; every other code gives `notFoundText`. `factors`
    // defaults to the common pressure table.
    UnitTable(std::span<const UnitNameEntry> names, std::string_view notFoundText = "not found");
    UnitTable(std::span<const UnitNameEntry> names, std::span<const PressureFactor> factors,
              std::string_view notFoundText = "not found");
    // `base` with some names replaced or added ("KPA" for 12, say).
    UnitTable(const UnitTable& base, std::initializer_list<UnitNameEntry> overrides);
    UnitTable(const UnitTable& base, std::span<const UnitNameEntry> overrides);
    // `base`'s names with `overrides`, and `factors` in place of its
    // pressure factors (none: every value passes unchanged).
    UnitTable(const UnitTable& base, std::span<const UnitNameEntry> overrides,
              std::span<const PressureFactor> factors);

    std::string_view Name(int code) const { return names_[code & 0xFF]; }
    // Factor kPa -> unit; 1 for kPa and for every code without a factor.
    double KpaFactor(int code) const { return toUnit_[code & 0xFF]; }
    double KpaReciprocal(int code) const { return toKpa_[code & 0xFF]; }
    std::string_view NotFoundText() const { return notFound_; }

private:
    void SetFactors(std::span<const PressureFactor> factors);

    std::array<std::string_view, 256> names_{};
    std::array<double, 256> toUnit_{};
    std::array<double, 256> toKpa_{};
    std::string_view notFound_;
};

// The pressure plug-ins' unit table (codes 1..168, 237..241, 250..253 named,
// 255 an empty text, "not found" for every other code).
const UnitTable& DefaultUnitTable();
// The common pressure factors (kPa -> unit), 21 units.
std::span<const PressureFactor> PressureFactors();

// The name of a unit code.
std::string_view UnitName(int code, const UnitTable& table = DefaultUnitTable());
// value (kPa) in the unit of `code`, computed in double precision; unchanged
// for kPa and for codes that are not pressure units.
double KpaToUnit(int code, float value, const UnitTable& table = DefaultUnitTable());
// value (in the unit of `code`) in kPa: value times the reciprocal constant.
double UnitToKpa(int code, float value, const UnitTable& table = DefaultUnitTable());

// The transfer-function name: 0 "线性", 1 "开方", 2 "开三次方", 3 "开五次方",
// 4 "特殊曲线", 5 "平方", 250 "未用", 251 "没有", 252 "未知", 253 "特殊",
// every other code "not found".
std::string_view TransferFunctionName(int code);

}  // namespace tvx::hart
