/*
 * Pins how a ValueConversion turns stored values into shown ones and back. The default pair is
 * compared with the hart unit functions, then hand-written steps and scaled factors are checked
 * against worked numbers, with the inputs passed along on each conversion.
 */
#include "tvx/plugin/value_conversion.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tvx::plugin {
namespace {

constexpr int kPsi = 6, kKpa = 12;

TEST(ValueConversion, DefaultIsTheKpaPairOfTheUnitTable) {
    const hart::DeviceRecord record;
    const ConversionInputs in{hart::DefaultUnitTable(), record};
    const ValueConversion kpa = KpaConversion();
    struct Case {
        int unit;
        float stored;
    };
    // The comparison is exact, so a conversion that rounds differently from the hart functions
    // fails here.
    for (const Case& c : std::vector<Case>{{kPsi, 100.0f}, {kKpa, 1.25f}, {250, 3.5f}, {kPsi, -0.3f}}) {
        EXPECT_EQ(kpa.ToShown(c.unit, c.stored, in), hart::KpaToUnit(c.unit, c.stored)) << c.unit;
        EXPECT_EQ(kpa.ToStored(c.unit, c.stored, in), hart::UnitToKpa(c.unit, c.stored)) << c.unit;
        EXPECT_TRUE(kpa.Converts(c.unit));
    }
    // A typed double goes in as the float the instrument takes, as before.
    EXPECT_EQ(kpa.ToStored(kPsi, 0.1, in), hart::UnitToKpa(kPsi, 0.1f));
}

TEST(ValueConversion, FamilyStepsAndTheirUnits) {
    hart::DeviceRecord record;
    record.pvUnit = 45;
    const ConversionInputs in{hart::DefaultUnitTable(), record};
    ValueConversion mm;
    // Adding pvUnit proves that the record reaches the step: 1.5 * 1000 + 45 = 1545. The way back
    // omits it, so the two are not inverses.
    mm.toShown = [](int, double v, const ConversionInputs& i) { return v * 1000.0 + i.record.pvUnit; };
    mm.toStored = [](int, double v, const ConversionInputs&) { return v / 1000.0; };
    mm.converts = [](int unit) { return unit == 45 || unit == 49; };
    EXPECT_EQ(mm.ToShown(45, 1.5, in), 1545.0);
    EXPECT_EQ(mm.ToStored(45, 1500.0, in), 1.5);
    EXPECT_TRUE(mm.Converts(49));
    EXPECT_FALSE(mm.Converts(kKpa));

    // The factor multiplies towards shown and divides towards stored; 0.001 has no exact binary
    // form, hence the tolerant comparisons.
    const ValueConversion milli = ScaledConversion(0.001);
    EXPECT_DOUBLE_EQ(milli.ToShown(kKpa, 1500.0, in), 1.5);
    EXPECT_DOUBLE_EQ(milli.ToStored(kKpa, 1.5, in), 1500.0);
    // No factor divides by zero or spreads a non-number.
    for (double bad : {0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        // Such factors leave values unchanged both ways.
        const ValueConversion none = ScaledConversion(bad);
        EXPECT_EQ(none.ToShown(kKpa, 2.0, in), 2.0);
        EXPECT_EQ(none.ToStored(kKpa, 2.0, in), 2.0);
    }
}

}  // namespace
}  // namespace tvx::plugin
