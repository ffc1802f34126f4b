/*
 * Stretches a few measured calibration points into a longer table by putting computed points
 * between them. ExtendByPlan picks the plan row for the number of points, fits a polynomial to
 * some of them, steps through the intervals to get new standard values and evaluates the fit
 * there. The two Build functions then lay measured and computed points into result rows; the
 * positive-negative form also fills the rows below zero. MirrorEightPoints needs neither plan nor
 * fit. The functions share no state: a refused input gives nullopt or a table with no points
 * placed.
 */
#include "tvx/pages/data_extension.h"

#include <cmath>
#include <cstddef>

namespace tvx::pages {

namespace {

using Poly = FitCoefficients;   // ascending powers of x

// Holds places 0 to 2 of each plan, so that a plan is indexed directly by the number of points;
// the callers refuse counts below 3 before they look here.
constexpr ExtensionPlanRow kUnused{0, 1, 0, 0, 0, {}};

bool AllFinite(const PointColumn& column, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(column[static_cast<std::size_t>(i)])) return false;
    return true;
}

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The measured points 1 to count from result row `first` on, each interval
// of the plan followed by its inserted points (the running-sum value at a
// measured point is not used); the row after the last one placed.
int PlaceRows(const PointTable& measured, int count, const ExtensionPlanRow& row, const GeneratedPoints& generated,
              int first, PointTable& out) {
    const int f = row.firstMeasured, u = row.measuredUsed;
    int r = first;
    int t = 0;   // the generated value at the current measured point
    for (int i = 0; i < count && r < kExtensionRows; ++i) {
        out.standard[At(r)] = measured.standard[At(i)];
        out.collected[At(r)] = measured.collected[At(i)];
        ++r;
        // Points outside the fitted stretch, and its last point, get nothing inserted after them.
        // With 9 points, f = 2 and u = 7, points 0, 1 and 8 stand alone and points 2 to 7 each get
        // one, which makes 15 rows.
        if (i < f || i >= f + u - 1) continue;
        const int inserted = row.gaps[At(i - f)];
        for (int s = 1; s <= inserted && r < kExtensionRows && t + s < generated.count; ++s, ++r) {
            out.standard[At(r)] = generated.standard[At(t + s)];
            out.collected[At(r)] = generated.collected[At(t + s)];
        }
        // Steps over the inserted values to the next measured point: gaps {5, 3} put t at 0, 6 and
        // 10, so the generated list must run in the same order and with the same gaps.
        t += inserted + 1;
    }
    return r;
}

}  // namespace

// The index is the number of measured points, and the gaps say how many points go into each
// interval. Three points with gaps 5 and 3 give 11 rows; ten points gain 1+1+1+1+1+0 and give 15.
const ExtensionPlan kPositiveExtensionPlan{{
    kUnused,
    kUnused,
    kUnused,
    {11, 0, 3, 2, 3, {5, 3}},
    {11, 0, 4, 3, 4, {3, 2, 2}},
    {15, 0, 5, 4, 5, {2, 3, 3, 2}},
    {15, 0, 6, 5, 6, {2, 2, 2, 2, 1}},
    {15, 0, 7, 5, 7, {2, 1, 1, 1, 1, 2}},
    {15, 0, 8, 5, 8, {1, 1, 1, 1, 1, 1, 1}},
    {13, 2, 7, 5, 7, {1, 1, 1, 1, 1, 1}},
    {13, 2, 7, 5, 7, {1, 1, 1, 1, 1, 0, 1}},
    {13, 2, 7, 5, 7, {0, 1, 1, 1, 1, 0, 2}},
    {10, 5, 7, 5, 7, {0, 1, 1, 1, 0, 0}},
    {9, 6, 7, 5, 7, {0, 0, 1, 1, 0, 0}},
}};

// Rows 3 to 7 must each yield exactly eight points, the zero row and seven above it, because
// BuildPosNegTable mirrors all seven: 3 points with gaps 3 and 2 give 8. The definition stays
// below kPositiveExtensionPlan, whose rows it copies.
const ExtensionPlan kPosNegExtensionPlan{{
    kUnused,
    kUnused,
    kUnused,
    {8, 0, 3, 2, 3, {3, 2}},
    {8, 0, 4, 3, 4, {2, 1, 1}},
    {8, 0, 5, 4, 5, {1, 1, 1, 0}},
    {8, 0, 6, 5, 6, {0, 1, 1, 0, 0}},
    {8, 0, 7, 5, 7, {0, 0, 1, 0, 0, 0}},
    kPositiveExtensionPlan[8],
    kPositiveExtensionPlan[9],
    kPositiveExtensionPlan[10],
    kPositiveExtensionPlan[11],
    kPositiveExtensionPlan[12],
    kPositiveExtensionPlan[13],
}};

const ExtensionPlan& PlanOf(ExtensionKind kind) {
    return kind == ExtensionKind::Positive ? kPositiveExtensionPlan : kPosNegExtensionPlan;
}

// Fits by polynomials orthogonal over the given points, which avoids solving the normal equations,
// then expands the result into powers of x. For x = 0, 1, 2 and y = 0, 1, 4 at degree 2, alpha is
// 1 and 1, beta is 2/3 and b is 5/3, 2 and 1, which expands to x squared.
std::optional<FitCoefficients> FitLeastSquaresPolynomial(const double* x, const double* y, int degree, int count) {
    if (x == nullptr || y == nullptr || degree < kFitMinDegree || degree > kFitMaxDegree || count < 1 ||
        count > kFitMaxPoints)
        return std::nullopt;
    // A defined fit needs degree + 1 distinct finite standard values.
    int distinct = 0;
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return std::nullopt;
        bool seen = false;
        for (int k = 0; k < i && !seen; ++k) seen = x[k] == x[i];
        if (!seen) ++distinct;
    }
    if (distinct < degree + 1) return std::nullopt;
    // P_j(x_i) of the points for j = j-1 (prev) and j (cur); alpha[j], beta[j]
    // and b[j] as the recurrence numbers them.
    std::array<double, kFitMaxPoints> prev{}, cur{}, next{};
    std::array<double, kFitMaxDegree + 2> alpha{}, beta{};
    std::array<double, kFitMaxDegree + 1> b{};
    long double sx = 0, sy = 0;
    for (int i = 0; i < count; ++i) {
        sx += x[i];
        sy += y[i];
        prev[At(i)] = 1.0;   // P0
    }
    // The mean of x makes P1 orthogonal to P0; the mean of y is the best constant.
    alpha[1] = static_cast<double>(sx / count);
    b[0] = static_cast<double>(sy / count);
    double dPrev = count;   // d0
    for (int j = 1; j <= degree; ++j) {
        // P_j = (x - alpha_j) P_{j-1} - beta_{j-1} P_{j-2}, with P_{-1} = 0.
        long double d = 0, py = 0, xpp = 0;
        for (int i = 0; i < count; ++i) {
            const std::size_t k = At(i);
            const double p = (x[i] - alpha[At(j)]) * prev[k] - (j >= 2 ? beta[At(j - 1)] * cur[k] : 0.0);
            next[k] = p;
            d += static_cast<long double>(p) * p;
            py += static_cast<long double>(p) * y[i];
            xpp += static_cast<long double>(x[i]) * p * p;
        }
        const double dj = static_cast<double>(d);
        // A polynomial that vanishes at all the points, by rounding or underflow, would make the
        // divisions below meaningless.
        if (dj == 0.0 || !std::isfinite(dj)) return std::nullopt;
        b[At(j)] = static_cast<double>(py / d);
        if (j < degree) {
            alpha[At(j + 1)] = static_cast<double>(xpp / d);
            beta[At(j)] = dj / dPrev;
        }
        dPrev = dj;
        // Shift: cur holds P_{j-1}, prev P_j for the next step.
        cur = prev;
        prev = next;
    }
    // Expand sum b_j P_j into powers of x with the same recurrence.
    FitCoefficients c{};
    Poly p0{}, p1{};
    p0[0] = 1.0;
    for (std::size_t e = 0; e < p0.size(); ++e) c[e] += b[0] * p0[e];
    p1[1] = 1.0;
    p1[0] = -alpha[1];
    for (std::size_t e = 0; e < p1.size(); ++e) c[e] += b[1] * p1[e];
    for (int j = 1; j < degree; ++j) {
        Poly p2{};
        for (std::size_t e = 0; e < p2.size(); ++e) {
            p2[e] = -alpha[At(j + 1)] * p1[e] - beta[At(j)] * p0[e];
            // Multiplying by x moves each coefficient up one power.
            if (e > 0) p2[e] += p1[e - 1];
        }
        for (std::size_t e = 0; e < c.size(); ++e) c[e] += b[At(j + 1)] * p2[e];
        p0 = p1;
        p1 = p2;
    }
    for (double v : c)
        if (!std::isfinite(v)) return std::nullopt;
    return c;
}

// Horner's scheme from the highest power down: coefficients 1, 2, 3 at x = 2 go 3, 8, 17. A degree
// out of range gives 0.0.
double EvaluatePolynomial(const FitCoefficients& c, int degree, double x) {
    if (degree < 0 || degree > kFitMaxDegree) return 0.0;
    double v = c[At(degree)];
    for (int e = degree - 1; e >= 0; --e) v = v * x + c[At(e)];
    return v;
}

std::optional<ExtendedTable> ExtendByPlan(const PointTable& measured, int count, ExtensionKind kind) {
    const int last = kind == ExtensionKind::Positive ? 13 : 7;
    if (count < 3 || count > last) return std::nullopt;
    const ExtensionPlanRow& row = PlanOf(kind)[At(count)];
    const int f = row.firstMeasured, u = row.measuredUsed, m = row.degree, p = row.fitPoints;
    const std::optional<FitCoefficients> c =
        FitLeastSquaresPolynomial(&measured.standard[At(f)], &measured.collected[At(f)], m, p);
    if (!c) return std::nullopt;
    GeneratedPoints g;
    g.standard[0] = measured.standard[At(f)];
    int k = 0;
    for (int j = 0; j + 1 < u; ++j) {
        const int inserted = row.gaps[At(j)];
        // Inserting n points cuts the interval into n + 1 equal steps: from 0 to 12 with 5
        // inserted, the step is 2. The sum may miss the next measured value by rounding, which is
        // why PlaceRows takes measured points from the measurement.
        const double step = (measured.standard[At(f + j + 1)] - measured.standard[At(f + j)]) / (inserted + 1);
        for (int s = 0; s <= inserted && k + 1 < kExtensionRows; ++s, ++k)
            g.standard[At(k + 1)] = g.standard[At(k)] + step;
    }
    g.count = k + 1;
    for (int i = 0; i < g.count; ++i) g.collected[At(i)] = EvaluatePolynomial(*c, m, g.standard[At(i)]);
    if (!AllFinite(g.standard, g.count) || !AllFinite(g.collected, g.count)) return std::nullopt;
    return kind == ExtensionKind::Positive ? BuildPositiveTable(measured, count, g)
                                           : BuildPosNegTable(measured, count, g);
}

ExtendedTable BuildPositiveTable(const PointTable& measured, int count, const GeneratedPoints& generated) {
    ExtendedTable out;
    if (count < 3 || count > 13) return out;
    out.rows = PlaceRows(measured, count, kPositiveExtensionPlan[At(count)], generated, 0, out.points);
    return out;
}

ExtendedTable BuildPosNegTable(const PointTable& measured, int count, const GeneratedPoints& generated) {
    ExtendedTable out;
    if (count < 3 || count > 7) return out;
    // The positive side from the zero row on.
    constexpr int kZeroRow = 7;
    PlaceRows(measured, count, kPosNegExtensionPlan[At(count)], generated, kZeroRow, out.points);
    // Below the zero row: the positive side's steps, summed.
    for (PointColumn* column : {&out.points.standard, &out.points.collected}) {
        PointColumn& v = *column;
        double sum = 0;
        for (int k = 1; k <= kZeroRow; ++k) {
            // Mirrors about the value of the zero row, not about 0: a zero row of 4 with 5 and 7
            // above it gets 3 and 1 below. The absolute step keeps the lower side from rising away
            // from the zero row even where the upper side falls.
            sum += std::fabs(v[At(kZeroRow + k)] - v[At(kZeroRow + k - 1)]);
            v[At(kZeroRow - k)] = v[At(kZeroRow)] - sum;
        }
    }
    out.rows = kExtensionRows;
    return out;
}

ExtendedTable MirrorEightPoints(const PointTable& measured) {
    ExtendedTable out;
    constexpr int kZeroRow = 7;
    for (int k = 0; k <= kZeroRow; ++k) {
        out.points.standard[At(kZeroRow + k)] = measured.standard[At(k)];
        out.points.collected[At(kZeroRow + k)] = measured.collected[At(k)];
    }
    for (int k = 1; k <= kZeroRow; ++k) {
        out.points.standard[At(kZeroRow - k)] = -measured.standard[At(k)];
        out.points.collected[At(kZeroRow - k)] = -measured.collected[At(k)];
    }
    out.rows = kExtensionRows;
    return out;
}

}  // namespace tvx::pages
