// Pages 2.1 and 2.3 of Xarvel.so and Ambrel.so drawn by the Qt backend
// offscreen, both languages, no caption cut.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "level_fixture.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"

namespace float_screen_test {
namespace {

class FloatQtUiTest : public ui::test::UiTest {
protected:
    ui::Backend UiBackend() const override { return ui::Backend::Qt; }
};

class FloatScreenTest : public level::testing::LevelFixture<FloatQtUiTest>,
                        public ::testing::WithParamInterface<level::testing::LevelPlugin> {
protected:
    FloatScreenTest() : level::testing::LevelFixture<FloatQtUiTest>(GetParam()) {}
    void SetUp() override {
        LevelFixture<FloatQtUiTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        LevelFixture<FloatQtUiTest>::TearDown();
        folder.reset();
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_P(FloatScreenTest, TheRangeAndDampingPagesAreDrawnWhole) {
    std::string word = GetParam().word;
    for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (int language : {0, 1}) {
        for (auto [sub, dialog] : {std::pair{1, 19006}, std::pair{3, 19008}}) {
            const std::string file = word + "_page_2_" + std::to_string(sub) + (language == 0 ? ".png" : "_en.png");
            SCOPED_TRACE(file);
            LoadAndStart(language);
            library->setBtnDown(2, sub);
            const ui::Window page = Page(dialog);
            ASSERT_TRUE(page);
            EXPECT_TRUE(page.IsShownOnScreen());
            EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
            EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
            ASSERT_TRUE(EndAndUnload());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FloatPlugins, FloatScreenTest,
                         ::testing::Values(level::testing::LevelPlugin{"Xarvel", "xarvel"},
                                           level::testing::LevelPlugin{"Ambrel", "ambrel"}),
                         [](const ::testing::TestParamInfo<level::testing::LevelPlugin>& info) {
                             return info.param.word;
                         });

}  // namespace
}  // namespace float_screen_test
