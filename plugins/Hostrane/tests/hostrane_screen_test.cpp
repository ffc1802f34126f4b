// Hostrane.so's pages drawn by the Qt backend offscreen, both
// languages, no caption cut: page 1.1 with the range unit and the full
// range, the record list of 1.4 and the medium and product page 8.1 of a
// liquid instrument, the user flow calibration 7.1 after a read-back of
// five points, and the key test with the "C/CE" key pressed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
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

namespace hostrane_screen_test {
namespace {

using namespace std::chrono_literals;

using HostraneQtUiTest = ui::test::UiQtTest;

// Runs the level fixture on the Qt test base, so pages are really drawn and can be measured and
// saved. Each test also owns a private program folder for its whole length.
class HostraneScreenTest : public level::testing::LevelFixture<HostraneQtUiTest> {
protected:
    HostraneScreenTest() : level::testing::LevelFixture<HostraneQtUiTest>({"Hostrane", "hostrane"}) {}
    void SetUp() override {
        LevelFixture<HostraneQtUiTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    // The reverse of SetUp: the base is torn down while the private folder still exists, and the
    // folder goes last.
    void TearDown() override {
        LevelFixture<HostraneQtUiTest>::TearDown();
        folder.reset();
    }
    // A result of 1000 or less counts as a failed picture. The check does not abort, so the
    // remaining pages of a test are still drawn.
    static void Screenshot(const ui::Window& page, const std::string& file) {
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

// One pass per language, each with its own load, because the language is an argument of
// LoadAndStart. The "_en" suffix keeps the second pass from overwriting the pictures of the first.
// Flow mode 1 is a liquid, hence the 35 rows.
TEST_F(HostraneScreenTest, TheInfoPageAndTheRecordListOfALiquid) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        const std::string suffix = language == 0 ? ".png" : "_en.png";
        // The stored record is read, changed in one field and written back, so the full range and
        // the rest keep their values; the 16.000 checked below relies on that.
        tvx::sim::vortex::FlowRecord liquid = tvx::sim::vortex::StoredFlowRecord(host.State());
        liquid.flowMode = 1;
        tvx::sim::vortex::SetFlowRecord(host.State(), liquid);
        LoadAndStart(language);
        const ui::Window info = Page(19001);
        ASSERT_TRUE(info);
        EXPECT_EQ(info.Child(19050).GetText(), "m3/h");
        EXPECT_EQ(info.Child(19052).GetText(), "16.000");
        EXPECT_EQ(ui::test::CutCaptions(info), std::vector<std::string>{});
        Screenshot(info, "hostrane_page_1_1" + suffix);

        library->setBtnDown(1, 4);
        const ui::Window list = Page(19004);
        ASSERT_TRUE(list);
        EXPECT_TRUE(list.IsShownOnScreen());
        EXPECT_EQ(ui::ListView(list.Child(19107)).GetRowCount(), 35);
        EXPECT_EQ(ui::test::CutCaptions(list), std::vector<std::string>{});
        Screenshot(list, "hostrane_page_1_4_liquid" + suffix);
        ASSERT_TRUE(EndAndUnload());
    }
}

// Uses flow mode 0, where the list test above uses 1. The mode's name is expected as "Liquid Qv"
// even though the load is in language 0. Besides cut captions, the page is checked for controls
// that overlap.
TEST_F(HostraneScreenTest, TheMediumAndProductPageOfALiquid) {
    tvx::sim::vortex::FlowRecord liquid = tvx::sim::vortex::StoredFlowRecord(host.State());
    liquid.flowMode = 0;
    tvx::sim::vortex::SetFlowRecord(host.State(), liquid);
    LoadAndStart(0);
    library->setBtnDown(8, 1);
    const ui::Window page = Page(19049);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsShownOnScreen());
    EXPECT_EQ(page.Child(19018).GetText(), "Liquid Qv");
    EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
    EXPECT_EQ(tvx::plugin::testing::OverlappingControls(page), std::vector<std::string>{});
    Screenshot(page, "hostrane_page_8_1_liquid.png");
}


// The blocks must be stored before the button is clicked, as the click is what reads them back
// into the page.
TEST_F(HostraneScreenTest, TheUserCalibrationPageAfterAReadBack) {
    tvx::plugin::testing::StoreBlock(host.State(), 0, 0x04, 0);
    tvx::plugin::testing::StoreBlock(host.State(), 3, 5, 0);
    // Gives each of the sixteen points its own pair of values, both rising with i: 12.5 and 1.00
    // at i = 0, 62.5 and 1.04 at i = 4, up to 200 and 1.15 at i = 15.
    for (int i = 0; i < 16; ++i)
        tvx::plugin::testing::StoreBlock(host.State(), 5, static_cast<std::uint8_t>(i), 0, 12.5f * static_cast<float>(i + 1),
                                         1.0f + 0.01f * static_cast<float>(i));
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        library->setBtnDown(7, 1);
        const ui::Window page = Page(19045);
        ASSERT_TRUE(page);
        ASSERT_TRUE(ui::test::Click(page.Child(19000)));
        // The same Chinese text is expected in both languages, so this check sits inside the loop
        // without a case for English.
        EXPECT_EQ(page.Child(19055).GetText(), "是");
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        EXPECT_EQ(tvx::plugin::testing::OverlappingControls(page), std::vector<std::string>{});
        Screenshot(page, std::string("hostrane_page_7_1") + (language == 0 ? ".png" : "_en.png"));
        ASSERT_TRUE(EndAndUnload());
    }
}

// The key script is set before the page opens. The first button starts the test, and the second is
// clicked only once the pressed key has shown up, so the picture holds one pressed key beside one
// that is not.
TEST_F(HostraneScreenTest, TheKeyTestWithTheZeroKeyPressed) {
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x14, 0, 0}});
    LoadAndStart(0);
    library->setBtnDown(6, 3);
    const ui::Window page = Page(19043);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsShownOnScreen());
    ASSERT_TRUE(ui::test::Click(page.Child(19000)));
    // The result arrives some time after the click, so the text is awaited for up to 20 seconds.
    // The comparison is for the whole text, because the word for "not pressed" ends in the same
    // two characters and a search would accept it.
    ASSERT_TRUE(ui::WaitServing([&] { return page.Child(19020).GetText() == "按下"; }, 20s));
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    EXPECT_EQ(page.Child(19021).GetText(), "未按下");
    EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
    EXPECT_EQ(tvx::plugin::testing::OverlappingControls(page), std::vector<std::string>{});
    Screenshot(page, "hostrane_page_6_3_zero_pressed.png");
}

}  // namespace
}  // namespace hostrane_screen_test
