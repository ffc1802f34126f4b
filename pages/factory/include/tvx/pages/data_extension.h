// The extension of a few measured calibration points into a full
// linearisation table of 11 or 15 points. A point is a pair: the standard
// value (the pressure applied) and the collected value (the instrument's raw
// reading at it). A polynomial of degree 2 to 5 is fitted to the measured
// pairs by least squares; further points are inserted at evenly spaced
// standard values between neighbouring measured points, each with the
// collected value the polynomial gives; every measured pair stays as it is.
//
// Two kinds: the positive extension (3 to 13 measured points become 11 or
// 15 rows) and the positive/negative one (3 to 8 measured points from zero
// become 8 positive rows, repeated below the zero point into 15 rows).
//
// Which measured points are fitted, with which degree, and how many points
// go into each interval is the extension plan of the kind, a constant table
// indexed by the number of measured points:
//
//     kPositiveExtensionPlan[3] = {11, 0, 3, 2, 3, {5, 3}}
//       -> fit M1..M3 with a quadratic, 5 points between M1 and M2, 3
//          between M2 and M3: M1 G G G G G M2 G G G M3
//
// Plain computation: no window, no file, no instrument, fixed-size storage.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tvx::pages {

inline constexpr int kExtensionRows = 15;
// The fit's limits: the degree 2 to 5 and at most 11 points.
inline constexpr int kFitMaxPoints = 11;
inline constexpr int kFitMinDegree = 2;
inline constexpr int kFitMaxDegree = 5;

using PointColumn = std::array<double, kExtensionRows>;
// c0 .. c5 of y = c0 + c1 x + ... + c5 x^5.
using FitCoefficients = std::array<double, kFitMaxDegree + 1>;

enum class ExtensionKind { Positive = 1, PositiveNegative = 2 };

// One row of a plan: 20 bytes.
struct ExtensionPlanRow {
    std::uint8_t resultPoints;   // positions evaluated (informative only)
    std::uint8_t firstMeasured;  // f: the first measured point fitted (0-based)
    std::uint8_t measuredUsed;   // u: measured points from f on whose intervals get points
    std::uint8_t degree;         // m
    std::uint8_t fitPoints;      // p: measured points fitted from f on
    std::array<std::uint8_t, 15> gaps;   // points inserted into interval j (first u - 1 used)
};
using ExtensionPlan = std::array<ExtensionPlanRow, 14>;

extern const ExtensionPlan kPositiveExtensionPlan;
extern const ExtensionPlan kPosNegExtensionPlan;
const ExtensionPlan& PlanOf(ExtensionKind kind);

// The measured or the extended table; index 0 is row 1.
struct PointTable {
    PointColumn standard{};
    PointColumn collected{};
};

// An extension's result: its rows (11 or 15) of `points`.
struct ExtendedTable {
    PointTable points;
    int rows = 0;
};

// Least squares through (x[i], y[i]), i < count, with orthogonal polynomials
// of the three-term recurrence, expanded into powers of x. The coefficients
// above the degree are 0. Nothing when the arguments are outside the fit's
// limits or the fit has no finite result (a zero divisor: fewer than
// degree + 1 distinct x values).
std::optional<FitCoefficients> FitLeastSquaresPolynomial(const double* x, const double* y, int degree, int count);

// The polynomial at x by Horner's scheme.
double EvaluatePolynomial(const FitCoefficients& c, int degree, double x);

// The generated standard values T and their fitted collected values V of a
// plan row, and how many of them there are.
struct GeneratedPoints {
    PointColumn standard{};    // T
    PointColumn collected{};   // V
    int count = 0;
};

// The extension of `count` measured points of `measured` by the plan of
// `kind` (positive: 3 to 13 points; positive/negative: 3 to 7). Nothing for
// a count outside the plan or a fit without a finite result.
std::optional<ExtendedTable> ExtendByPlan(const PointTable& measured, int count, ExtensionKind kind);

// The assembly steps: the measured points in order with the generated ones
// inserted into the plan's intervals (positive), or those 8 positive rows
// as rows 8 to 15 with their spacing repeated below the zero point (rows 7
// down to 1) in both columns (positive/negative).
ExtendedTable BuildPositiveTable(const PointTable& measured, int count, const GeneratedPoints& generated);
ExtendedTable BuildPosNegTable(const PointTable& measured, int count, const GeneratedPoints& generated);

// The positive/negative table of exactly 8 measured points, without a fit:
// rows 8 to 15 the measured ones, row 8 - k the negation of row 8 + k.
ExtendedTable MirrorEightPoints(const PointTable& measured);

}  // namespace tvx::pages
