// The family's form of the value-capture popup: what it polls by the
// version byte and mode, and what a reading shows in each mode; the print
// header's keys and the report curve's clip.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "tvx/hart/device_record.h"
#include "tvx/pages/temperature/temperature_linearity_test_dlg.h"
#include "tvx/pages/temperature/temperature_units.h"
#include "tvx/pages/temperature/temperature_user_trim_dlg.h"

namespace tvx::pages::temperature {
namespace {

// Versions 34 and 35 stand on either side of the firmware boundary, and 0 and 0xFF at the ends of
// the byte's range. Mode 250 must give variable 4 on both sides.
TEST(TemperatureCapture, PollsTheVariableOfTheVersionByteOrOfTheSpecialMode) {
    struct Case {
        std::uint8_t version, mode;
        std::vector<std::uint8_t> request;
    };
    const Case cases[] = {
        {34, 1, {2, 0, 1, 2}}, {0, 0, {2, 0, 1, 2}},  {35, 1, {9, 0, 1, 2}},
        {0xFF, 1, {9, 0, 1, 2}}, {34, 250, {4, 0, 1, 2}}, {35, 250, {4, 0, 1, 2}},
    };
    auto version = std::make_shared<std::uint8_t>(0);
    // Made once, while the byte is still 0. The cases then change the byte behind it, so a form
    // that copied the version would fail from version 35 on.
    const popups::CaptureOptions form = CaptureForm(version);
    EXPECT_EQ(form.pause, std::chrono::milliseconds(200));
    EXPECT_EQ(form.stopPause, std::chrono::milliseconds(1000));
    EXPECT_TRUE(form.waitCursorOnClose);
    EXPECT_EQ(form.startUnit, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.mode));
        // The byte as page 1.1 last read it, at each opening.
        *version = c.version;
        // The whole request is compared: the variable chosen by version and mode comes first,
        // followed by the fixed 0, 1, 2.
        EXPECT_EQ(form.poll(33, c.mode), (popups::CapturePoll{33, c.request}));
    }
}

// The number of decimals falls as the magnitude grows: 5.5 has five, 55.5 four and 555.5 three.
TEST(TemperatureCapture, ShowsAReadingByModeAndMagnitude) {
    struct Case {
        std::uint8_t mode;
        float value;
        const char* text;
        const char* unit;
    };
    // The boundary is not the same on both sides of zero: 100.0 already has three decimals, while
    // -100.0 keeps four and only -100.5 drops to three. Mode 250 has three at any size, shown by
    // 5.5.
    const Case cases[] = {
        {1, 5.5f, "5.50000", "degF"},     {1, 55.5f, "55.5000", "degF"},  {1, 555.5f, "555.500", "degF"},
        {0, -10.0f, "-10.0000", "degF"},  {1, -100.0f, "-100.0000", "degF"}, {1, -100.5f, "-100.500", "degF"},
        {1, 100.0f, "100.000", "degF"},   {250, 5.5f, "5.500", "Specal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        hart::DeviceRecord r;
        r.pvUnit = kDegF;
        r.variables[0].value = c.value;
        const auto shown = CValueCaptureDlg::ShownReading(c.mode, r, Units());
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->text, c.text);
        EXPECT_EQ(shown->unit, c.unit);
    }
    // Mode 4: the last temperature (degC) in the PV unit, labelled degC.
    hart::DeviceRecord r;
    r.pvUnit = kDegF;
    // 100 degC in degF is 100 * 1.8 + 32 = 212, with three decimals in this mode.
    r.calMode.value = 100.0f;
    const auto temperature = CValueCaptureDlg::ShownReading(4, r, Units());
    ASSERT_TRUE(temperature);
    EXPECT_EQ(temperature->text, "212.000");
    EXPECT_EQ(temperature->unit, "degC");
    // Modes 2 and 200 belong to no case and must give no reading, not a zero.
    EXPECT_FALSE(CValueCaptureDlg::ShownReading(2, r, Units()));
    EXPECT_FALSE(CValueCaptureDlg::ShownReading(200, r, Units()));
}

TEST(TemperatureCapture, TheUserTrimFormHoldsDegreesCelsiusAndTheCancelButton) {
    const UserTrimOptions o = UserTrimForm(std::make_shared<std::uint8_t>(34));
    EXPECT_EQ(o.rows.size(), 5u);
    EXPECT_EQ(o.specialUnitLabel, "KPa");
    EXPECT_EQ(o.specialUnitText, "校准单位不能是Specal,建议更改主变量单位为KPa");
    ASSERT_TRUE(o.cancel);
    EXPECT_EQ(o.cancel->button, 19075);
    // The flags that a cancel keeps, the same mask PrepareCapture applies to block 0.
    EXPECT_EQ(o.cancel->keptFlags, 0xC3);
    EXPECT_EQ(o.cancel->closing, (std::vector<std::uint8_t>{255}));
    EXPECT_EQ(o.cancel->question, "是否取消用户校准?");
    EXPECT_EQ(o.cancel->failedText, "取消用户校准失败!");
    EXPECT_EQ(o.cancel->failedCaption, "错误");
    const hart::DeviceRecord r;
    // Compared with a tolerance because the factor 5/9 has no exact binary form, so 180 *
    // 0.5555555555555556 may be off in the last digits.
    EXPECT_NEAR(o.conversion.ToStored(kDegF, 212.0, {Units(), r}), 100.0, 1e-9);
    EXPECT_NEAR(o.conversion.ToShown(kDegF, 100.0, {Units(), r}), 212.0, 1e-9);
}

TEST(TemperatureReport, ThePrintHeaderKeysCarryTheModelWordAndTheCurveClipsAtAFifthMore) {
    const PrintHeaderOptions o = PrintForm("Lorvane");
    EXPECT_EQ(o.section, "LorvanePRINT");
    EXPECT_EQ(o.fonts.titleWeight, 400);
    EXPECT_EQ(o.fonts.bodyWeight, 400);
    // Listed in the order of the PrintHeaderKey values, since the loop below casts its index to
    // that type.
    const char* keys[] = {"LorvaneTitle", "LorvaneManufacture", "LorvaneModel", "LorvanePrecision", "LorvanePeople",
                          "LorvaneVerifiedPeople"};
    ASSERT_EQ(o.fields.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(PrintHeaderKeyName(o, static_cast<PrintHeaderKey>(k)), keys[k]);
        // Checks the field order as well: the field at position k must carry the key numbered k.
        EXPECT_EQ(PrintHeaderKeyName(o, o.fields[static_cast<std::size_t>(k)].key), keys[k]);
    }
    struct Case {
        double error;
        float expected;
    };
    // With a limit of 0.5, errors beyond it come out as 0.7 with their sign kept, so 0.8 gives 0.7
    // and -3.0 gives -0.7. The limit itself is not clipped. NaN and infinity give 0, so the curve
    // receives no point that cannot be drawn.
    const Case cases[] = {{0.8, 0.7f}, {-3.0, -0.7f}, {0.5, 0.5f}, {-0.5, -0.5f}, {0.2, 0.2f},
                          {std::numeric_limits<double>::quiet_NaN(), 0.0f}, {std::numeric_limits<double>::infinity(), 0.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(CLinearityTestDlg::TemperatureCurveError(c.error, 0.5f), c.expected) << c.error;
}

}  // namespace
}  // namespace tvx::pages::temperature
