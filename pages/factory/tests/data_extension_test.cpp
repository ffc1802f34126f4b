// The least-squares extension of measured calibration points: the fit, the
// two plans, the layouts of both kinds and the worked tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "tvx/pages/data_extension.h"

namespace tvx::pages {
namespace {

// Tolerance for the spacing of standard values, which come from step arithmetic alone. Collected
// values of inserted rows come out of the fit and are compared with the wider 1e-6.
constexpr double kTight = 1e-9;

// A polynomial in ascending powers, evaluated directly.
double Poly(const std::vector<double>& c, double x) {
    // power runs through 1, x, x^2 and so on, so the first coefficient is the constant term: {1,
    // -2, 0.5} at 4 gives 1 - 8 + 8 = 1. The expected values therefore do not depend on
    // EvaluatePolynomial.
    double v = 0, power = 1;
    for (double k : c) {
        v += k * power;
        power *= x;
    }
    return v;
}

// The length of standard sets the number of rows, so collected must be at least as long. Rows past
// it keep the table's initial values, which the three-point test expects to be 0.
PointTable Measured(const std::vector<double>& standard, const std::vector<double>& collected) {
    PointTable t;
    for (std::size_t i = 0; i < standard.size(); ++i) {
        t.standard[i] = standard[i];
        t.collected[i] = collected[i];
    }
    return t;
}

// count points at 0, 10, 20, ... with collected values 1000 + standard, so
// that a measured pair is told apart from an inserted one by its layout.
PointTable Ladder(int count, double step = 10.0) {
    PointTable t;
    for (int i = 0; i < count; ++i) {
        t.standard[static_cast<std::size_t>(i)] = step * i;
        t.collected[static_cast<std::size_t>(i)] = 1000.0 + step * i;
    }
    return t;
}

// ---- The fit ----

TEST(FitLeastSquaresPolynomial, RecoversThePolynomialItWasGiven) {
    struct Case {
        const char* what;
        // May be shorter than degree + 1; the coefficients left out are expected to come back as
        // 0.
        std::vector<double> coefficients;   // ascending
        std::vector<double> x;
        int degree;
    };
    const Case cases[] = {
        {"line through three points, degree 2", {10, 1}, {0, 50, 100}, 2},
        {"quadratic through three points", {1, -2, 0.5}, {-3, 1, 4}, 2},
        {"cubic through four", {0.5, 0, -1, 0.25}, {0, 1, 2, 5}, 3},
        {"quartic through five", {2, 1, 0, 0, 0.01}, {-2, -1, 0, 3, 7}, 4},
        {"quintic through six", {1, 2, 3, -1, 0.5, -0.05}, {0, 1, 2, 3, 4, 5}, 5},
        {"quintic, least squares over eleven", {0.3, -0.2, 0.01, 0, 0, 1e-4}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5},
        {"quadratic, least squares over seven", {4, 0, -0.5}, {-3, -2, -1, 0, 1, 2, 3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> y;
        // The samples lie exactly on the polynomial, so the smallest possible squared error is 0.
        // With more than degree distinct x only that polynomial reaches it, and the cases with
        // surplus points must recover it just as the ones with degree + 1 points do.
        for (double x : c.x) y.push_back(Poly(c.coefficients, x));
        const auto fit = FitLeastSquaresPolynomial(c.x.data(), y.data(), c.degree, static_cast<int>(c.x.size()));
        ASSERT_TRUE(fit);
        for (std::size_t e = 0; e < fit->size(); ++e) {
            // The line fitted with degree 2 names only c0 = 10 and c1 = 1, so c2 is wanted as 0
            // within the tolerance.
            const double want = e < c.coefficients.size() ? c.coefficients[e] : 0.0;
            EXPECT_NEAR((*fit)[e], want, 1e-7) << "c" << e;
        }
        // Coefficients above the degree must be exactly 0, not merely small: they are no result of
        // the solution and carry no rounding error.
        for (int e = c.degree + 1; e <= kFitMaxDegree; ++e) EXPECT_EQ((*fit)[static_cast<std::size_t>(e)], 0.0);
    }
}

TEST(FitLeastSquaresPolynomial, MeetsTheNormalEquationsWhereItCannotPass) {
    // Five points scattered around a quadratic, fitted with degree 2.
    const std::vector<double> x{0, 1, 2, 3, 4}, y{0.1, 0.9, 4.2, 8.8, 16.1};
    const auto fit = FitLeastSquaresPolynomial(x.data(), y.data(), 2, 5);
    ASSERT_TRUE(fit);
    // One sum for each of the three coefficients of a quadratic. Five points cannot all be met, so
    // single residuals stay, but at the least-squares minimum each of these sums vanishes.
    double residual = 0, residualX = 0, residualXX = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double r = y[i] - EvaluatePolynomial(*fit, 2, x[i]);
        residual += r;
        residualX += r * x[i];
        residualXX += r * x[i] * x[i];
    }
    // The normal equations: the residuals are orthogonal to 1, x and x^2.
    EXPECT_NEAR(residual, 0, 1e-9);
    EXPECT_NEAR(residualX, 0, 1e-9);
    EXPECT_NEAR(residualXX, 0, 1e-9);
}

TEST(FitLeastSquaresPolynomial, HasNoResultWithoutEnoughDistinctPointsOrOutsideItsLimits) {
    struct Case {
        const char* what;
        std::vector<double> x;
        int degree;
    };
    // What counts is the number of distinct x, not of points: {0, 1, 2, 3, 3} has five entries but
    // only four distinct ones, one short for degree 4. Twelve points are refused although degree 5
    // needs six, while the test above gets a fit for eleven. 1e200 is finite, but its square is
    // past the range of a double.
    const Case cases[] = {
        {"two equal standard values", {0, 50, 50}, 2},
        {"all empty (zero)", {0, 0, 0}, 2},
        {"four points for degree 4", {0, 1, 2, 3}, 4},
        {"five points, four distinct, degree 4", {0, 1, 2, 3, 3}, 4},
        {"degree 1", {0, 1, 2}, 1},
        {"degree 6", {0, 1, 2, 3, 4, 5, 6}, 6},
        {"twelve points", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 5},
        {"no points", {}, 2},
        {"not a number", {0, NAN, 2}, 2},
        {"overflowing values", {0, 1e200, 2e200}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The y values are valid in each case, so a refusal can come only from x, the degree or
        // the count.
        const std::vector<double> y(c.x.size(), 1.0);
        EXPECT_FALSE(FitLeastSquaresPolynomial(c.x.data(), y.data(), c.degree, static_cast<int>(c.x.size())));
    }
}

TEST(EvaluatePolynomial, UsesTheCoefficientsUpToTheDegree) {
    // Stands for 1 + 2x + 3x^2 + ... + 6x^5. With degree 2 the coefficients 4, 5 and 6 must be
    // ignored, which gives 17 at x = 2; with degree 5 at x = 1 the result is the plain sum, 21.
    const FitCoefficients c{1, 2, 3, 4, 5, 6};
    EXPECT_DOUBLE_EQ(EvaluatePolynomial(c, 2, 2.0), 1 + 4 + 12);
    EXPECT_DOUBLE_EQ(EvaluatePolynomial(c, 5, 1.0), 21);
}

// ---- The plans ----

TEST(ExtensionPlan, EveryUsedRowStaysInsideTheTables) {
    struct Case {
        ExtensionKind kind;
        // first and last bound the counts of measured points that the kind accepts. rows is the
        // expected number of result rows, where 0 means that it depends on the count.
        int first, last, rows;
    };
    const Case kinds[] = {{ExtensionKind::Positive, 3, 13, 0}, {ExtensionKind::PositiveNegative, 3, 7, 8}};
    for (const Case& k : kinds) {
        for (int n = k.first; n <= k.last; ++n) {
            SCOPED_TRACE(n);
            // The plan is indexed by the count of measured points itself, so the rows 0 to 2 exist
            // but are not used.
            const ExtensionPlanRow& row = PlanOf(k.kind)[static_cast<std::size_t>(n)];
            EXPECT_EQ(row.fitPoints, row.measuredUsed);
            // firstMeasured counts from 0. With twelve points and only the last seven fitted the
            // start is 5, and 5 + 7 = 12 just stays inside the measured rows.
            EXPECT_LE(row.firstMeasured + row.measuredUsed, n);
            EXPECT_LE(row.fitPoints, kFitMaxPoints);
            EXPECT_GE(row.degree, kFitMinDegree);
            EXPECT_LE(row.degree, kFitMaxDegree);
            // A polynomial of degree d has d + 1 coefficients, and fewer points would leave the
            // fit without a unique solution.
            EXPECT_GE(row.fitPoints, row.degree + 1);
            // generated starts at 1 for the first measured row, and each gap then adds its
            // inserted rows plus the measured row that closes it. Three positive points have gaps
            // of 5 and 3: inserted is 8, generated 1 + 6 + 4 = 11.
            int inserted = 0, generated = 1;
            for (int j = 0; j + 1 < row.measuredUsed; ++j) {
                inserted += row.gaps[static_cast<std::size_t>(j)];
                generated += row.gaps[static_cast<std::size_t>(j)] + 1;
            }
            EXPECT_LE(generated, kExtensionRows);
            // Positive tables have 11 rows for three or four points and 15 from five on. The
            // positive/negative plan yields 8, the zero row and the seven above it; the seven
            // below come from mirroring.
            const int rows = k.rows ? k.rows : (n <= 4 ? 11 : 15);
            EXPECT_EQ(n + inserted, rows);
        }
    }
    // Rows that are never used, and the byte 0 of the positive rows.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(kPositiveExtensionPlan[static_cast<std::size_t>(n)].firstMeasured, 1);
    // Entry n - 3 belongs to n points. It can be smaller than the finished table: for twelve
    // points it is 10, the seven fitted ones and the three inserted among them, while the table
    // has 15 rows.
    const int resultPoints[] = {11, 11, 15, 15, 15, 15, 13, 13, 13, 10, 9};
    for (int n = 3; n <= 13; ++n)
        EXPECT_EQ(kPositiveExtensionPlan[static_cast<std::size_t>(n)].resultPoints, resultPoints[n - 3]) << n;
    // From eight points on both plans agree in start and gaps, although ExtendByPlan gives no
    // result for eight points of the positive/negative kind.
    for (int n = 8; n <= 13; ++n) {
        const auto& a = kPositiveExtensionPlan[static_cast<std::size_t>(n)];
        const auto& b = kPosNegExtensionPlan[static_cast<std::size_t>(n)];
        EXPECT_EQ(a.firstMeasured, b.firstMeasured);
        EXPECT_EQ(a.gaps, b.gaps);
    }
}

// "M" where a measured pair stands, "G" where an inserted one does.
std::string Layout(const ExtendedTable& t, const PointTable& measured, int count) {
    // A row counts as measured only if both columns equal one measured pair exactly. This relies
    // on measured pairs being copied into the result and not recomputed.
    std::string out;
    for (int r = 0; r < t.rows; ++r) {
        bool isMeasured = false;
        for (int i = 0; i < count; ++i)
            isMeasured = isMeasured || (t.points.standard[static_cast<std::size_t>(r)] ==
                                            measured.standard[static_cast<std::size_t>(i)] &&
                                        t.points.collected[static_cast<std::size_t>(r)] ==
                                            measured.collected[static_cast<std::size_t>(i)]);
        out += isMeasured ? 'M' : 'G';
    }
    return out;
}

TEST(ExtendByPlan, PositiveLayoutsKeepTheMeasuredPairsInOrder) {
    // Entry n - 3 is the layout for n points. Each string is as long as the table, so the
    // comparison also checks the number of rows.
    const char* layouts[] = {
        "MGGGGGMGGGM",      "MGGGMGGMGGM",     "MGGMGGGMGGGMGGM", "MGGMGGMGGMGGMGM",
        "MGGMGMGMGMGMGGM",  "MGMGMGMGMGMGMGM", "MMMGMGMGMGMGMGM", "MMMGMGMGMGMGMMM",
        "MMMMGMGMGMGMMMM",  "MMMMMMMGMGMGMMM", "MMMMMMMMMGMGMMM",
    };
    for (int n = 3; n <= 13; ++n) {
        SCOPED_TRACE(n);
        const PointTable m = Ladder(n);
        const auto t = ExtendByPlan(m, n, ExtensionKind::Positive);
        ASSERT_TRUE(t);
        EXPECT_EQ(Layout(*t, m, n), layouts[n - 3]);
        // Every standard value rises, and every inserted pair lies on the line.
        for (int r = 1; r < t->rows; ++r)
            EXPECT_GT(t->points.standard[static_cast<std::size_t>(r)], t->points.standard[static_cast<std::size_t>(r - 1)]);
        for (int r = 0; r < t->rows; ++r)
            EXPECT_NEAR(t->points.collected[static_cast<std::size_t>(r)],
                        1000.0 + t->points.standard[static_cast<std::size_t>(r)], 1e-6);
    }
}

TEST(ExtendByPlan, PositiveThreePointsGiveElevenRowsOnTheLine) {
    const PointTable m = Measured({0, 50, 100}, {10, 60, 110});
    const auto t = ExtendByPlan(m, 3, ExtensionKind::Positive);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->rows, 11);
    // Five rows go between the first two points, a step of 50 / 6 = 8.333, and three between the
    // last two, a step of 50 / 4 = 12.5. The measured 50 is therefore row 6.
    const double standard[] = {0, 8.333333, 16.666667, 25, 33.333333, 41.666667, 50, 62.5, 75, 87.5, 100};
    for (std::size_t r = 0; r < 11; ++r) {
        EXPECT_NEAR(t->points.standard[r], standard[r], 1e-6) << r;
        EXPECT_NEAR(t->points.collected[r], standard[r] + 10, 1e-6) << r;
    }
    // The measured rows keep their pairs exactly.
    EXPECT_EQ(t->points.standard[6], 50.0);
    EXPECT_EQ(t->points.collected[6], 60.0);
    EXPECT_EQ(t->points.collected[10], 110.0);
    // Rows beyond the result are not written.
    for (std::size_t r = 11; r < 15; ++r) EXPECT_EQ(t->points.standard[r], 0.0);
}

TEST(ExtendByPlan, SixPositivePointsLieOnTheInterpolatingQuintic) {
    const std::vector<double> q{5, 1.5, -0.02, 3e-4, -2e-6, 5e-9};
    // Six distinct points determine exactly one quintic, so inserted rows must lie on q itself.
    // The uneven spacing gives the gaps different step widths.
    const std::vector<double> x{0, 20, 35, 60, 80, 100};
    std::vector<double> y;
    for (double v : x) y.push_back(Poly(q, v));
    const PointTable m = Measured(x, y);
    const auto t = ExtendByPlan(m, 6, ExtensionKind::Positive);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->rows, 15);
    for (std::size_t r = 0; r < 15; ++r)
        EXPECT_NEAR(t->points.collected[r], Poly(q, t->points.standard[r]), 1e-6) << r;
}

TEST(ExtendByPlan, TwelvePositivePointsFitOnlyTheLastSeven) {
    // M1 to M5 far off the line of M6 to M12: the fit must not see them.
    PointTable m = Ladder(12);
    // Gives -500 down to -2500 where the ladder has 1000 to 1040. If one of these entered the fit,
    // the inserted values checked below would leave the line.
    for (std::size_t i = 0; i < 5; ++i) m.collected[i] = -500.0 * static_cast<double>(i + 1);
    const auto t = ExtendByPlan(m, 12, ExtensionKind::Positive);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->rows, 15);
    // Points left out of the fit still appear in the table: M1 to M7 fill the first seven rows
    // unchanged.
    for (std::size_t r = 0; r < 7; ++r) {
        EXPECT_EQ(t->points.standard[r], m.standard[r]);
        EXPECT_EQ(t->points.collected[r], m.collected[r]);
    }
    // Inserted between M7 and M8, M8 and M9, M9 and M10.
    const std::size_t inserted[] = {7, 9, 11};
    // The midpoints of 60 to 70, 70 to 80 and 80 to 90, the standards of M7 to M10.
    const double at[] = {65, 75, 85};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(t->points.standard[inserted[k]], at[k], 1e-9);
        EXPECT_NEAR(t->points.collected[inserted[k]], 1000.0 + at[k], 1e-6);
    }
    EXPECT_EQ(t->points.standard[12], m.standard[9]);
    EXPECT_EQ(t->points.standard[14], m.standard[11]);
}

TEST(ExtendByPlan, ThirdsAtAMeasuredPointShowTheMeasuredValue) {
    // Running sums of thirds do not return exactly to 1; the row shows 1.
    const PointTable m = Measured({0, 1, 2}, {0, 1, 2});
    const auto t = ExtendByPlan(m, 3, ExtensionKind::Positive);
    ASSERT_TRUE(t);
    // Compared exactly and not within a tolerance: a value that was summed up from steps could
    // miss 1 by a rounding error.
    EXPECT_EQ(t->points.standard[6], 1.0);
    EXPECT_EQ(t->points.standard[10], 2.0);
}

TEST(ExtendByPlan, HasNoResultForACountOutsideThePlanOrAFitWithoutOne) {
    struct Case {
        const char* what;
        PointTable measured;
        int count;
        ExtensionKind kind;
    };
    // Positive tables take 3 to 13 points and positive/negative ones 3 to 7, so the first three
    // cases lie just outside. The others have an allowed count but repeated standards; the empty
    // table is five points at 0.
    const Case cases[] = {
        {"two points", Ladder(2), 2, ExtensionKind::Positive},
        {"fourteen points", Ladder(14), 14, ExtensionKind::Positive},
        {"eight points, positive/negative", Ladder(8), 8, ExtensionKind::PositiveNegative},
        {"equal standard values", Measured({0, 50, 50}, {1, 2, 3}), 3, ExtensionKind::Positive},
        {"an empty table", PointTable{}, 5, ExtensionKind::Positive},
        {"equal standard values, positive/negative", Measured({0, 40, 40, 80}, {1, 2, 3, 4}), 4,
         ExtensionKind::PositiveNegative},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ExtendByPlan(c.measured, c.count, c.kind));
    }
}

// ---- Positive/negative ----

TEST(ExtendByPlan, PositiveNegativeThreePointsRepeatTheSpacingBelowZero) {
    const PointTable m = Measured({0, 40, 80}, {0.5, 4.5, 8.5});
    const auto t = ExtendByPlan(m, 3, ExtensionKind::PositiveNegative);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->rows, 15);
    // The upper half has gaps of 3 and 2, so its steps are 40 / 4 = 10 and 40 / 3 = 13.333. The
    // lower half runs through the same steps downwards from 0.
    const double standard[] = {-80, -66.666667, -53.333333, -40, -30, -20, -10, 0,
                               10,  20,         30,         40,  53.333333, 66.666667, 80};
    // The lower half is mirrored about the zero point's collected value, not negated: the row 8
    // above 0.5 is 8.5, and the one below is 0.5 - 8 = -7.5.
    const double collected[] = {-7.5, -6.166667, -4.833333, -3.5, -2.5, -1.5, -0.5, 0.5,
                                1.5,  2.5,       3.5,       4.5,  5.833333, 7.166667, 8.5};
    for (std::size_t r = 0; r < 15; ++r) {
        EXPECT_NEAR(t->points.standard[r], standard[r], 1e-6) << r;
        EXPECT_NEAR(t->points.collected[r], collected[r], 1e-6) << r;
    }
}

TEST(ExtendByPlan, PositiveNegativeLayoutsPutTheZeroPointAtRowEight) {
    const char* positiveRows[] = {"MGGGMGGM", "MGGMGMGM", "MGMGMGMM", "MMGMGMMM", "MMMGMMMM"};
    for (int n = 3; n <= 7; ++n) {
        SCOPED_TRACE(n);
        const PointTable m = Ladder(n);
        const auto t = ExtendByPlan(m, n, ExtensionKind::PositiveNegative);
        ASSERT_TRUE(t);
        // A copy that holds the rows 7 to 14 moved down to 0 to 7, so that Layout can be used on
        // the upper half alone. The loop reads from *t, so no moved row is read again.
        ExtendedTable upper = *t;
        for (std::size_t r = 0; r < 8; ++r) {
            upper.points.standard[r] = t->points.standard[r + 7];
            upper.points.collected[r] = t->points.collected[r + 7];
        }
        upper.rows = 8;
        EXPECT_EQ(Layout(upper, m, n), positiveRows[n - 3]);
        EXPECT_EQ(t->points.standard[7], 0.0);
        // Below zero: the positive steps mirrored, both columns.
        for (std::size_t k = 1; k <= 7; ++k) {
            EXPECT_NEAR(t->points.standard[7] - t->points.standard[7 - k],
                        t->points.standard[7 + k] - t->points.standard[7], kTight);
            EXPECT_NEAR(t->points.collected[7] - t->points.collected[7 - k],
                        t->points.collected[7 + k] - t->points.collected[7], 1e-6);
        }
    }
}

TEST(MirrorEightPoints, NegatesTheUpperRowsIntoTheLowerOnes) {
    // The zero point has a collected value of 0.5, which tells plain negation from mirroring about
    // that point. Eight points already fill the upper half, so nothing has to be fitted or
    // inserted.
    const PointTable m = Measured({0, 10, 20, 30, 45, 60, 80, 100}, {0.5, 1.5, 2.6, 3.8, 5.0, 6.4, 8.1, 10.2});
    const ExtendedTable t = MirrorEightPoints(m);
    ASSERT_EQ(t.rows, 15);
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(t.points.standard[7 + k], m.standard[k]);
        EXPECT_EQ(t.points.collected[7 + k], m.collected[k]);
    }
    // Starts at 1 because row 7, the zero row, is shared by both halves and keeps its measured
    // pair.
    for (std::size_t k = 1; k <= 7; ++k) {
        // Negation changes no digit of a double, so exact equality is required here.
        EXPECT_EQ(t.points.standard[7 - k], -t.points.standard[7 + k]);
        EXPECT_EQ(t.points.collected[7 - k], -t.points.collected[7 + k]);
    }
    EXPECT_EQ(t.points.collected[6], -1.5);   // not 0.5 minus a step
}

}  // namespace
}  // namespace tvx::pages
