// Elvaro.so's pages of its own forms drawn by the Qt backend offscreen, both
// languages, no caption cut: the device list 1.4 with the controller offset
// last, the range page 2.1 with the special unit chosen, the damping page
// 2.2 with both floats' and the temperature's variables, its pages 8.1,
// 8.2 and 9.1, the monitor 3.1 by the connection flags, and the pages on
// its own templates: 4.3, 6.1 in English and 6.3.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace level::testing {
namespace elvaro_screen_test {
namespace {

using QtUiTest = ui::test::UiQtTest;

// Draws the pages where Elvaro has forms or templates of its own, one load of the plug-in per
// picture, and checks the values that depend on the instrument's state. Each pass sets units,
// probe parameters, connection flags and display variables before LoadAndStart, because the pages
// read them from the instrument when they open. Then it presses the menu entry, checks for cut
// captions, saves the screenshot and unloads. The texts expected inside lists are Chinese in the
// English passes too.
class ElvaroScreenTest : public LevelFixture<QtUiTest> {
protected:
    ElvaroScreenTest() : LevelFixture<QtUiTest>({"Elvaro", "elvaro", "Elvarine"}) {}
    void SetUp() override {
        LevelFixture<QtUiTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        LevelFixture<QtUiTest>::TearDown();
        folder.reset();
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

// Page 9.1: the temperature sensor, the user unit, the output mode and
// the storage group, the cut-off controls hidden.
TEST_F(ElvaroScreenTest, TheSettingsPageIsDrawnInBothLanguages) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        // With these flags page 9.1 must show the temperature sensor as "连接" (connected) and the
        // output as float 1 minus float 2.
        tvx::sim::level::SetCalFlags(host.State(), 0, 0xE0);
        LoadAndStart(language);
        library->setBtnDown(9, 1);
        const ui::Window page = Page(19054);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        EXPECT_EQ(ui::ComboBox(page.Child(19019)).ShownText(), "连接");
        EXPECT_EQ(ui::ComboBox(page.Child(19042)).ShownText(), "PV=浮子1 - 浮子2");
        // The page must hide this control itself; a caption check alone would not notice it on the
        // page.
        EXPECT_FALSE(page.Child(19018).IsVisible());
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR,
                                                       language == 0 ? "elvaro_page_9_1.png" : "elvaro_page_9_1_en.png"),
                  1000u);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(ElvaroScreenTest, TheListAndTheRangePageAreDrawn) {
    struct Case {
        int language;
        int button, sub, dialog;
        const char* file;
    };
    const Case cases[] = {
        {0, 1, 4, 19004, "elvaro_page_1_4.png"}, {1, 1, 4, 19004, "elvaro_page_1_4_en.png"},
        {0, 2, 1, 19006, "elvaro_page_2_1.png"}, {1, 2, 1, 19006, "elvaro_page_2_1_en.png"},
        {0, 2, 2, 19008, "elvaro_page_2_2.png"}, {1, 2, 2, 19008, "elvaro_page_2_2_en.png"},
        {0, 2, 3, 19009, "elvaro_page_2_3.png"}, {0, 8, 1, 19049, "elvaro_page_8_1.png"},
        {0, 8, 2, 19050, "elvaro_page_8_2.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Every case gets the same full state, whichever page it opens. Code 253 is the one page
        // 2.1 shows as "Specl".
        host.State().rangeUnit = 253;
        // Parameter 3 is the controller offset: its 12.25 is expected as "12.250" in the last row
        // of the device list.
        tvx::sim::level::SetProbeParam(host.State(), 3, {.unit = 49, .value = 12.25f});
        tvx::sim::level::SetProbeParam(host.State(), 4, {.unit = 0, .value = 340.0f});
        // The second value holds the connection flags; with 0xC0, list 19018 on page 8.2 reads
        // "连接" (connected).
        tvx::sim::level::SetCalFlags(host.State(), 0x20, 0xC0);
        // These bytes choose the display variables of page 2.2, where 19019 must show the second
        // float's level and 19042 the temperature.
        host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)] = {9, 3, 2, 1};
        LoadAndStart(c.language);
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        if (c.dialog == 19004) {
            const ui::ListView list(page.Child(19107));
            // An ASSERT, since the checks after it read row 29, the last of 30 when counting from
            // 0.
            ASSERT_EQ(list.GetRowCount(), 30);
            EXPECT_EQ(list.GetCellText(29, 0), "控制器偏移量");
            EXPECT_EQ(list.GetCellText(29, 1), "12.250");
        }
        if (c.dialog == 19006) {
            EXPECT_EQ(ui::ComboBox(page.Child(19019)).ShownText(), "Specl");
        }
        if (c.dialog == 19008) {
            EXPECT_EQ(ui::ComboBox(page.Child(19019)).ShownText(), "第二浮子液位值");
            EXPECT_EQ(ui::ComboBox(page.Child(19042)).ShownText(), "温度值");
            // Seven entries are offered while the flags are 0xC0, which cover both floats'
            // variables and the temperature's.
            EXPECT_EQ(ui::ComboBox(page.Child(19019)).GetCount(), 7);
        }
        if (c.dialog == 19050) {
            EXPECT_EQ(ui::ComboBox(page.Child(19018)).ShownText(), "连接");
        }
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, c.file), 1000u);
        ASSERT_TRUE(EndAndUnload());
    }
}

// The pages on Elvaro's templates and the monitor by the connection flags.
TEST_F(ElvaroScreenTest, TheMonitorTheTrimTheMaterialsAndTheKeysAreDrawn) {
    struct Case {
        int language;
        int button, sub, dialog;
        std::uint8_t connections;
        const char* file;
    };
    // Only the monitor is drawn with two flag values, 0xC0 and 0x00; the other pages use 0x00
    // throughout.
    const Case cases[] = {
        {0, 3, 1, 19011, 0xC0, "elvaro_page_3_1.png"},    {0, 3, 1, 19011, 0x00, "elvaro_page_3_1_none.png"},
        {1, 6, 1, 19041, 0x00, "elvaro_page_6_1_en.png"}, {0, 4, 3, 19018, 0x00, "elvaro_page_4_3.png"},
        {0, 6, 3, 19043, 0x00, "elvaro_page_6_3.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        host.State().pvUnit = 48;
        tvx::sim::level::SetCalFlags(host.State(), 0x20, c.connections);
        LoadAndStart(c.language);
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        if (c.dialog == 19011) {
            // The choice of variables follows the connections: seven entries with 0xC0, and only
            // two when nothing is connected.
            EXPECT_EQ(ui::ComboBox(page.Child(19032)).GetCount(), c.connections == 0xC0 ? 7 : 2);
        }
        // Page 6.1 is opened in English here, yet its button 19001 is expected to keep the Chinese
        // caption "写入" (write).
        if (c.dialog == 19041) { EXPECT_EQ(page.Child(19001).GetText(), "写入"); }
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, c.file), 1000u);
        // Unloading ends the monitor's polling as well, so the next case can set its own flags
        // before a fresh load.
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace elvaro_screen_test
}  // namespace level::testing
