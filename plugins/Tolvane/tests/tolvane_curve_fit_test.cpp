// The coefficients page 8.1 writes as block 51: the degree-5 least squares
// fit of the Savrent layer's curve form, as single floats, over a table of
// point sets.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tvx/pages/savrent/curve_linear_trim_dlg.h"

namespace tolvane::testing {
namespace {

using Curve = tvx::pages::savrent::CCurveLinearTrimDlg;

// Checks CurveCoefficients directly, without a page or an instrument. Poly computes standards from
// known coefficients, and the fit has to return those coefficients; a second table holds inputs
// for which it has to return nothing.
struct Case {
    std::string what;
    std::vector<double> x;
    std::array<double, 6> c;   // the polynomial the points lie on
};

// Horner's scheme from the highest coefficient down: with c = {1, 2, 0, 0, 0, 0}, x = 3 gives 2 x
// 3 + 1 = 7.
double Poly(const std::array<double, 6>& c, double x) {
    double y = 0;
    for (int k = 5; k >= 0; --k) y = y * x + c[static_cast<std::size_t>(k)];
    return y;
}

TEST(TolvaneCurveFit, PointsOnAPolynomialGiveItsCoefficients) {
    // Six distinct points fix a quintic exactly. With eight or nine the least squares fit still
    // has to hit the coefficients, since the points lie on the polynomial and leave no residue.
    const Case cases[] = {
        {"y = 2x + 1 over six points", {0, 1, 2, 3, 4, 5}, {1, 2, 0, 0, 0, 0}},
        {"y = 2x + 1 over nine points", {-4, -3, -2, -1, 0, 1, 2, 3, 4}, {1, 2, 0, 0, 0, 0}},
        {"a quintic over six points", {-1, -0.5, 0, 0.5, 1, 1.5}, {0.5, -1, 2, 0.25, -0.75, 1}},
        {"a quintic over eight points", {-2, -1.5, -1, -0.5, 0.5, 1, 1.5, 2}, {3, 0, -1, 0.5, 0, 0.125}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> y;
        for (double x : c.x) y.push_back(Poly(c.c, x));
        const auto fit = Curve::CurveCoefficients(c.x.data(), y.data(), static_cast<int>(c.x.size()));
        ASSERT_TRUE(fit);
        for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR((*fit)[k], c.c[k], 1e-4) << k;
    }
}

TEST(TolvaneCurveFit, AFitNotFiniteAsSingleFloatsGivesNothing) {
    struct Bad {
        std::string what;
        std::vector<double> x, y;
    };
    // With steps of 1e-9 the fifth coefficient is about 600 / (120 x 1e-45) = 5e45, beyond the
    // largest float of about 3.4e38. Equal x values and five points leave six coefficients
    // undetermined.
    const Bad cases[] = {
        {"collected values 1e-9 apart", {1e-9, 2e-9, 3e-9, 4e-9, 5e-9, 6e-9}, {0, 50, 60, 150, 160, 250}},
        {"six equal collected values", {5, 5, 5, 5, 5, 5}, {0, 50, 100, 150, 200, 250}},
        {"fewer than six points", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Curve::CurveCoefficients(c.x.data(), c.y.data(), static_cast<int>(c.x.size())));
    }
}

}  // namespace
}  // namespace tolvane::testing
