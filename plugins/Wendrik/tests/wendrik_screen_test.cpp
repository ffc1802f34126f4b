// Wendrik.so's pages drawn by the Qt backend offscreen, both languages, no
// caption cut: the record list of 1.4 with a gas medium, and the monitor
// 3.1 after ten polls.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "flow/flow_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"

namespace wendrik::testing {
namespace {

using namespace std::chrono_literals;

class WendrikQtUiTest : public ui::test::UiTest {
protected:
    ui::Backend UiBackend() const override { return ui::Backend::Qt; }
};

class WendrikScreenTest : public level::testing::LevelFixture<WendrikQtUiTest> {
protected:
    WendrikScreenTest() : level::testing::LevelFixture<WendrikQtUiTest>({"Wendrik", "wendrik"}) {}
    void SetUp() override {
        LevelFixture<WendrikQtUiTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        LevelFixture<WendrikQtUiTest>::TearDown();
        folder.reset();
    }
    static void Screenshot(const ui::Window& page, const std::string& file) {
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(WendrikScreenTest, TheRecordListOfAGasAndTheMonitorAfterTenPolls) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        const std::string suffix = language == 0 ? ".png" : "_en.png";
        tvx::sim::flow::MediumData gas;
        gas.mediumType = tvx::sim::flow::kGas;
        tvx::sim::flow::SetMedium(host.State(), gas);
        LoadAndStart(language);
        library->setBtnDown(1, 4);
        const ui::Window list = Page(19004);
        ASSERT_TRUE(list);
        EXPECT_TRUE(list.IsShownOnScreen());
        EXPECT_EQ(ui::ListView(list.Child(19107)).GetRowCount(), 33);
        EXPECT_EQ(ui::test::CutCaptions(list), std::vector<std::string>{});
        Screenshot(list, "wendrik_page_1_4_gas" + suffix);

        host.ClearRecords();
        library->setBtnDown(3, 1);
        const ui::Window monitor = Page(19011);
        ASSERT_TRUE(monitor);
        ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 10; }, 60s));
        EXPECT_TRUE(monitor.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(monitor), std::vector<std::string>{});
        EXPECT_EQ(monitor.Child(19108).GetText(), "m3/h");
        Screenshot(monitor, "wendrik_page_3_1" + suffix);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(WendrikScreenTest, TheSetupPagesOfMenuTwoAreDrawnWhole) {
    struct Case {
        int language, sub, dialog;
        const char* file;
    };
    const Case cases[] = {
        {0, 1, 19006, "wendrik_page_2_1.png"}, {1, 1, 19006, "wendrik_page_2_1_en.png"},
        {0, 3, 19008, "wendrik_page_2_3.png"}, {1, 3, 19008, "wendrik_page_2_3_en.png"},
        {0, 4, 19009, "wendrik_page_2_4.png"}, {1, 4, 19009, "wendrik_page_2_4_en.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadAndStart(c.language);
        library->setBtnDown(2, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        Screenshot(page, c.file);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace wendrik::testing
