// The level family's unit names and the length conversion between the
// millimetres of the calibration blocks and the PV unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tvx/pages/level/level_units.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace tvx::pages::level {
namespace {

using LevelUnitsTest = ui::test::UiTest;

// Counts the recorded boxes that carry the unsupported-unit text. The record grows during a test,
// so later expectations state running totals and not the number since the last check.
std::size_t Notices() {
    std::size_t n = 0;
    for (const auto& box : ui::test::MessageBoxes()) n += box.text == kUnsupportedUnitText;
    return n;
}

TEST_F(LevelUnitsTest, AcceptedUnitsConvertOrPassWithoutANotice) {
    struct Case {
        int unit;
        float mm, shown;
    };
    // Metres divide by 1000 (1500 to 1.5) and centimetres by 10 (125 to 12.5); 49, 57, 91 and 253
    // pass the number through. 0x100 + 45 behaves like 45, so only the low byte of the code
    // decides.
    const Case cases[] = {
        {45, 1500.0f, 1.5f}, {48, 125.0f, 12.5f}, {49, 80.0f, 80.0f},   {57, 80.0f, 80.0f},
        {91, 0.85f, 0.85f},  {253, 3.0f, 3.0f},   {0x100 + 45, 2000.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_TRUE(AcceptsUnit(c.unit));
        const Converted shown = MmToUnit(c.unit, c.mm);
        EXPECT_TRUE(shown.accepted);
        // The expected float is widened to double because 0.85f is not the double 0.85. The way
        // back allows 1e-4, since the shown value has already been rounded to a float.
        EXPECT_DOUBLE_EQ(shown.value, static_cast<double>(c.shown));
        EXPECT_NEAR(UnitToMm(c.unit, c.shown).value, c.mm, 1e-4);
        EXPECT_DOUBLE_EQ(MmToUnitOrNotice(c.unit, c.mm), static_cast<double>(c.shown));
    }
    EXPECT_DOUBLE_EQ(UnitToMm(48, 12.5f).value, 125.0);
    EXPECT_DOUBLE_EQ(UnitToMmOrNotice(91, 0.85f), static_cast<double>(0.85f));
    EXPECT_EQ(Notices(), 0u);
}

TEST_F(LevelUnitsTest, AnotherUnitKeepsTheValueWithOneNoticePerConversion) {
    // Having a name does not make a unit convertible: 12 and 32 are named in the unit table, yet
    // they are refused like 0 and 255.
    for (int unit : {12, 0, 255, 32}) {
        SCOPED_TRACE(unit);
        EXPECT_FALSE(AcceptsUnit(unit));
        const Converted c = MmToUnit(unit, 100.0f);
        EXPECT_FALSE(c.accepted);
        EXPECT_DOUBLE_EQ(c.value, 100.0);
        EXPECT_FALSE(UnitToMm(unit, 100.0f).accepted);
    }
    EXPECT_EQ(Notices(), 0u) << "the pure conversions show nothing";

    // The answer has to be registered before the call, because the box opens inside the
    // conversion.
    ui::test::ExpectMessageBox(ui::kIdOk, kUnsupportedUnitText);
    EXPECT_DOUBLE_EQ(MmToUnitOrNotice(12, 100.0f), 100.0);
    ASSERT_EQ(Notices(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes().back().flags & ui::kMbIconWarning, 0u) << "a plain box";

    // A page converting two values in the unit: two notices.
    ui::test::ExpectMessageBox(ui::kIdOk, kUnsupportedUnitText);
    // One answer is registered for each of the two conversions. With the notice from before, the
    // total is 1 + 2 = 3.
    ui::test::ExpectMessageBox(ui::kIdOk, kUnsupportedUnitText);
    EXPECT_DOUBLE_EQ(UnitToMmOrNotice(12, 5.0f), 5.0);
    EXPECT_DOUBLE_EQ(MmToUnitOrNotice(12, 7.0f), 7.0);
    EXPECT_EQ(Notices(), 3u);
}

TEST_F(LevelUnitsTest, TheConversionThePagesTake) {
    const plugin::ValueConversion c = LengthConversion();
    const hart::DeviceRecord record;
    const plugin::ConversionInputs inputs{UnitNames(), record};
    // ToShown goes from millimetres to the unit and ToStored back from it; swapping them would
    // turn 1500 into 1500000.
    EXPECT_DOUBLE_EQ(c.ToShown(45, 1500.0, inputs), 1.5);
    EXPECT_DOUBLE_EQ(c.ToStored(48, 12.5, inputs), 125.0);
    EXPECT_TRUE(c.Converts(91));
    // Asking whether a unit converts shows no box: the single notice counted at the end comes from
    // ToShown.
    EXPECT_FALSE(c.Converts(12));
    ui::test::ExpectMessageBox(ui::kIdOk, kUnsupportedUnitText);
    EXPECT_DOUBLE_EQ(c.ToShown(12, 100.0, inputs), 100.0);
    EXPECT_EQ(Notices(), 1u);
}

TEST(LevelUnitNames, TheFamilysNamesOverTheDefaultTable) {
    struct Case {
        int unit;
        const char* name;
    };
    // An unlisted code such as 144 reads "not found", while 255 has an empty name. Names also
    // follow the low byte, so 0x100 + 48 is "cm".
    const Case cases[] = {
        {11, "PA"},     {12, "KPA"},   {14, "ATM"},     {19, "m3/h"},  {48, "cm"},    {61, "kg"},
        {71, "g/min"},  {72, "g/h"},   {75, "kg/h"},    {78, "ton/h"}, {91, "g/cm3"}, {92, "kg/m3"},
        {121, "Nm3/h"}, {131, "m3/m"}, {138, "l/h"},    {237, "MPA"},  {240, "Hm3/h"},
        // The default table's.
        {45, "m"},      {49, "mm"},    {57, "%"},       {253, "Special"}, {32, "degC"},
        {0, "not found"}, {144, "not found"}, {255, ""}, {0x100 + 48, "cm"},
    };
    for (const Case& c : cases) EXPECT_EQ(UnitName(c.unit), c.name) << c.unit;
}

}  // namespace
}  // namespace tvx::pages::level
