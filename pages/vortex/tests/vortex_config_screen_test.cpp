// Page 8.2 of Galvent.so and Ilvarin.so drawn by the Qt backend offscreen,
// both languages, no caption cut and no control on the skin's rule, with
// the language presets of the build.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "vortex_plugin_fixture.h"

namespace vortex_config_screen_test {
namespace {

using level::testing::LevelPlugin;

class VortexConfigScreenTest : public vortex::testing::VortexScreenFixture,
                               public ::testing::WithParamInterface<LevelPlugin> {
protected:
    VortexConfigScreenTest() : VortexScreenFixture(GetParam()) {}
};

TEST_P(VortexConfigScreenTest, TheConfigurationPage) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        library->setBtnDown(8, 2);
        const ui::Window page = Page(19050);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        EXPECT_EQ(tvx::plugin::testing::OnTheRule(page), std::vector<std::string>{}) << "the buttons stand above the rule";
        std::string file = GetParam().model + "_page_8_2" + (language == 0 ? ".png" : "_en.png");
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
        ASSERT_TRUE(EndAndUnload());
    }
}

INSTANTIATE_TEST_SUITE_P(VortexRoom, VortexConfigScreenTest,
                         ::testing::Values(LevelPlugin{"Galvent", "galvent"}, LevelPlugin{"Ilvarin", "ilvarin"}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace vortex_config_screen_test
