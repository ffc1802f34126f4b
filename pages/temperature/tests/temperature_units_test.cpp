// The family's unit names and its conversions between degrees Celsius and
// the unit a page shows.
#include <gtest/gtest.h>

#include <string>

#include "tvx/hart/device_record.h"
#include "tvx/pages/temperature/temperature_units.h"

namespace tvx::pages::temperature {
namespace {

// Runs each pair in both directions. For degF, 100 * 1.8 + 32 = 212, and -40 is the point where
// both scales agree; for degR, (0 + 273.15) * 1.8 = 491.67.
TEST(TemperatureUnits, ConvertBetweenCelsiusAndTheShownUnit) {
    struct Case {
        int unit;
        double celsius, shown;
    };
    const Case cases[] = {
        {kDegF, 100.0, 212.0}, {kDegF, -40.0, -40.0}, {kDegR, 0.0, 491.67}, {kDegR, 100.0, 671.67},
        {kKelvin, 0.0, 273.15}, {kKelvin, -273.15, 0.0},
        // Any other code, degC itself among them, is the value as it stands.
        {kDegC, 25.5, 25.5}, {kMillivolt, 12.5, 12.5}, {kOhm, 100.0, 100.0}, {12, 7.0, 7.0}, {0, -3.0, -3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_NEAR(CelsiusToUnit(c.unit, c.celsius), c.shown, 1e-9);
        EXPECT_NEAR(UnitToCelsius(c.unit, c.shown), c.celsius, 1e-9);
    }
    // Literal codes pin the numbers behind the constants, and these results must be exact, without
    // the tolerance used in the loop.
    EXPECT_EQ(CelsiusToUnit(33, 100), 212.0);
    EXPECT_EQ(CelsiusToUnit(35, 0), 273.15);
    EXPECT_EQ(UnitToCelsius(34, 491.67), 0.0);
    EXPECT_EQ(UnitToCelsius(32, 491.67), 491.67);
    EXPECT_EQ(UnitToCelsius(36, 1.25), 1.25);
}

// Goes through the conversion object a page is given: ToShown turns Celsius into the unit, and
// ToStored turns it back.
TEST(TemperatureUnits, TheConversionPairIsTheSameFunctions) {
    const plugin::ValueConversion c = CelsiusConversion();
    const hart::DeviceRecord record;
    const plugin::ConversionInputs inputs{Units(), record};
    EXPECT_NEAR(c.ToShown(kDegF, 100.0, inputs), 212.0, 1e-9);
    EXPECT_NEAR(c.ToStored(kDegF, 212.0, inputs), 100.0, 1e-9);
    EXPECT_NEAR(c.ToStored(kKelvin, 0.0, inputs), -273.15, 1e-9);
    EXPECT_EQ(c.ToShown(kOhm, 110.0, inputs), 110.0);
    // Converts is true for degC too, although its values pass through unchanged.
    EXPECT_TRUE(c.Converts(kDegC));
}

TEST(TemperatureUnits, TheFamilysSpellingsOverTheDefaultTable) {
    struct Case {
        int code;
        const char* name;
    };
    // Codes without a name read "not found", but 255 is a known code with an empty name, so the
    // two cases must stay apart. Code 35 is "degK" here and "Kelvin" in the default table.
    const Case cases[] = {
        {11, "PA"}, {12, "KPA"}, {14, "ATM"}, {35, "degK"}, {37, "ohm"}, {237, "MPA"},
        {32, "degC"}, {33, "degF"}, {34, "degR"}, {36, "mV"}, {7, "bar"},
        {250, "not used"}, {251, "absence"}, {252, "Unknown"}, {253, "Special"},
        {255, ""}, {0, "not found"}, {144, "not found"}, {161, "not found"}, {200, "not found"},
        {245, "not found"}, {254, "not found"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(UnitName(c.code)), c.name) << c.code;
    // The default table keeps its own spellings.
    EXPECT_EQ(std::string(hart::UnitName(35)), "Kelvin");
}

}  // namespace
}  // namespace tvx::pages::temperature
