/*
 * Converts a pressure between two units by the ratio of their factors, each counting units per
 * inch of water. A radio scan turns the checked button of a side into a unit code, the code is
 * looked up as a factor, and the result is formatted with a decimal point whatever the locale. The
 * free unit has no table entry: its factor is worked out from its size in kPa. Nothing is kept
 * between calls.
 */
#include "unit_conv.h"

#include <clocale>
#include <cmath>
#include <cstdio>

#include "tvx/ini/number_text.h"

namespace tvx::unitconv {

namespace {

struct Factor {
    int code;
    double factor;
};
// Searched by code, since the codes have gaps and cannot serve as an index.
constexpr Factor kFactors[] = {
    {1, 1.0},          {2, 0.073424},      {3, 0.083333},     {4, 25.4},           {5, 1.86497},
    {6, 0.0360625},    {7, 0.00248642},    {8, 2.48642},      {9, 2.53545},        {10, 0.00253545},
    {11, 248.641998},  {12, kKpaFactor},   {13, 1.86497},     {14, 0.00245391},    {45, 0.0254},
    {237, 0.000248641998}, {238, 0.998205}, {239, 25.3545},   {240, 0.0254},       {241, 0.00186497},
};

// Asks the unit radios in list order and stops at the first checked one; the free radio is asked
// only after all of them.
int CodeOf(const std::array<UnitRadio, kRadiosPerSide>& radios, int freeRadio,
           const std::function<bool(int)>& checked) {
    for (const UnitRadio& r : radios) {
        if (checked(r.id)) return r.code;
    }
    if (checked(freeRadio)) return kFreeUnit;
    return kDefaultUnit;
}

// The locale's decimal point (a comma in some) back to a point.
std::string WithPoint(std::string text) {
    // Replacing each comma is enough: "%.6f" and "%G" write no digit grouping, so a comma can only
    // be the decimal sign.
    for (char& c : text) {
        if (c == ',') c = '.';
    }
    return text;
}

}  // namespace

double UnitFactor(int code) {
    for (const Factor& f : kFactors) {
        if (f.code == code) return f.factor;
    }
    return kKpaFactor;
}

double FactorOf(int code, double freeUnitSize) {
    // A free unit of 2 kPa has half the kPa factor, 0.124320999.
    if (code == kFreeUnit) return kKpaFactor / freeUnitSize;
    return UnitFactor(code);
}

const std::array<UnitRadio, kRadiosPerSide>& SourceRadios() {
    static const std::array<UnitRadio, kRadiosPerSide> radios = {{
        {1001, "InH20", 1},    {1013, "pa", 11},         {1004, "InHg", 2},     {1006, "mmH20", 4},
        {1005, "FtH20", 3},    {1022, "kpa", 12},        {1007, "mmHg", 5},     {1018, "mmH20_4", 239},
        {1009, "bar", 7},      {1016, "MPA", 237},       {1020, "mHg", 241},    {1019, "mH2O", 240},
        {1010, "mbar", 8},     {1008, "psi", 6},         {1011, "g_sqcm", 9},   {1021, "m = mH20", 45},
        {1017, "InH20_4", 238}, {1014, "torr", 13},      {1015, "ATM", 14},     {1012, "kg_sqcm", 10},
    }};
    return radios;
}

const std::array<UnitRadio, kRadiosPerSide>& TargetRadios() {
    static const std::array<UnitRadio, kRadiosPerSide> radios = {{
        {1002, "InH20", 1},    {1024, "pa", 11},         {1025, "InHg", 2},     {1026, "mmH20", 4},
        {1027, "FtH20", 3},    {1028, "kpa", 12},        {1029, "mmHg", 5},     {1030, "mmH20_4", 239},
        {1031, "bar", 7},      {1033, "MPA", 237},       {1034, "mHg", 241},    {1035, "mH2O", 240},
        {1036, "mbar", 8},     {1037, "psi", 6},         {1038, "g_sqcm", 9},   {1039, "m = mH20", 45},
        {1040, "InH20_4", 238}, {1041, "torr", 13},      {1042, "kg_sqcm", 10}, {1043, "ATM", 14},
    }};
    return radios;
}

int SourceCode(const std::function<bool(int id)>& checked) {
    return CodeOf(SourceRadios(), kSourceFreeRadio, checked);
}

int TargetCode(const std::function<bool(int id)>& checked) {
    return CodeOf(TargetRadios(), kTargetFreeRadio, checked);
}

// Dividing by the source factor gives inches of water, multiplying by the target factor gives the
// target unit: 1 psi is 1 * 0.248641998 / 0.0360625 = 6.894752 kPa.
double Convert(double value, int sourceCode, double sourceSize, int targetCode, double targetSize) {
    return value * FactorOf(targetCode, targetSize) / FactorOf(sourceCode, sourceSize);
}

std::string FormatOutput(double value) {
    // The largest double has 309 digits before the point; with sign, point and six decimals it
    // still fits.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return WithPoint(buffer);
}

std::string FormatG(double value) {
    char buffer[64];
    // Keeps six significant digits, so 1234567 becomes "1.23457E+06".
    std::snprintf(buffer, sizeof buffer, "%G", value);
    return WithPoint(buffer);
}

std::optional<double> FieldNumber(const std::string& text) { return ini::ParseDecimal(text); }

}  // namespace tvx::unitconv
