/*
 * Checks the lookups and conversions through the public functions, both with the default table and
 * with small tables built inside the tests. Exact comparisons are used where the arithmetic must
 * give identical doubles, and tolerances where a value passes through a float or a rounded
 * reciprocal. The tests share no state of their own, so their order doesn't matter.
 */
#include "tvx/hart/units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tvx::hart;

// Covers both edges of several gaps in the table and the masking of codes: 256 + 12 and -244 both
// have the low byte 12, hence "kPa".
TEST(UnitNameTest, NamedUnnamedAndSpecialCodes) {
    struct {
        int code;
        const char* name;
    } cases[] = {
        {1, "InH20"},    {6, "psi"},        {12, "kPa"},        {32, "degC"},   {48, "cm."},
        {143, "degrees"}, {150, "%_Stmqual"}, {168, "standard_cubic_feet"}, {237, "MPa"},
        {241, "mHg"},    {250, "not used"}, {253, "Special"},  {255, ""},
        {0, "not found"}, {144, "not found"}, {161, "not found"}, {200, "not found"},
        {254, "not found"}, {256 + 12, "kPa"}, {-244, "kPa"},
    };
    for (const auto& c : cases) EXPECT_EQ(UnitName(c.code), c.name) << c.code;
}

TEST(UnitNameTest, TableHoldsItsNamedCodes) {
    int named = 0;
    // Code 255 counts as named, since its empty text differs from "not found". Adding or removing
    // a table entry means changing the total below.
    for (int code = 0; code < 256; ++code) named += UnitName(code) != "not found";
    EXPECT_EQ(named, 165);
}

TEST(UnitNameTest, APlugInGivesItsOwnNames) {
    // Only names are overridden, so the psi factor must still be the base's.
    const UnitTable variant(DefaultUnitTable(), {{12, "KPA"}, {253, "Spcl"}});
    EXPECT_EQ(UnitName(12, variant), "KPA");
    EXPECT_EQ(UnitName(253, variant), "Spcl");
    EXPECT_EQ(UnitName(6, variant), "psi");
    EXPECT_EQ(UnitName(12), "kPa");   // the default table is untouched
    EXPECT_DOUBLE_EQ(KpaToUnit(6, 100.0f, variant), KpaToUnit(6, 100.0f));

    constexpr UnitNameEntry kFew[] = {{32, "℃"}, {39, "mA"}};
    // Takes the common pressure factors by default. Code 6 therefore converts even though this
    // table has no name for it.
    const UnitTable small(kFew, "未知");
    EXPECT_EQ(UnitName(32, small), "℃");
    EXPECT_EQ(UnitName(12, small), "未知");
    EXPECT_DOUBLE_EQ(KpaToUnit(6, 100.0f, small), KpaToUnit(6, 100.0f));
}

TEST(PressureTest, EveryFactorRoundTrips) {
    ASSERT_EQ(PressureFactors().size(), 21u);
    for (const PressureFactor& f : PressureFactors()) {
        // The product may miss 1 by a rounding step, because the reciprocal is itself a rounded
        // double.
        EXPECT_NEAR(f.kpaToUnit * f.unitToKpa, 1.0, 1e-15) << int{f.code};
        const double inUnit = KpaToUnit(f.code, 100.0f);
        EXPECT_DOUBLE_EQ(inUnit, 100.0 * f.kpaToUnit) << int{f.code};
        // Back through a float, as an instrument value travels.
        EXPECT_NEAR(UnitToKpa(f.code, static_cast<float>(inUnit)), 100.0, 100.0 * 1e-6) << int{f.code};
    }
}

TEST(PressureTest, KnownValues) {
    EXPECT_DOUBLE_EQ(KpaToUnit(6, 100.0f), 14.5038);
    EXPECT_NEAR(UnitToKpa(6, 14.5038f), 100.0, 1e-5);
    // Compared exactly to pin the stored reciprocal, 1 / 4.02185, to the last bit; a retyped,
    // shortened constant would fail.
    EXPECT_EQ(DefaultUnitTable().KpaReciprocal(1), 0.24864179419918697);
    EXPECT_EQ(DefaultUnitTable().KpaReciprocal(6), 6.8947448254940085);
    EXPECT_EQ(KpaToUnit(5, 2.5f), KpaToUnit(13, 2.5f));
    EXPECT_EQ(KpaToUnit(45, 2.5f), KpaToUnit(240, 2.5f));
    EXPECT_DOUBLE_EQ(KpaToUnit(11, 1.5f), 1500.0);
    EXPECT_DOUBLE_EQ(UnitToKpa(237, 1.0f), 1000.0);
}

TEST(PressureTest, KpaAndNonPressureCodesPassUnchanged) {
    // Includes 33 and 39, which have names but no pressure factor. 123.25 is exactly representable
    // as a float, so the unchanged value can be compared for equality.
    for (int code : {12, 33, 0, 39, 253, 255, 256 + 12}) {
        EXPECT_EQ(KpaToUnit(code, 123.25f), 123.25) << code;
        EXPECT_EQ(UnitToKpa(code, 123.25f), 123.25) << code;
    }
    EXPECT_EQ(KpaToUnit(256 + 6, 100.0f), KpaToUnit(6, 100.0f));   // low byte only
}

TEST(PressureTest, AZeroFactorIsNotUsed) {
    constexpr UnitNameEntry kNames[] = {{6, "psi"}};
    // The bad entry comes first, so the check on code 7 also proves that skipping it doesn't end
    // the loop.
    constexpr PressureFactor kBad[] = {{6, 0.0, 0.0}, {7, 0.01, 100.0}};
    const UnitTable table(kNames, kBad);
    EXPECT_EQ(KpaToUnit(6, 10.0f, table), 10.0);
    EXPECT_EQ(UnitToKpa(6, 10.0f, table), 10.0);
    EXPECT_DOUBLE_EQ(UnitToKpa(7, 1.0f, table), 100.0);
}

// 6 and 249 border the gap between the two named ranges. 255 is "not found" here, unlike in the
// unit table, and 256 wraps to 0.
TEST(TransferFunctionTest, Names) {
    struct {
        int code;
        const char* name;
    } cases[] = {
        {0, "线性"}, {1, "开方"}, {2, "开三次方"}, {3, "开五次方"}, {4, "特殊曲线"}, {5, "平方"},
        {250, "未用"}, {251, "没有"}, {252, "未知"}, {253, "特殊"},
        {6, "not found"}, {249, "not found"}, {254, "not found"}, {255, "not found"}, {256, "线性"},
    };
    for (const auto& c : cases) EXPECT_EQ(TransferFunctionName(c.code), c.name) << c.code;
}

}  // namespace
