// Pages 1.1, 1.4, the sensor configuration and Jorvale's 8.1 of Jorvale.so and
// Lorvane.so drawn by the Qt backend offscreen, in both languages, without a
// caption cut short; the monitor after twenty polls, for each sensor class.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "temperature/temperature_commands.h"
#include "temperature_fixture.h"
// After the fixture: it takes the dialog layer's test header from there.
#include "screen_fixture.h"
#include "ui/app.h"

namespace jorvale::testing {
namespace {

using ostrel::testing::QtUiTest;

class ScreenTest : public TemperatureFixture<QtUiTest>, public ::testing::WithParamInterface<TemperaturePlugin> {
protected:
    ScreenTest() : TemperatureFixture<QtUiTest>(GetParam()) {}
};

TEST_P(ScreenTest, DeviceInformationPagesAreDrawnInBothLanguages) {
    struct Case {
        int language, sub, dialog;
        const char* suffix;
    };
    const Case cases[] = {
        {0, 1, 19001, "1_1"}, {1, 1, 19001, "1_1_en"}, {0, 4, 19004, "1_4"}, {1, 4, 19004, "1_4_en"},
    };
    for (const Case& c : cases) {
        const std::string file = word + "_page_" + c.suffix + ".png";
        SCOPED_TRACE(file);
        LoadAndStart(c.language);
        library->setBtnDown(1, c.sub);
        ostrel::testing::ExpectDrawn(Page(c.dialog), TVX_ARTIFACTS_DIR, file);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(ScreenTest, TheSensorPageIsDrawnForBothClassesInBothLanguages) {
    namespace st = tvx::sim::temperature;
    struct Case {
        int language;
        std::uint8_t sensor, wiring;
        const char* suffix;
    };
    const Case cases[] = {
        {0, 131, 3, "sensor_tc"}, {1, 131, 3, "sensor_tc_en"}, {0, st::kPt100, 2, "sensor_rtd"},
        {1, st::kPt100, 2, "sensor_rtd_en"},
    };
    const int button = word == "Jorvale" ? 9 : 8;
    for (const Case& c : cases) {
        const std::string file = word + "_page_" + c.suffix + ".png";
        SCOPED_TRACE(file);
        st::SetInputConfig(host.State(), {c.sensor, c.wiring, 1, 1.5f});
        LoadAndStart(c.language);
        library->setBtnDown(button, 1);
        ostrel::testing::ExpectDrawn(Page(19053), TVX_ARTIFACTS_DIR, file);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(ScreenTest, TheMonitorIsDrawnAfterTwentyPollsForBothClasses) {
    namespace st = tvx::sim::temperature;
    struct Case {
        std::uint8_t sensor;
        const char* suffix;
    };
    const Case cases[] = {{131, "monitor_tc"}, {st::kPt100, "monitor_rtd"}};
    for (const Case& c : cases) {
        const std::string file = word + "_page_" + c.suffix + ".png";
        SCOPED_TRACE(file);
        st::SetInputConfig(host.State(), {c.sensor, 3, 0, 0.0f});
        host.ClearRecords();
        LoadAndStart();
        library->setBtnDown(3, 1);
        const auto polls = [this] {
            const std::vector<int> commands = host.Commands();
            return std::count(commands.begin(), commands.end(), 33);
        };
        ASSERT_TRUE(ui::WaitServing([&] { return polls() >= 21; }, std::chrono::seconds(60)));
        ui::WaitServing([] { return false; }, std::chrono::milliseconds(20));
        EXPECT_FALSE(Page(19011).Child(19028).GetText().empty());
        ostrel::testing::ExpectDrawn(Page(19011), TVX_ARTIFACTS_DIR, file);
        ASSERT_TRUE(EndAndUnload());
    }
}

// Jorvale's page 8.1 shows the three-wire picture its hint points to: in its
// frame right below the hint, the wire from terminal 1 red, the two from
// terminals 2 and 3 blue, in both languages (the page has no language texts).
// Lorvane has no factory calibration page: the suite runs on Jorvale alone.
class FactoryScreenTest : public ScreenTest {};

TEST_P(FactoryScreenTest, TheFactoryCalibrationPageShowsTheWiringBesideItsHint) {
    for (int language : {0, 1}) {
        const std::string file = word + "_page_8_1" + (language ? "_en.png" : ".png");
        SCOPED_TRACE(file);
        LoadAndStart(language);
        library->setBtnDown(8, 1);
        const ui::Window page = Page(19049);
        ostrel::testing::ExpectDrawn(page, TVX_ARTIFACTS_DIR, file);
        const ui::Rect hint = page.Child(19021).GetRect();
        const ui::Rect picture = page.Child(19078).GetRect();
        EXPECT_GE(picture.top, hint.bottom);
        EXPECT_GT(picture.left, page.Child(19018).GetRect().right);
        EXPECT_LE(picture.right, page.GetClientRect().right);
        // The 150-pixel picture stands centred in its control.
        const int x = picture.left + (picture.Width() - 150) / 2;
        const int y = picture.top + (picture.Height() - 150) / 2;
        EXPECT_EQ(ui::test::GrabPixel(page, {x + 70, y + 40}), ui::Rgb(200, 30, 30));
        EXPECT_EQ(ui::test::GrabPixel(page, {x + 60, y + 75}), ui::Rgb(30, 60, 190));
        EXPECT_EQ(ui::test::GrabPixel(page, {x + 60, y + 110}), ui::Rgb(30, 60, 190));
        ASSERT_TRUE(EndAndUnload());
    }
}

INSTANTIATE_TEST_SUITE_P(Plugin, ScreenTest, ::testing::Values(kJorvale, kLorvane), PluginName);
INSTANTIATE_TEST_SUITE_P(Plugin, FactoryScreenTest, ::testing::Values(kJorvale), PluginName);

}  // namespace
}  // namespace jorvale::testing
