// Wendrik.so's pages drawn by the Qt backend offscreen, both languages, no
// caption cut: the record list of 1.4 with a gas medium, the monitor 3.1
// after ten polls, the zero trim 4.2, the materials and the self-test, and
// the product data of a gas on 8.1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "flow/flow_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace wendrik::testing {
namespace {

using namespace std::chrono_literals;

using WendrikQtUiTest = ui::test::UiQtTest;

// Joins the Qt page base to the level fixture, which between them supply the host, the library and
// Page(). A test may first put data into the host's state, then starts the plug-in in language 0
// or 1, presses a menu button, checks and pictures the page, and unloads again.
class WendrikScreenTest : public level::testing::LevelFixture<WendrikQtUiTest> {
protected:
    WendrikScreenTest() : level::testing::LevelFixture<WendrikQtUiTest>({"Wendrik", "wendrik"}) {}
    void SetUp() override {
        LevelFixture<WendrikQtUiTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    // The base goes first, so the private folder still exists while the base closes down what it
    // had running.
    void TearDown() override {
        LevelFixture<WendrikQtUiTest>::TearDown();
        folder.reset();
    }
    // A result of 1000 or less fails the test without ending it, so the unload after the picture
    // still runs.
    static void Screenshot(const ui::Window& page, const std::string& file) {
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
    }
    // A pointer, because a plain member would be built before SetUp; this way the folder is made
    // after the base's SetUp and dropped after its TearDown.
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(WendrikScreenTest, TheRecordListOfAGasAndTheMonitorAfterTenPolls) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        const std::string suffix = language == 0 ? ".png" : "_en.png";
        tvx::sim::flow::MediumData gas;
        gas.mediumType = tvx::sim::flow::kGas;
        // Set before LoadAndStart, so that the plug-in already meets a gas when it starts; a later
        // change could miss what it reads at the start.
        tvx::sim::flow::SetMedium(host.State(), gas);
        LoadAndStart(language);
        library->setBtnDown(1, 4);
        const ui::Window list = Page(19004);
        ASSERT_TRUE(list);
        EXPECT_TRUE(list.IsShownOnScreen());
        EXPECT_EQ(ui::ListView(list.Child(19107)).GetRowCount(), 33);
        EXPECT_EQ(ui::test::CutCaptions(list), std::vector<std::string>{});
        Screenshot(list, "wendrik_page_1_4_gas" + suffix);

        // Drops what the start and page 1.4 have recorded, so that the ten counted below belong to
        // the monitor.
        host.ClearRecords();
        library->setBtnDown(3, 1);
        const ui::Window monitor = Page(19011);
        ASSERT_TRUE(monitor);
        // Returns as soon as ten are counted and gives up after 60 s. The ASSERT then ends the
        // test before a monitor without its polls is checked and pictured.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 10; }, 60s));
        EXPECT_TRUE(monitor.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(monitor), std::vector<std::string>{});
        EXPECT_EQ(monitor.Child(19108).GetText(), "m3/h");
        Screenshot(monitor, "wendrik_page_3_1" + suffix);
        // The next pass loads the plug-in anew, so a failed unload has to stop the test here
        // instead of disturbing the second language.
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

TEST_F(WendrikScreenTest, TheZeroTrimAndTheProductDataOfAGasAreDrawnWhole) {
    struct Case {
        int language, button, sub, dialog;
        const char* file;
    };
    // The first two pairs show one page in both languages. The last pair does not: 6.1 is drawn in
    // language 0 and 6.2 in language 1.
    const Case cases[] = {
        {0, 4, 2, 19018, "wendrik_page_4_2.png"}, {1, 4, 2, 19018, "wendrik_page_4_2_en.png"},
        {0, 8, 1, 19049, "wendrik_page_8_1_gas.png"}, {1, 8, 1, 19049, "wendrik_page_8_1_gas_en.png"},
        {0, 6, 1, 19041, "wendrik_page_6_1.png"}, {1, 6, 2, 19042, "wendrik_page_6_2_en.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        tvx::sim::flow::MediumData gas;
        gas.mediumType = tvx::sim::flow::kGas;
        tvx::sim::flow::SetMedium(host.State(), gas);
        LoadAndStart(c.language);
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        // The dialog number picks out the 8.1 rows, as the other pages of the table do not show
        // these three gas values.
        if (c.dialog == 19049) {
            // The stored single floats with the page's five decimals.
            EXPECT_EQ(page.Child(19008).GetText(), "1.29000");
            EXPECT_EQ(page.Child(19009).GetText(), "0.50000");
            EXPECT_EQ(page.Child(19010).GetText(), "293.15000");
        }
        Screenshot(page, c.file);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(WendrikScreenTest, TheUserFlowCalibrationAfterAReadBackOfSixteenPoints) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        tvx::sim::flow::MediumData liquid;
        liquid.liquidDensity = 0.85f;
        tvx::sim::flow::SetMedium(host.State(), liquid);
        // The second value of block 3 is the point count the page later shows as 16. Block 5 then
        // holds one record per index 0 to 15, with two floats that grow with the index.
        tvx::plugin::testing::StoreBlock(host.State(), 0, 0x04, 0);
        tvx::plugin::testing::StoreBlock(host.State(), 3, 16, 0);
        for (int i = 0; i < 16; ++i)
            tvx::plugin::testing::StoreBlock(host.State(), 5, static_cast<std::uint8_t>(i), 0, 1.5f * static_cast<float>(i + 1),
                                             12.5f * static_cast<float>(i + 1));
        LoadAndStart(language);
        library->setBtnDown(7, 1);
        const ui::Window page = Page(19045);
        ASSERT_TRUE(page);
        // The click runs the read back, and the texts are checked right after it. The value 24.000
        // is 1.5 * 16, the first float of index 15, so it shows that the read reached the last
        // point.
        ASSERT_TRUE(ui::test::Click(page.Child(19000)));
        EXPECT_EQ(page.Child(19057).GetText(), "16点");
        EXPECT_EQ(page.Child(19068).GetText(), "24.000");
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        Screenshot(page, language == 0 ? "wendrik_page_7_1.png" : "wendrik_page_7_1_en.png");
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace wendrik::testing
