// Pages 1.1, 1.4 and the sensor configuration of Jorvale.so and Lorvane.so
// drawn by the Qt backend offscreen, in both languages, without a caption
// cut short; the monitor after twenty polls, for each sensor class.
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

INSTANTIATE_TEST_SUITE_P(Plugin, ScreenTest, ::testing::Values(kJorvale, kLorvane), PluginName);

}  // namespace
}  // namespace jorvale::testing
