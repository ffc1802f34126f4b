// Nalbet.so's pages drawn by the Qt backend offscreen, both languages, no
// caption cut: page 1.1 with a level range in centimetres, the family's
// templates of 1.3, 2.1, 2.3 and 2.4, the list of 1.4 with its 30 rows,
// 4.1, the print header 5.2 clear of the rule, the sensor configuration
// 9.1 and 9.3, the monitor 3.1 after some thirty polls, the installation
// codes of 6.1, the key test 6.3 with SPAN held down and the displacer page
// 8.1 in interface mode.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace level::testing {
namespace {

using QtUiTest = ui::test::UiQtTest;

// Each test sets up the simulated instrument, loads the library in one language, opens pages by
// their menu numbers and checks them before saving a picture. The private program folder is
// created after the base set-up and released after the base tear-down, so it exists for as long as
// a library is loaded.
class NalbetScreenTest : public LevelFixture<QtUiTest> {
protected:
    NalbetScreenTest() : LevelFixture<QtUiTest>({"Nalbet", "nalbet"}) {}
    void SetUp() override {
        LevelFixture<QtUiTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        LevelFixture<QtUiTest>::TearDown();
        // Released only after the base tear-down, which may still have the library to deal with.
        folder.reset();
    }
    // The page drawn into `file` of the build's artifacts.
    static void Screenshot(const ui::Window& page, const std::string& file) {
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(NalbetScreenTest, ThePagesOfMenusOneTwoAndFourAreDrawn) {
    struct Case {
        int language;
        int button, sub, dialog;
        const char* file;
    };
    // The cases come in pairs, Chinese then English, and differ within a pair only in language and
    // file name.
    const Case cases[] = {
        {0, 1, 1, 19001, "nalbet_page_1_1.png"}, {1, 1, 1, 19001, "nalbet_page_1_1_en.png"},
        {0, 1, 3, 19003, "nalbet_page_1_3.png"}, {1, 1, 3, 19003, "nalbet_page_1_3_en.png"},
        {0, 1, 4, 19004, "nalbet_page_1_4.png"}, {1, 1, 4, 19004, "nalbet_page_1_4_en.png"},
        {0, 2, 1, 19006, "nalbet_page_2_1.png"}, {1, 2, 1, 19006, "nalbet_page_2_1_en.png"},
        {0, 2, 3, 19008, "nalbet_page_2_3.png"}, {1, 2, 3, 19008, "nalbet_page_2_3_en.png"},
        {0, 2, 4, 19009, "nalbet_page_2_4.png"}, {1, 2, 4, 19009, "nalbet_page_2_4_en.png"},
        {0, 4, 1, 19016, "nalbet_page_4_1.png"}, {1, 4, 1, 19016, "nalbet_page_4_1_en.png"},
        {0, 9, 1, 19053, "nalbet_page_9_1.png"}, {1, 9, 1, 19053, "nalbet_page_9_1_en.png"},
        {0, 9, 3, 19056, "nalbet_page_9_3.png"}, {1, 9, 3, 19056, "nalbet_page_9_3_en.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Set before the load, so that page 1.1 finds the unit when it is first read; 48 is what
        // the page has to show as cm.
        host.State().rangeUnit = 48;
        LoadAndStart(c.language);
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        if (c.dialog == 19001) {
            EXPECT_EQ(page.Child(19013).GetText(), "cm");
        }
        if (c.dialog == 19006) {
            // The selection counts from 0, so 1 is the second entry of the list.
            EXPECT_EQ(ui::ComboBox(page.Child(19019)).GetCurSel(), 1);
        }
        if (c.dialog == 19004) {
            EXPECT_EQ(ui::ListView(page.Child(19107)).GetRowCount(), 30);
        }
        Screenshot(page, c.file);
        // Unloading ends the case, since the next one may need the other language.
        ASSERT_TRUE(EndAndUnload());
    }
}

// The print header of 5.2 on the level room's template: "写入" and every
// other control clear of the skin's rule, nothing overlapping, in both
// languages.
TEST_F(NalbetScreenTest, ThePrintHeaderKeepsClearOfTheRule) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        library->setBtnDown(5, 2);
        const ui::Window page = Page(19040);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_TRUE(page.Child(19000).IsVisible());
        // The helpers return the controls at fault, so comparing with an empty list makes a
        // failure name them.
        EXPECT_EQ(tvx::plugin::testing::OnTheRule(page), std::vector<std::string>{});
        EXPECT_EQ(tvx::plugin::testing::OverlappingControls(page), std::vector<std::string>{});
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        Screenshot(page, language == 0 ? "nalbet_page_5_2.png" : "nalbet_page_5_2_en.png");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(NalbetScreenTest, TheMonitorIsDrawnAfterThirtyPolls) {
    using namespace std::chrono_literals;
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        // Clears the commands of the load, so that the count below holds only what was sent once
        // the monitor was opened.
        host.ClearRecords();
        library->setBtnDown(3, 1);
        const ui::Window page = Page(19011);
        ASSERT_TRUE(page);
        // Waits for the number of polls instead of a fixed time, serving events meanwhile so the
        // page can go on polling; 60 s is only the upper limit.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 30; }, 60s));
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        // After that many polls the field must have been filled; its value is left open.
        EXPECT_FALSE(page.Child(19028).GetText().empty());
        Screenshot(page, language == 0 ? "nalbet_page_3_1.png" : "nalbet_page_3_1_en.png");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(NalbetScreenTest, TheInstallationKeyAndDisplacerPagesAreDrawn) {
    using namespace std::chrono_literals;
    // The braces set every code to 0, so index 4 and those after 6 stay 0 without being named.
    std::array<std::uint8_t, tvx::sim::pressure::kMaterialCount> codes{};
    codes[0] = 5, codes[1] = 3, codes[2] = 1, codes[3] = 1, codes[5] = 1, codes[6] = 2;
    tvx::sim::pressure::SetMaterials(host.State(), codes);
    tvx::sim::level::DisplacerRecord displacer;
    displacer.densityA = 0.7f;
    displacer.densityB = 1.1f;
    // This value decides which of two controls page 8.1 shows: 19016 is expected visible and 19017
    // hidden.
    displacer.measureType = 1;   // interface
    tvx::sim::level::SetDisplacer(host.State(), displacer);
    tvx::plugin::testing::StoreBlock(host.State(), 2, 1, 0);
    // The same two densities as in the displacer record above, so both sources agree.
    tvx::plugin::testing::StoreBlock(host.State(), 23, 0, 0, 0.7f, 1.1f);
    // The instrument's state is filled once, ahead of the loop, and serves both languages.
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x12, 0, 0}});
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        // Joined to the name of each page, this gives for example nalbet_page_6_1.png and
        // nalbet_page_6_1_en.png.
        const std::string tail = language == 0 ? ".png" : "_en.png";
        LoadAndStart(language);
        // Both pages are opened within one load; 8.1 comes last, so it is the page on show when
        // the loop ends.
        for (const auto& [button, sub, dialog, file] :
             {std::tuple{6, 1, 19041, "nalbet_page_6_1"}, std::tuple{8, 1, 19049, "nalbet_page_8_1"}}) {
            library->setBtnDown(button, sub);
            const ui::Window page = Page(dialog);
            ASSERT_TRUE(page);
            EXPECT_TRUE(page.IsShownOnScreen());
            EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
            Screenshot(page, file + tail);
        }
        // Checked here, before the key test is opened, while 8.1 is still the page last shown.
        EXPECT_TRUE(Page(19049).Child(19016).IsVisible());
        EXPECT_FALSE(Page(19049).Child(19017).IsVisible());

        // The key test with SPAN held down.
        library->setBtnDown(6, 3);
        const ui::Window keys = Page(19043);
        ASSERT_TRUE(keys);
        // Cleared just before the click, so that only the 244 commands the click sets off are
        // counted.
        host.ClearRecords();
        ASSERT_TRUE(ui::test::Click(keys.Child(19000)));
        // Three polls against a key script of one entry: the key has to read as pressed after
        // repeated polls, not just after the first.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= 3; }, 10s));
        // A command is counted when it is sent, which can be before the page has handled its
        // answer; serving what is still posted brings the page up to date before it is read.
        ui::ServePosted();
        EXPECT_EQ(keys.Child(19021).GetText(), "按下");
        EXPECT_TRUE(keys.Child(19030).IsVisible());
        EXPECT_EQ(ui::test::CutCaptions(keys), std::vector<std::string>{});
        Screenshot(keys, "nalbet_page_6_3" + tail);
        // Clicked after the picture and ahead of the unload, as the page was polling with 244 up
        // to this point.
        ASSERT_TRUE(ui::test::Click(keys.Child(19001)));
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace level::testing
