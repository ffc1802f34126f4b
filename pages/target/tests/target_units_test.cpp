// The target flowmeters' unit names and flow conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "tvx/pages/target/target_units.h"

namespace tvx::pages::target {
namespace {

TEST(TargetUnits, TheFamilysNamesAndNoneForEveryOtherCode) {
    struct Case {
        int code;
        const char* name;
    };
    // Only the low byte of a code counts: 0x100 + 75 gives the name of 75. Names are not unique,
    // as 122 and 138 are both "l/h", so a code cannot be found back from its name.
    const Case cases[] = {
        {253, "Spcl"}, {251, "None"}, {0, "None"},     {12, "kPa"},   {75, "kg/h"},     {9, "g//Sqcm"},
        {122, "l/h"},  {138, "l/h"},  {40, "None"},    {78, "t/h"},   {19, "m3/h"},     {116, "ft//min"},
        {120, "m//h"}, {255, "None"}, {156, "None"},   {250, "Not Used"}, {252, "Unknown"}, {241, "mHg"},
        {0x100 + 75, "kg/h"},
    };
    for (const Case& c : cases) EXPECT_EQ(UnitName(c.code), c.name) << c.code;
    // Counts the named codes over the whole byte, so a name added or lost outside the cases above
    // still shows. "Not Used" and "Unknown" count as names; only "None" does not.
    int named = 0;
    for (int code = 0; code < 256; ++code) named += UnitName(code) != "None";
    EXPECT_EQ(named, 174);
}

TEST(TargetUnits, FlowsConvertThroughKilogramsPerHour) {
    struct Case {
        double value;
        int target, source;
        double density;
        std::optional<double> expected;
    };
    // Volume units pass through the density: 2 m3/h at 1000 is 2000 kg/h, and 2000 kg/h is 2 m3/h
    // or 2000 l/h. As with names, only the low byte of a unit code counts.
    const Case cases[] = {
        {3.6, 75, 78, 0.0, 3600.0},
        {3600.0, 78, 75, 0.0, 3.6},
        {2.0, 75, 19, 1000.0, 2000.0},
        {2000.0, 138, 75, 1000.0, 2000.0},
        {1.0, 19, 138, 1000.0, 0.001},
        {5.0, 75, 12, 1000.0, 5.0},           // a code outside the four counts as kg/h
        {4.0, 19, 19, 998.2, 4.0},            // m3/h to m3/h through kg/h
        {1.0, 19, 75, 0.0, std::nullopt},     // a volume unit without a density
        {1.0, 75, 138, 0.0, std::nullopt},
        {1.0, 78, 75, 0.0, 0.001},            // mass units need none
        {1.0, 19, 75, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {1.0, 138, 75, std::numeric_limits<double>::infinity(), std::nullopt},
        {3e38, 138, 78, 1e-30, std::nullopt}, // a result past what a float holds
        {-3e38, 75, 78, 0.0, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), 75, 75, 1000.0, std::nullopt},
        {2.0, 0x100 + 75, 0x200 + 19, 1000.0, 2000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.target) + " <- " + std::to_string(c.source));
        const std::optional<double> got = FlowUnitConvert(c.value, c.target, c.source, c.density);
        // Stops the test on a mismatch, so that the expected value is never read when there is
        // none.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) { EXPECT_FLOAT_EQ(static_cast<float>(*got), static_cast<float>(*c.expected)); }
    }
}

// A fresh record has no usable density, so a volume conversion gives nothing until calDensity is
// set; then 2 m3/h becomes 2000 kg/h.
TEST(TargetUnits, TheRecordsFormReadsTheCalibrationDensity) {
    hart::DeviceRecord r;
    EXPECT_FALSE(FlowUnitConvert(1.0, 19, 75, r).has_value());
    r.calDensity = {92, 1000.0f};
    EXPECT_DOUBLE_EQ(*FlowUnitConvert(2.0, 75, 19, r), 2000.0);
    EXPECT_TRUE(IsVolumeFlowUnit(138));
    EXPECT_FALSE(IsVolumeFlowUnit(78));
}

}  // namespace
}  // namespace tvx::pages::target
