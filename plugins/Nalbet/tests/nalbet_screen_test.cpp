// Nalbet.so's pages drawn by the Qt backend offscreen, both languages, no
// caption cut: page 1.1 with a level range in centimetres, the family's
// templates of 1.3, 2.1, 2.3 and 2.4, the list of 1.4 with its 30 rows,
// 4.1, and the monitor 3.1 after some thirty polls.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"

namespace level::testing {
namespace {

class QtUiTest : public ui::test::UiTest {
protected:
    ui::Backend UiBackend() const override { return ui::Backend::Qt; }
};

class NalbetScreenTest : public LevelFixture<QtUiTest> {
protected:
    NalbetScreenTest() : LevelFixture<QtUiTest>({"Nalbet", "nalbet"}) {}
    void SetUp() override {
        LevelFixture<QtUiTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        LevelFixture<QtUiTest>::TearDown();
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
    const Case cases[] = {
        {0, 1, 1, 19001, "nalbet_page_1_1.png"}, {1, 1, 1, 19001, "nalbet_page_1_1_en.png"},
        {0, 1, 3, 19003, "nalbet_page_1_3.png"}, {1, 1, 3, 19003, "nalbet_page_1_3_en.png"},
        {0, 1, 4, 19004, "nalbet_page_1_4.png"}, {1, 1, 4, 19004, "nalbet_page_1_4_en.png"},
        {0, 2, 1, 19006, "nalbet_page_2_1.png"}, {1, 2, 1, 19006, "nalbet_page_2_1_en.png"},
        {0, 2, 3, 19008, "nalbet_page_2_3.png"}, {1, 2, 3, 19008, "nalbet_page_2_3_en.png"},
        {0, 2, 4, 19009, "nalbet_page_2_4.png"}, {1, 2, 4, 19009, "nalbet_page_2_4_en.png"},
        {0, 4, 1, 19016, "nalbet_page_4_1.png"}, {1, 4, 1, 19016, "nalbet_page_4_1_en.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        host.State().rangeUnit = 48;
        LoadAndStart(c.language);
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        if (c.dialog == 19001) EXPECT_EQ(page.Child(19013).GetText(), "cm");
        if (c.dialog == 19006) EXPECT_EQ(ui::ComboBox(page.Child(19019)).GetCurSel(), 1);
        if (c.dialog == 19004) EXPECT_EQ(ui::ListView(page.Child(19107)).GetRowCount(), 30);
        Screenshot(page, c.file);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(NalbetScreenTest, TheMonitorIsDrawnAfterThirtyPolls) {
    using namespace std::chrono_literals;
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        host.ClearRecords();
        library->setBtnDown(3, 1);
        const ui::Window page = Page(19011);
        ASSERT_TRUE(page);
        ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 30; }, 60s));
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        EXPECT_FALSE(page.Child(19028).GetText().empty());
        Screenshot(page, language == 0 ? "nalbet_page_3_1.png" : "nalbet_page_3_1_en.png");
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace level::testing
