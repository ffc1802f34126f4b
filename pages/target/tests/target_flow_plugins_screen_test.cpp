// The damping and display page 2.2 and the monitor 3.1 of Brevant.so and
// Dalvine.so drawn by the Qt backend offscreen, no caption cut; the
// pictures stay under artifacts/.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"

namespace target_flow_plugins_screen_test {
namespace {

using namespace std::chrono_literals;
using level::testing::LevelPlugin;

class FlowQtTest : public ui::test::UiTest {
protected:
    ui::Backend UiBackend() const override { return ui::Backend::Qt; }
};

class TargetFlowScreenTest : public level::testing::LevelFixture<FlowQtTest>,
                             public ::testing::WithParamInterface<LevelPlugin> {
protected:
    TargetFlowScreenTest() : level::testing::LevelFixture<FlowQtTest>(GetParam()) {}
    void SetUp() override {
        level::testing::LevelFixture<FlowQtTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        level::testing::LevelFixture<FlowQtTest>::TearDown();
        folder.reset();
    }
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
        EXPECT_EQ(ui::test::CutCaptions(damping), std::vector<std::string>{});
        Screenshot(damping, "2_2", language);

        host.ClearRecords();
        library->setBtnDown(3, 1);
        const ui::Window monitor = Page(19011);
        ASSERT_TRUE(monitor);
        ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 5; }, 60s));
        ASSERT_TRUE(ui::WaitServing([&] { return monitor.Child(19108).GetText() == "kg/h"; }, 20s));
        EXPECT_TRUE(monitor.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(monitor), std::vector<std::string>{});
        Screenshot(monitor, "3_1", language);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace target_flow_plugins_screen_test
