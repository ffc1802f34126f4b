// Galvent.so's pages drawn by the Qt backend offscreen, both languages, no
// caption cut: page 1.1 with the totalizer unit, the record list of 1.4 of
// a gas instrument, the vortex signal monitor 3.2 after ten polls, the
// product and medium page 8.1 of a gas instrument, the user calibration
// 7.1 after a read-back of three points and the key test with the zero key
// pressed.
#include <gtest/gtest.h>

#include <cstdint>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "vortex/vortex_commands.h"

namespace galvent_screen_test {
namespace {

using namespace std::chrono_literals;

using GalventQtUiTest = ui::test::UiQtTest;

// Runs the shared level fixture on the Qt UI test base, so the pages are real windows that can be
// measured and saved as pictures. The private program folder lives exactly as long as one test.
class GalventScreenTest : public level::testing::LevelFixture<GalventQtUiTest> {
protected:
    GalventScreenTest() : level::testing::LevelFixture<GalventQtUiTest>({"Galvent", "galvent"}) {}
    // The base is set up first and the folder made after it. Both exist before a test body calls
    // LoadAndStart.
    void SetUp() override {
        LevelFixture<GalventQtUiTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    // The base is torn down first, so the folder is still there while the base ends its work and
    // goes only afterwards.
    void TearDown() override {
        LevelFixture<GalventQtUiTest>::TearDown();
        folder.reset();
    }
    // The returned value must exceed 1000, so a picture that was not written or is almost empty
    // fails the test. The check is an EXPECT, so the rest of the page checks still run.
    static void Screenshot(const ui::Window& page, const std::string& file) {
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(GalventScreenTest, TheInfoPageTheRecordListOfAGasAndTheSignalMonitorAfterTenPolls) {
    // Each pass loads the plugin anew in one language and unloads it at the end. The suffix keeps
    // the pictures of the two passes from overwriting each other.
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        const std::string suffix = language == 0 ? ".png" : "_en.png";
        // The stored record is read, changed in one field and written back, so the other fields
        // keep the simulator's values. This happens before LoadAndStart, so the plugin finds a gas
        // instrument from its first read on.
        tvx::sim::vortex::FlowRecord gas = tvx::sim::vortex::StoredFlowRecord(host.State());
        gas.flowMode = 3;
        tvx::sim::vortex::SetFlowRecord(host.State(), gas);
        LoadAndStart(language);
        const ui::Window info = Page(19001);
        ASSERT_TRUE(info);
        EXPECT_EQ(info.Child(19051).GetText(), "m3");
        EXPECT_EQ(ui::test::CutCaptions(info), std::vector<std::string>{});
        Screenshot(info, "galvent_page_1_1" + suffix);

        library->setBtnDown(1, 4);
        const ui::Window list = Page(19004);
        ASSERT_TRUE(list);
        EXPECT_TRUE(list.IsShownOnScreen());
        EXPECT_EQ(ui::ListView(list.Child(19107)).GetRowCount(), 39);
        EXPECT_EQ(ui::test::CutCaptions(list), std::vector<std::string>{});
        Screenshot(list, "galvent_page_1_4_gas" + suffix);

        // Clearing the records here makes Count(33) start at zero for the monitor page. Commands
        // 33 sent earlier in this pass cannot count towards the ten polls.
        host.ClearRecords();
        library->setBtnDown(3, 2);
        const ui::Window monitor = Page(19012);
        ASSERT_TRUE(monitor);
        ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 10; }, 60s));
        // The text is waited for on its own, since ten counted commands do not yet prove that the
        // page has drawn the last result. The screenshot below would otherwise depend on timing.
        ASSERT_TRUE(ui::WaitServing([&] { return monitor.Child(19034).GetText() == "5"; }, 20s));
        EXPECT_TRUE(monitor.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(monitor), std::vector<std::string>{});
        Screenshot(monitor, "galvent_page_3_2" + suffix);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventScreenTest, TheProductAndMediumPageOfAGasInstrument) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        tvx::sim::vortex::FlowRecord gas = tvx::sim::vortex::StoredFlowRecord(host.State());
        // This test takes mode 2 and the one above mode 3, so each of the two gas modes is drawn
        // once.
        gas.flowMode = 2;
        tvx::sim::vortex::SetFlowRecord(host.State(), gas);
        LoadAndStart(language);
        library->setBtnDown(8, 1);
        const ui::Window page = Page(19049);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(page.Child(19018).GetText(), "Gas Qv");
        // For a gas the first of these two controls must be usable and the second locked. Both are
        // checked, so a page that enables or disables everything fails.
        EXPECT_TRUE(page.Child(19008).IsEnabled());
        EXPECT_FALSE(page.Child(19011).IsEnabled());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        EXPECT_EQ(tvx::plugin::testing::OverlappingControls(page), std::vector<std::string>{});
        Screenshot(page, language == 0 ? "galvent_page_8_1_gas.png" : "galvent_page_8_1_gas_en.png");
        ASSERT_TRUE(EndAndUnload());
    }
}


TEST_F(GalventScreenTest, TheUserCalibrationPageAfterAReadBack) {
    tvx::plugin::testing::StoreBlock(host.State(), 0, 0x04, 0);
    tvx::plugin::testing::StoreBlock(host.State(), 3, 3, 0);
    // Five points are stored although block 3 names three, so points 3 and 4 are there but lie
    // beyond the count. Point 0 is 12.5 with factor 1.00, point 4 is 62.5 with factor 1.04.
    for (int i = 0; i < 5; ++i)
        tvx::plugin::testing::StoreBlock(host.State(), 5, static_cast<std::uint8_t>(i), 0, 12.5f * static_cast<float>(i + 1),
                                         1.0f + 0.01f * static_cast<float>(i));
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        library->setBtnDown(7, 1);
        const ui::Window page = Page(19045);
        ASSERT_TRUE(page);
        ASSERT_TRUE(ui::test::Click(page.Child(19000)));
        // The text is read right after the click without a wait, so the read-back has to be
        // finished when Click returns. The same Chinese text is expected in both language passes.
        EXPECT_EQ(page.Child(19055).GetText(), "是");
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        EXPECT_EQ(tvx::plugin::testing::OverlappingControls(page), std::vector<std::string>{});
        Screenshot(page, std::string("galvent_page_7_1") + (language == 0 ? ".png" : "_en.png"));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventScreenTest, TheKeyTestWithTheZeroKeyPressed) {
    // The key script is put into the simulator's state before the plugin is loaded, so it is in
    // place when the click on 19000 below begins the key test.
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x14, 0, 0}});
    LoadAndStart(0);
    library->setBtnDown(6, 3);
    const ui::Window page = Page(19043);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsShownOnScreen());
    ASSERT_TRUE(ui::test::Click(page.Child(19000)));
    // The pressed state is waited for, up to 20 s, as it need not be on the page when the click
    // returns.
    ASSERT_TRUE(ui::WaitServing([&] { return page.Child(19020).GetText() == "按下"; }, 20s));
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    // The other key must read as not pressed, which shows that the script's one entry is not
    // applied to both keys.
    EXPECT_EQ(page.Child(19021).GetText(), "未按下");
    EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
    EXPECT_EQ(tvx::plugin::testing::OverlappingControls(page), std::vector<std::string>{});
    Screenshot(page, "galvent_page_6_3_zero_pressed.png");
}

}  // namespace
}  // namespace galvent_screen_test
