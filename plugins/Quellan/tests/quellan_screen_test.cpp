// Quellan.so's pages 1.1, 1.3, 2.1, 3.1 (after thirty polls), 6.2 (with
// SPAN held down), 7.1 and 7.2 (read back) and 8.1 (interface mode) drawn by the Qt backend offscreen, no caption cut, kept
// under artifacts/.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace level::testing {
namespace {

using QuellanQtUiTest = ui::test::UiQtTest;

// Runs the shared level fixture on top of the Qt test base, so the plugin's pages become real
// widgets that can be captured.
class QuellanScreenTest : public LevelFixture<QuellanQtUiTest> {
protected:
    QuellanScreenTest() : LevelFixture<QuellanQtUiTest>({"Quellan", "quellan"}) {}
    void SetUp() override {
        LevelFixture<QuellanQtUiTest>::SetUp();
        // A folder private to the test keeps the files the plugin writes away from other tests.
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        // The base is torn down first, so the program folder still exists while the fixture closes
        // down; the folder goes last, in the reverse order of SetUp.
        LevelFixture<QuellanQtUiTest>::TearDown();
        folder.reset();
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(QuellanScreenTest, TheDeviceInformationPagesAreDrawn) {
    struct Case {
        int button, sub, dialog;
        const char* file;
    };
    const Case cases[] = {{1, 1, 19001, "quellan_page_1_1.png"}, {1, 3, 19004, "quellan_page_1_3.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The simulated instrument gets its data before LoadAndStart, so the plugin meets these
        // values from its first command on.
        host.State().tag = "LT101";
        host.State().finalAssembly = 4660;
        LoadAndStart();
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        // Comparing with an empty list, instead of asking whether the result is empty, makes a
        // failure print the captions that were cut.
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        // Page 1.3 alone has this list; the row count shows that it was filled before the picture
        // is taken.
        if (c.dialog == 19004) { EXPECT_EQ(ui::ListView(page.Child(19107)).GetRowCount(), 25); }
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, c.file), 1000u);
        // Each case unloads the plugin, so the second page is drawn from a fresh start and not on
        // top of the first.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(QuellanScreenTest, TheRangeMonitorAndKeyPagesAreDrawn) {
    using namespace std::chrono_literals;
    // The display settings and the key script are both in place before the start, although the key
    // page is the last of the three opened in this one session.
    host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)] = {2, 1, 3, 2};
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x12, 0, 0}});
    LoadAndStart();
    library->setBtnDown(2, 1);
    const ui::Window range = Page(19006);
    ASSERT_TRUE(range);
    EXPECT_TRUE(range.IsShownOnScreen());
    EXPECT_EQ(ui::test::CutCaptions(range), std::vector<std::string>{});
    EXPECT_GT(tvx::plugin::testing::SaveScreenshot(range, TVX_ARTIFACTS_DIR, "quellan_page_2_1.png"), 1000u);

    // Count works on the recorded commands, so clearing them here makes the thirty below count
    // from the opening of the monitor page.
    host.ClearRecords();
    library->setBtnDown(3, 1);
    const ui::Window monitor = Page(19011);
    ASSERT_TRUE(monitor);
    // WaitServing keeps the event loop turning while it waits, which the page needs in order to go
    // on polling. The minute is an upper limit; the wait ends with the thirtieth command 33.
    ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 30; }, 60s));
    // The count shows that a command went out, not that the page has dealt with the answer, so
    // posted work is served before the page is examined.
    ui::ServePosted();
    EXPECT_TRUE(monitor.IsShownOnScreen());
    EXPECT_EQ(ui::test::CutCaptions(monitor), std::vector<std::string>{});
    EXPECT_FALSE(monitor.Child(19028).GetText().empty());
    EXPECT_GT(tvx::plugin::testing::SaveScreenshot(monitor, TVX_ARTIFACTS_DIR, "quellan_page_3_1.png"), 1000u);

    library->setBtnDown(6, 2);
    const ui::Window keys = Page(19043);
    ASSERT_TRUE(keys);
    // Cleared after the page has opened, so the polls of 244 counted below are those that follow
    // the click on 19000.
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(keys.Child(19000)));
    ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= 3; }, 10s));
    ui::ServePosted();
    // The text means "pressed". It is read after at least three polls, so the state from the
    // one-step script must still hold by then.
    EXPECT_EQ(keys.Child(19021).GetText(), "按下");
    EXPECT_TRUE(keys.Child(19030).IsVisible());
    EXPECT_EQ(ui::test::CutCaptions(keys), std::vector<std::string>{});
    EXPECT_GT(tvx::plugin::testing::SaveScreenshot(keys, TVX_ARTIFACTS_DIR, "quellan_page_6_2.png"), 1000u);
    ASSERT_TRUE(ui::test::Click(keys.Child(19001)));
    ASSERT_TRUE(EndAndUnload());
}

TEST_F(QuellanScreenTest, TheDisplacerPageIsDrawnInInterfaceMode) {
    tvx::sim::level::DisplacerRecord displacer;
    displacer.height = 812.5f;
    displacer.densityA = 0.7f;
    displacer.densityB = 1.1f;
    displacer.measureType = 1;   // interface
    tvx::sim::level::SetDisplacer(host.State(), displacer);
    LoadAndStart();
    library->setBtnDown(8, 1);
    const ui::Window page = Page(19049);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsShownOnScreen());
    // Exactly one of 19016 and 19017 is visible here. Measure type 1 selects 19016, so this pair
    // shows that the page took the mode from the instrument.
    EXPECT_TRUE(page.Child(19016).IsVisible());
    EXPECT_FALSE(page.Child(19017).IsVisible());
    EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
    EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, "quellan_page_8_1.png"), 1000u);
    ASSERT_TRUE(EndAndUnload());
}

TEST_F(QuellanScreenTest, TheCalibrationPagesOfMenuSevenAreDrawn) {
    tvx::plugin::testing::StoreBlock(host.State(), 0, 0x04, 0);
    tvx::plugin::testing::StoreBlock(host.State(), 3, 3, 0);
    // Gives block 5 three rows, as many as the 3 stored in block 3: 1 with 250, 2 with 500 and 3
    // with 750.
    for (std::uint8_t i = 0; i < 3; ++i)
        tvx::plugin::testing::StoreBlock(host.State(), 5, i, 0, 1.0f + i, 250.0f * (i + 1));
    LoadAndStart();
    struct Case {
        int sub, dialog, readButton;
        const char* file;
    };
    // Both pages share one session but have different read buttons, 19000 on 7.1 and 19053 on 7.2,
    // hence the button in the table.
    for (const Case& c : {Case{1, 19045, 19000, "quellan_page_7_1.png"}, Case{2, 19050, 19053, "quellan_page_7_2.png"}}) {
        SCOPED_TRACE(c.file);
        library->setBtnDown(7, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        // The read comes before the caption check and the picture, so both cover the page with the
        // instrument's values in it, where long texts are more likely to be cut.
        ASSERT_TRUE(ui::test::Click(page.Child(c.readButton)));
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, c.file), 1000u);
    }
    ASSERT_TRUE(EndAndUnload());
}

}  // namespace
}  // namespace level::testing
