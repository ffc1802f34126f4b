// Savrent.so's pages drawn by the Qt backend offscreen: page 8.1 in both
// languages with a table of three points read back, page 9.1 with a
// ceramic sensor whose two calibration memories agree, page 9.2.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "savrent_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace savrent::testing {
namespace {

using tvx::plugin::testing::StoreBlock;

using QtUiTest = ui::test::UiQtTest;

// Each test makes one pass per language through the same cycle: prepare the simulated instrument,
// load the plug-in in that language, open a page with setBtnDown, check it, save its picture and
// unload. The host and its state belong to the fixture and span both passes, while the plug-in is
// loaded anew in each.
class SavrentScreenTest : public SavrentFixture<QtUiTest> {
protected:
    // The folder is made here and not in the test bodies, so it stands before LoadAndStart brings
    // the plug-in in.
    void SetUp() override {
        SavrentFixture<QtUiTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    // The base goes down first, so the program folder still exists during its teardown.
    void TearDown() override {
        SavrentFixture<QtUiTest>::TearDown();
        folder.reset();
    }
    // The page drawn into `file` of the build's artifacts.
    static void Screenshot(const ui::Window& page, const std::string& file) {
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(SavrentScreenTest, TheLinearisationPageIsDrawn) {
    struct Case {
        int language;
        const char* file;
    };
    const Case cases[] = {{0, "savrent_page_8_1.png"}, {1, "savrent_page_8_1_en.png"}};
    // A failed ASSERT in a pass leaves the whole test, so the second language is then not drawn;
    // the trace names the picture concerned.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        host.State().pvUnit = 12;
        StoreBlock(host.State(), 0, 0x01, 0);
        // Block 2 holds the number of points. It has to agree with the three blocks stored by the
        // loop below, and it is the 3 that control 19085 shows.
        StoreBlock(host.State(), 2, 3, 0);
        // The three points come out as 10, 20 and 30 paired with 0, 50 and 100, each with 136 as
        // the last value.
        for (int i = 0; i < 3; ++i)
            StoreBlock(host.State(), 4, static_cast<std::uint8_t>(i), 0, 10.0f * static_cast<float>(i + 1),
                       50.0f * static_cast<float>(i), 136.0f);
        LoadAndStart(c.language);
        library->setBtnDown(8, 1);
        const ui::Window page = Page(19049);
        ASSERT_TRUE(page);
        ASSERT_TRUE(ui::test::Click(page.Child(19000)));
        EXPECT_EQ(page.Child(19085).GetText(), "3");
        EXPECT_TRUE(page.IsShownOnScreen());
        // Comparing with an empty list, not testing empty(), makes a failure print the captions
        // that were cut.
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        // Every group, the data storage at the foot too, ends above the
        // skin's rule, 14 pixels above the page's foot.
        const int rule = page.GetClientRect().bottom - 14;
        // Hidden controls are left out. With a client area ending at 600, a visible control may
        // reach down to 586.
        for (const ui::Window& control : page.Children())
            if (control.IsVisible()) { EXPECT_LE(control.GetRect().bottom, rule) << control.Id(); }
        Screenshot(page, c.file);
        // The pass must end with the unload, as the next one loads the plug-in again with the
        // other language.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(SavrentScreenTest, TheSensorEepromPageIsDrawn) {
    struct Case {
        int language;
        const char* file;
    };
    const Case cases[] = {{0, "savrent_page_9_1.png"}, {1, "savrent_page_9_1_en.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The record is type 32, the ceramic sensor, then the sensor's and the main board's
        // validity, both 1.
        tvx::sim::pressure::SetSensorRecord(host.State(), {32, 1, 1});
        LoadAndStart(c.language);
        library->setBtnDown(9, 1);
        const ui::Window page = Page(19053);
        ASSERT_TRUE(page);
        // The same Chinese texts are expected in both passes, the English one included.
        EXPECT_EQ(page.Child(19030).GetText(), "陶瓷电容");
        EXPECT_EQ(page.Child(19122).GetText(), "一致");
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        Screenshot(page, c.file);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(SavrentScreenTest, TheSettingsPageOfThreeGroupsIsDrawn) {
    struct Case {
        int language;
        const char* file;
    };
    const Case cases[] = {{0, "savrent_page_9_2.png"}, {1, "savrent_page_9_2_en.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // No state is prepared here: the page is drawn from what the fixture's instrument holds by
        // default.
        LoadAndStart(c.language);
        library->setBtnDown(9, 2);
        const ui::Window page = Page(19054);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        Screenshot(page, c.file);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace savrent::testing
