// The flow family's conversion between a flow in the user's unit and the
// instrument's calibration flow, and its unit names.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "tvx/pages/flow/flow_conversion.h"
#include "tvx/pages/flow/flow_user_trim_dlg.h"

namespace tvx::pages::flow {
namespace {

// The fields are the medium type, the liquid's density, the gas factor and the gas density. A
// density of 1 drops out of the product, so these cases show the bare step between units.
constexpr FlowInputs kLiquidOfOne{0, 1.0f, 0.0f, 0.0f};
// Factor and density differ, so a result tells which one was used: 1 m3/h gives 1 / 0.5 = 2, while
// 4 kg/h gives 4 / 2 = 2.
constexpr FlowInputs kGas{1, 0.0f, 0.5f, 2.0f};

TEST(FlowConversion, ThePartsTablesForALiquidAndAGas) {
    struct Case {
        FlowInputs in;
        int unit;
        float value;
        double to, from;
    };
    // With density 0.8, 16.666667 kg/min is 1000 kg/h, or 1 t/h, and 1 / 0.8 gives 1.25. The other
    // way, 16.666667 * 0.8 * 1000 / 60 gives 222.22223.
    const FlowInputs liquid{0, 0.8f, 0.0f, 0.0f};
    const Case cases[] = {
        {kLiquidOfOne, 75, 500.0f, 0.5, 500000.0},
        {kLiquidOfOne, 17, 100.0f, 5.99999988, 1666.6667},
        {kLiquidOfOne, 19, 3.5f, 3.5, 3.5},
        {kLiquidOfOne, 240, 1.0f, 1.0, 1.0},
        {liquid, 72, 800000.0f, 1.0, 640000000000.0},
        {liquid, 74, 16.666667f, 1.25, 222.22223},
        {liquid, 78, 2.0f, 2.5, 1.6},
        {liquid, 131, 1.0f, 59.9999988, 0.016666667},
        {liquid, 138, 1000.0f, 1.0, 1000000.0},
        {liquid, 121, 7.0f, 7.0, 7.0},   // a unit the tables do not name passes
        {kGas, 240, 1.0f, 1.0359634719279798, 0.965285},
        {kGas, 19, 1.0f, 2.0, 0.5},
        {kGas, 17, 16.666667f, 2.0, 138.88889},
        {kGas, 138, 1000.0f, 2.0, 500000.0},
        {kGas, 131, 0.016666667f, 2.0, 0.00013888889},
        {kGas, 75, 4.0f, 2.0, 8.0},
        {kGas, 72, 4000.0f, 2.0, 8000000.0},
        {kGas, 74, 1.0f, 30.0, 0.033333334},
        {kGas, 78, 0.004f, 2.0, 0.000008},
        {kGas, 0x100 | 75, 4.0f, 2.0, 8.0},   // only the low byte counts
        {FlowInputs{2, 0.0f, 0.0f, 0.0f}, 75, 4.0f, 4.0, 4.0},   // neither medium: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.in.mediumType) + " unit " + std::to_string(c.unit));
        // Both directions start from the same number, once read as a flow in the unit and once as
        // a calibration flow. The two columns are therefore separate results, not a way there and
        // back.
        const std::optional<float> to = ToCalibrationFlow(c.unit, c.value, c.in);
        const std::optional<float> from = FromCalibrationFlow(c.unit, c.value, c.in);
        ASSERT_TRUE(to && from);
        // The expected values run from 0.000008 to 640000000000, so the tolerance is one millionth
        // of the value; a fixed one would be too loose at one end or too tight at the other.
        EXPECT_NEAR(*to, c.to, std::fabs(c.to) * 1e-6);
        EXPECT_NEAR(*from, c.from, std::fabs(c.from) * 1e-6);
    }
    // The way back of the first case: 500 kg/h became 0.5, and 0.5 must give 500 again.
    EXPECT_NEAR(*FromCalibrationFlow(75, 0.5f, kLiquidOfOne), 500.0, 1e-4);
}

TEST(FlowConversion, WithoutADensityOrGasFactorThereIsNoValue) {
    struct Case {
        FlowInputs in;
        int unit;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // From the second case on, the other medium's fields hold usable numbers, so the missing value
    // can come only from the parameter under test. A conversion that took the wrong medium's field
    // would give a number here.
    const Case cases[] = {
        {FlowInputs{}, 75},                      // nothing read yet
        {FlowInputs{0, 0.0f, 1.0f, 1.0f}, 72},
        {FlowInputs{0, nan, 1.0f, 1.0f}, 78},
        {FlowInputs{1, 1.0f, 0.0f, 1.0f}, 19},   // gas factor 0
        {FlowInputs{1, 1.0f, inf, 1.0f}, 138},
        {FlowInputs{1, 1.0f, 1.0f, 0.0f}, 75},   // gas density 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.in.mediumType) + " unit " + std::to_string(c.unit));
        EXPECT_FALSE(ToCalibrationFlow(c.unit, 1.0f, c.in));
        EXPECT_FALSE(FromCalibrationFlow(c.unit, 1.0f, c.in));
    }
    // A unit that needs no parameter converts without one.
    EXPECT_TRUE(ToCalibrationFlow(17, 1.0f, FlowInputs{}));
    // Unit 240 does not use the gas factor even for a gas, so a factor of 0 does no harm.
    EXPECT_TRUE(ToCalibrationFlow(240, 1.0f, FlowInputs{1, 0.0f, 0.0f, 0.0f}));
}

TEST(FlowConversion, AValueOrResultThatIsNotFiniteHasNoValue) {
    // With this density, 1e30 t/h becomes 1e60, far above the largest float of about 3.4e38. The
    // result has to be checked as well as the input, since both inputs are finite.
    const FlowInputs tiny{0, 1e-30f, 0.0f, 0.0f};
    EXPECT_FALSE(ToCalibrationFlow(19, std::numeric_limits<float>::infinity(), kLiquidOfOne));
    EXPECT_FALSE(FromCalibrationFlow(19, std::numeric_limits<float>::quiet_NaN(), kLiquidOfOne));
    EXPECT_FALSE(ToCalibrationFlow(78, 1e30f, tiny)) << "past the largest float";
    // From the calibration flow to g/h the value grows by 1e6, so 3e38 ends near 3e44.
    EXPECT_FALSE(FromCalibrationFlow(72, 3e38f, kLiquidOfOne));
}

TEST(FlowConversion, TheGasFactorOfAZeroPressureGivesNoValue) {
    FlowInputs in;
    // The second value, the pressure, is 0. It stands in the divisor of the gas factor, so the
    // factor becomes infinite while the density of 1.29 stays usable.
    hart::MediumRecord gas{1, 1, 92, 1.29f, 237, 0.0f, 35, 293.15f};
    in.Take(gas);
    EXPECT_FALSE(std::isfinite(in.gasFactor));
    EXPECT_FALSE(ToCalibrationFlow(19, 1.0f, in));
    EXPECT_TRUE(ToCalibrationFlow(75, 1.29f, in)) << "the mass units need only the density";
}

TEST(FlowUnits, TheLevelFamilysNamesWithCentimetresWithAFullStop) {
    struct Case {
        int unit;
        const char* name;
    };
    // The names are compared letter for letter, with their mixed separators and capitals. Unit 0
    // and unit 255 give different answers, so they cannot share one fallback.
    const Case cases[] = {{48, "cm."},    {240, "Hm3/h"}, {17, "l_min"}, {19, "m3/h"},  {72, "g/h"},
                          {74, "kg_min"}, {75, "kg/h"},   {78, "ton/h"}, {121, "Nm3/h"}, {131, "m3/m"},
                          {138, "l/h"},   {253, "Special"}, {91, "g/cm3"}, {237, "MPA"}, {35, "Kelvin"},
                          {0, "not found"}, {255, ""}};
    for (const Case& c : cases) EXPECT_EQ(UnitName(c.unit), c.name) << c.unit;
}

// The user calibration's medium factor: the float's balance in the process
// medium against water, or the gas's state against the standard state.
TEST(FlowMediumFactor, LiquidAndGasByTheirRecordsAndNoneWhereTheyGiveNoNumber) {
    // For a liquid, v1 is its density and v2 the float's; v3 is not used. For a gas they are
    // density, pressure and temperature.
    struct Case {
        const char* what;
        std::uint8_t type;
        float v1, v2, v3;
        std::optional<double> factor;
    };
    // 0.85f widened to double is not 0.85. The expected factor must start from the same rounded
    // numbers as the record, or the comparison to a few last digits would fail.
    const auto d = [](float f) { return static_cast<double>(f); };
    // The liquid case is the root of 6.9 * 0.85 / 7.05, about 0.912, and the gas case is about
    // 0.450. The cases without a factor would divide by zero, take the root of a negative number
    // or carry the NaN on; equal densities, for example, make the divisor 0.
    const Case cases[] = {
        {"liquid", 0, 0.85f, 7.9f, 0.0f, std::sqrt((d(7.9f) - 1.0) * d(0.85f) / (d(7.9f) - d(0.85f)))},
        {"gas", 1, 1.29f, 0.5f, 293.15f, std::sqrt(d(293.15f) * d(1.29f) * 0.1013 / (d(0.5f) * 379.04295))},
        {"float as dense as the liquid", 0, 0.85f, 0.85f, 0.0f, std::nullopt},
        {"float lighter than water", 0, 0.85f, 0.9f, 0.0f, std::nullopt},
        {"liquid denser than the float", 0, 8.0f, 7.9f, 0.0f, std::nullopt},
        {"gas without pressure", 1, 1.29f, 0.0f, 293.15f, std::nullopt},
        {"gas below absolute zero", 1, 1.29f, 0.5f, -1.0f, std::nullopt},
        {"gas pressure not a number", 1, 1.29f, std::numeric_limits<float>::quiet_NaN(), 293.15f, std::nullopt},
        {"another medium", 2, 0.85f, 7.9f, 0.0f, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hart::MediumRecord r;
        r.mediumType = c.type;
        r.value1 = c.v1;
        r.value2 = c.v2;
        r.value3 = c.v3;
        const std::optional<double> factor = MediumFactor(r);
        ASSERT_EQ(factor.has_value(), c.factor.has_value());
        if (factor) { EXPECT_DOUBLE_EQ(*factor, *c.factor); }
    }
    // The words for liquid, gas and, for a type that is neither, unknown.
    EXPECT_EQ(MediumText(0), "液体");
    EXPECT_EQ(MediumText(1), "气体");
    EXPECT_EQ(MediumText(2), "未知");
}

}  // namespace
}  // namespace tvx::pages::flow
