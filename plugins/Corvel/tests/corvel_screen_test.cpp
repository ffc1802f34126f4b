// Corvel.so's own pages drawn by the Qt backend offscreen, both languages,
// no caption cut: the tag page 1.3 with its three date lists and the device
// list 1.4 with its 30 rows, the pages of menu 2 (the damping page 2.2
// with its one display variable), the monitor 3.1 after ten polls, and the
// calibration pages in percent: 4.2, 4.3 with its capture popup, 4.4 and
// 7.1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "level/displacer_models.h"
#include "level/level_commands.h"
#include "pressure/pressure_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace level::testing {
namespace corvel_screen_test {
namespace {

using QtUiTest = ui::test::UiQtTest;

// Loads the Corvel plug-in once per table row, opens one page by its menu button, checks the texts
// and captions on it and saves a screenshot. Each pass fills the simulated instrument first, then
// calls LoadAndStart, presses the button with setBtnDown and finishes with EndAndUnload, so no
// pass sees a page left by the one before. Pages that fill in over time are waited for before
// their picture is taken. The numbers in the tables are dialog ids, while those given to Child are
// control ids, and the same number can occur as both: 19018 is page 4.3 and also a control on page
// 7.1.
class CorvelScreenTest : public LevelFixture<QtUiTest> {
protected:
    CorvelScreenTest() : LevelFixture<QtUiTest>({"Corvel", "corvel"}) {}
    void SetUp() override {
        LevelFixture<QtUiTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        // The base fixture is torn down while the private program folder still exists; the folder
        // is released only afterwards.
        LevelFixture<QtUiTest>::TearDown();
        folder.reset();
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(CorvelScreenTest, TheTagAndListPagesAreDrawn) {
    struct Case {
        int language;
        int sub, dialog;
        const char* file;
    };
    const Case cases[] = {
        {0, 3, 19003, "corvel_page_1_3.png"}, {1, 3, 19003, "corvel_page_1_3_en.png"},
        {0, 4, 19004, "corvel_page_1_4.png"}, {1, 4, 19004, "corvel_page_1_4_en.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Day, month and years since 1900: 108 is shown as 2008, next to month 3 and day 15 in the
        // three lists checked below.
        host.State().date = {15, 3, 108};
        LoadAndStart(c.language);
        library->setBtnDown(1, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        // Compared with an empty list instead of testing for emptiness, so that a failure prints
        // the captions that were cut.
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        if (c.dialog == 19003) {
            EXPECT_EQ(ui::ComboBox(page.Child(19018)).ShownText(), "2008");
            EXPECT_EQ(ui::ComboBox(page.Child(19019)).ShownText(), "3");
            EXPECT_EQ(ui::ComboBox(page.Child(19032)).ShownText(), "15");
        }
        if (c.dialog == 19004) {
            EXPECT_EQ(ui::ListView(page.Child(19107)).GetRowCount(), 30);
        }
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, c.file), 1000u);
        // An ASSERT, because the next pass loads the library again and must not start on one that
        // failed to unload.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(CorvelScreenTest, TheSetupPagesAndTheMonitorAfterTenPollsAreDrawn) {
    using namespace std::chrono_literals;
    struct Case {
        int language;
        int button, sub, dialog;
        const char* file;
    };
    const Case cases[] = {
        {0, 2, 1, 19006, "corvel_page_2_1.png"}, {1, 2, 1, 19006, "corvel_page_2_1_en.png"},
        {0, 2, 2, 19008, "corvel_page_2_2.png"}, {1, 2, 2, 19008, "corvel_page_2_2_en.png"},
        {0, 2, 3, 19009, "corvel_page_2_3.png"}, {1, 2, 3, 19009, "corvel_page_2_3_en.png"},
        {0, 3, 1, 19011, "corvel_page_3_1.png"}, {1, 3, 1, 19011, "corvel_page_3_1_en.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Set before the load so that page 2.2 finds it when it reads. The leading 9 is what makes
        // list 19019 show "-50%~50%显示", and that text is expected in both languages.
        host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)] = {9, 0, 0, 0};
        LoadAndStart(c.language);
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        if (c.dialog == 19008) {
            EXPECT_EQ(ui::ComboBox(page.Child(19019)).ShownText(), "-50%~50%显示");
        }
        if (c.dialog == 19011) {
            // Ten polls of command 33 must have been counted, and then field 19031 must hold text,
            // before captions are checked and the picture taken; otherwise the shot could show an
            // empty monitor.
            ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 10; }, 60s));
            ASSERT_TRUE(ui::WaitServing([&] { return !page.Child(19031).GetText().empty(); }, 20s));
        }
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, c.file), 1000u);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(CorvelScreenTest, TheCalibrationPagesAreDrawn) {
    using namespace std::chrono_literals;
    using tvx::plugin::testing::StoreBlock;
    struct Case {
        int language;
        int button, sub, dialog;
        const char* file;
    };
    const Case cases[] = {
        {0, 4, 2, 19017, "corvel_page_4_2.png"}, {1, 4, 2, 19017, "corvel_page_4_2_en.png"},
        {0, 4, 3, 19018, "corvel_page_4_3.png"}, {1, 4, 3, 19018, "corvel_page_4_3_en.png"},
        {0, 4, 4, 19019, "corvel_page_4_4.png"}, {1, 4, 4, 19019, "corvel_page_4_4_en.png"},
        {0, 7, 1, 19045, "corvel_page_7_1.png"}, {1, 7, 1, 19045, "corvel_page_7_1_en.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        StoreBlock(host.State(), 0, 0x38, 0);
        StoreBlock(host.State(), 7, 0, 0, 99.2f, 100.0f);
        StoreBlock(host.State(), 6, 0, 0, 0.4f, 0.0f);
        StoreBlock(host.State(), 9, 0, 0, 48.7f, 50.0f);
        // The single scripted reading, 49.125, is what the capture popup of page 4.3 receives;
        // after OK it is expected in field 19007 of the page.
        tvx::sim::level::ScriptModeReadings(host.State(), tvx::sim::level::kFixedPointCaptureMode, {49.125f});
        LoadAndStart(c.language);
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        // Page 7.1 is drawn with the fourth entry of its list chosen, so the selection has to come
        // before the caption check and the screenshot.
        if (c.dialog == 19045) { ASSERT_TRUE(ui::test::Select(page.Child(19018), 3)); }
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, c.file), 1000u);
        // The popup is taken in the Chinese pass alone; its picture has one file name with no
        // variant for English.
        if (c.dialog == 19018 && c.language == 0) {
            // Stays 0 if the popup never opens or its wait fails, so the check after the click
            // also proves that the callback ran to its screenshot.
            std::size_t popupShot = 0;
            // Registered before the click, since the popup is modal and the click on 19003 returns
            // only after the callback has closed it with OK.
            ui::test::OnModal(19076, [&](ui::Dialog& popup) {
                // The reading arrives some time after the popup opens. Pressing OK before the
                // field is filled would leave nothing to carry over to the page.
                ASSERT_TRUE(ui::WaitServing([&] { return !popup.GetItemText(19007).empty(); }, 20s));
                EXPECT_EQ(popup.GetItemText(19020), "%");
                popupShot = tvx::plugin::testing::SaveScreenshot(popup.GetWindow(), TVX_ARTIFACTS_DIR,
                                                                 "corvel_popup_4_3.png");
                ui::test::Click(popup, ui::kIdOk);
            });
            ASSERT_TRUE(ui::test::Click(page.Child(19003)));
            EXPECT_GT(popupShot, 1000u);
            EXPECT_EQ(page.Child(19007).GetText(), "49.125");
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(CorvelScreenTest, TheServicePagesAreDrawn) {
    using namespace std::chrono_literals;
    using tvx::plugin::testing::StoreBlock;
    struct Case {
        int language;
        int button, sub, dialog;
        std::uint8_t material;   // block 20: 1 to 4 corrected, else by hand
        const char* file;
    };
    const Case cases[] = {
        {0, 6, 1, 19041, 1, "corvel_page_6_1.png"},        {1, 6, 1, 19041, 1, "corvel_page_6_1_en.png"},
        {0, 6, 3, 19043, 1, "corvel_page_6_3.png"},        {0, 8, 1, 19049, 1, "corvel_page_8_1_auto.png"},
        {1, 8, 1, 19049, 1, "corvel_page_8_1_auto_en.png"}, {0, 8, 1, 19049, 0, "corvel_page_8_1_hand.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The material goes into block 20 before the page reads it. For page 8.1 a 1 gives the
        // automatic form and a 0 the form filled in by hand, hence the two Chinese pictures of the
        // same page.
        StoreBlock(host.State(), 20, c.material, 0, 0.0f, 0.0f, 1.25f);
        // C held down.
        tvx::sim::pressure::SetKeyScript(host.State(), {{0x16, 0, 0}});
        LoadAndStart(c.language);
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        if (c.dialog == 19043) {
            // Button 19000 starts the key detection; the scripted key then has to show as "按下"
            // (pressed) in 19027 before the picture is taken.
            ASSERT_TRUE(ui::test::Click(page.Child(19000)));
            ASSERT_TRUE(ui::WaitServing([&] { return page.Child(19027).GetText() == "按下"; }, 20s));
        }
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, c.file), 1000u);
        if (c.dialog == 19043) {
            // The detection is still running at this point, so ending the plug-in brings up this
            // box. The answer must be registered before EndAndUnload, which would otherwise meet
            // an unexpected box.
            ui::test::ExpectMessageBox(ui::kIdOk, "未退出按键检测，系统将自动退出!");
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace corvel_screen_test
}  // namespace level::testing
