// The damping and display page 2.2 and the monitor 3.1 of Brevant.so and
// Dalvine.so, and Dalvine's density compensation 7.2 after a read, drawn by
// the Qt backend offscreen, no caption cut; the pictures stay under
// artifacts/.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "target/target_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace target_flow_plugins_screen_test {
namespace {

using namespace std::chrono_literals;
using level::testing::LevelPlugin;

using FlowQtTest = ui::test::UiQtTest;

// Runs each screen test once per plug-in under the Qt backend. A test loads the plug-in in one
// language, presses a menu entry with setBtnDown, looks the page up by its template number, checks
// it, saves its picture and unloads, so that the second language starts from a fresh load. The
// private program folder is made for each test and held by the fixture.
class TargetFlowScreenTest : public level::testing::LevelFixture<FlowQtTest>,
                             public ::testing::WithParamInterface<LevelPlugin> {
protected:
    TargetFlowScreenTest() : level::testing::LevelFixture<FlowQtTest>(GetParam()) {}
    void SetUp() override {
        level::testing::LevelFixture<FlowQtTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        // The base is torn down while the program folder is still there, the reverse of the order
        // in SetUp.
        level::testing::LevelFixture<FlowQtTest>::TearDown();
        folder.reset();
    }
    // Language 0 adds no ending and language 1 adds "_en", so the pictures of both languages lie
    // side by side: page 2.2 gives <model>_page_2_2.png and <model>_page_2_2_en.png.
    void Screenshot(const ui::Window& page, const std::string& name, int language) const {
        const std::string file = GetParam().model + "_page_" + name + (language == 0 ? "" : "_en") + ".png";
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

INSTANTIATE_TEST_SUITE_P(Plugins, TargetFlowScreenTest,
                         ::testing::Values(LevelPlugin{"Brevant", "brevant"}, LevelPlugin{"Dalvine", "dalvine"}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

TEST_P(TargetFlowScreenTest, TheDampingPageAndTheMonitorAreDrawn) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        library->setBtnDown(2, 2);
        const ui::Window damping = Page(19008);
        ASSERT_TRUE(damping);
        EXPECT_TRUE(damping.IsShownOnScreen());
        // Comparing with an empty list, instead of asking for empty(), makes a failure print the
        // captions that were cut.
        EXPECT_EQ(ui::test::CutCaptions(damping), std::vector<std::string>{});
        Screenshot(damping, "2_2", language);

        host.ClearRecords();
        library->setBtnDown(3, 1);
        const ui::Window monitor = Page(19011);
        ASSERT_TRUE(monitor);
        // The records were cleared before the page was opened, so these five polls belong to this
        // visit. The wait for the unit text that follows keeps the picture from being taken before
        // the row has been filled.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 5; }, 60s));
        ASSERT_TRUE(ui::WaitServing([&] { return monitor.Child(19108).GetText() == "kg/h"; }, 20s));
        EXPECT_TRUE(monitor.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(monitor), std::vector<std::string>{});
        Screenshot(monitor, "3_1", language);
        ASSERT_TRUE(EndAndUnload());
    }
}

// A suite of its own, so that the 7.2 test runs for Dalvine alone; as a test of the base suite it
// would also run for Brevant, whose 7.2 is another page.
class DalvineCompScreenTest : public TargetFlowScreenTest {};

INSTANTIATE_TEST_SUITE_P(Plugins, DalvineCompScreenTest, ::testing::Values(LevelPlugin{"Dalvine", "dalvine"}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

TEST_P(DalvineCompScreenTest, TheCompensationIsDrawnAfterARead) {
    using tvx::plugin::testing::StoreBlock;
    // The stored data is read, changed in one field and written back, so the other fields keep
    // their values.
    tvx::sim::target::TargetData liquid = tvx::sim::target::StoredTargetData(host.State());
    liquid.medium = 1;
    tvx::sim::target::SetTargetData(host.State(), liquid);
    StoreBlock(host.State(), 0, 0x02, 0);
    StoreBlock(host.State(), 4, 4, 0);
    // The four points are -20, 10, 40 and 70 with 998.2, 991.7, 985.2 and 978.7. They are stored
    // once, ahead of both loads.
    for (int i = 0; i < 4; ++i)
        StoreBlock(host.State(), 11, static_cast<std::uint8_t>(i), 0, -20.0f + 30.0f * i, 998.2f - 6.5f * i);
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        library->setBtnDown(7, 2);
        const ui::Window page = Page(19046);
        ASSERT_TRUE(page);
        ASSERT_TRUE(ui::test::Click(page.Child(19000)));
        // Both texts fit point 1: -20 + 30 gives 10.000, and 998.2 - 6.5 = 991.7, divided by 1000
        // and rounded to three places, gives 0.992.
        EXPECT_EQ(page.Child(19144).GetText(), "10.000");
        EXPECT_EQ(page.Child(19018).GetText(), "0.992");
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        Screenshot(page, "7_2", language);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace target_flow_plugins_screen_test
