// Pages 1.1, 2.1, 2.2, 2.3, 4.2, 4.3 and 8.1 (on Kalvent's own templates), 1.4, 6.1 and 6.2 drawn by the Qt backend
// offscreen in both languages, with an instrument of every field filled: no
// caption cut, no two controls overlapping, the page grey at the corner.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kalvent_fixture.h"
#include "screen_fixture.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"

namespace kalvent::testing {
namespace {

using KalventScreenTest = KalventFixture<ostrel::testing::QtUiTest>;

TEST_F(KalventScreenTest, ItsPagesAreDrawnInBothLanguages) {
    SetVibration(1, 1, {2.0f, 7.5f, 12.25f});
    host.State().sensorSerial = 0x010203;
    struct Case {
        int button, sub, dialog;
        const char* file;
    };
    const Case cases[] = {
        {1, 1, kInfoPage, "kalvent_page_1_1"},
        {1, 4, kListPage, "kalvent_page_1_4"},
        {2, 1, 19006, "kalvent_page_2_1"},
        {2, 2, 19008, "kalvent_page_2_2"},
        {2, 3, 19009, "kalvent_page_2_3"},
        {4, 2, 19018, "kalvent_page_4_2"},
        {4, 3, 19019, "kalvent_page_4_3"},
        {6, 1, 19042, "kalvent_page_6_1"},
        {6, 2, 19043, "kalvent_page_6_2"},
        {8, 1, 19054, "kalvent_page_8_1"},
    };
    for (int language : {0, 1}) {
        LoadAndStart(language);
        for (const Case& c : cases) {
            const std::string file = std::string(c.file) + (language == 0 ? "" : "_en") + ".png";
            SCOPED_TRACE(file);
            library->setBtnDown(c.button, c.sub);
            ostrel::testing::ExpectDrawn(Page(c.dialog), TVX_ARTIFACTS_DIR, file);
            EXPECT_EQ(tvx::plugin::testing::OverlappingControls(Page(c.dialog)), std::vector<std::string>{});
        }
        EXPECT_EQ(Shown(kInfoPage, 19050), "V-S：速度积分位移");
        ASSERT_TRUE(EndAndUnload());
    }
}

// The monitor after thirty polls, and the amplitude calibration with a type
// and its count chosen and its rows filled.
TEST_F(KalventScreenTest, TheMonitorAndTheAmplitudeCalibrationAreDrawn) {
    SetVibration(1, 1, {2.0f, 7.5f, 12.25f});
    tvx::sim::vibration::ScriptSensorValues(host.State(), {1.5f});
    LoadAndStart();
    library->setBtnDown(3, 1);
    ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 30; }, std::chrono::seconds(120)));
    ostrel::testing::ExpectDrawn(Page(19011), TVX_ARTIFACTS_DIR, "kalvent_page_3_1.png");

    library->setBtnDown(7, 1);
    ASSERT_TRUE(ui::test::Select(Page(19049).Child(19018), 1));
    ASSERT_TRUE(ui::test::Select(Page(19049).Child(19019), 1));
    const int collected[] = {19020, 19021, 19022}, standard[] = {19025, 19026, 19027};
    for (int k = 0; k < 3; ++k) {
        Page(19049).Child(collected[k]).SetText(std::to_string(5 - 2 * k) + ".000");
        Page(19049).Child(standard[k]).SetText(std::to_string(10 * (k + 1)) + ".000");
    }
    Page(19049).Child(19031).SetText("12.500");
    ostrel::testing::ExpectDrawn(Page(19049), TVX_ARTIFACTS_DIR, "kalvent_page_7_1.png");
    EXPECT_EQ(tvx::plugin::testing::OverlappingControls(Page(19049)), std::vector<std::string>{});
    EXPECT_EQ(tvx::plugin::testing::OverlappingControls(Page(19011)), std::vector<std::string>{});
}

}  // namespace
}  // namespace kalvent::testing
