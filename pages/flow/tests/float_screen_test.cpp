// Pages 2.1 and 2.3 of Xarvel.so and Ambrel.so drawn by the Qt backend
// offscreen, both languages, no caption cut; page 6.1 without its section
// ("Not found" everywhere) and the medium page 8.1; the user calibration
// (Ambrel's of eleven rows) and the two-group settings page.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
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

std::string LowerWord(std::string word) {
    for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return word;
}

TEST_P(FloatScreenTest, TheUserTrimAndTwoGroupSettingsPagesAreDrawnWhole) {
    struct Case {
        int button, sub, dialog;
    };
    for (int language : {0, 1}) {
        for (const Case& c : {Case{7, 1, 19045}, Case{9, 1, 19054}}) {
            const std::string file = LowerWord(GetParam().word) + "_page_" + std::to_string(c.button) + "_" +
                                     std::to_string(c.sub) + (language == 0 ? ".png" : "_en.png");
            SCOPED_TRACE(file);
            LoadAndStart(language);
            library->setBtnDown(c.button, c.sub);
            const ui::Window page = Page(c.dialog);
            ASSERT_TRUE(page);
            EXPECT_TRUE(page.IsShownOnScreen());
            EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
            EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
            ASSERT_TRUE(EndAndUnload());
        }
    }
}

TEST_P(FloatScreenTest, TheMaterialsWithoutTheirSectionAndTheMediumPageAreDrawn) {
    namespace fs = std::filesystem;
    // The Chinese language file without the materials' section.
    const fs::path built = fs::path(folder->Path()) / LanguageFile(0);
    std::ifstream in(built, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    in.close();
    const std::string header = std::string("\n[") + (GetParam().word == "Xarvel" ? "Xarvel_" : "") + "IDD_DIALOG6_1]";
    const std::size_t at = text.find(header);
    ASSERT_NE(at, std::string::npos);
    const std::size_t next = text.find("\n[", at + header.size());
    text.erase(at, next == std::string::npos ? std::string::npos : next - at);
    fs::remove(fs::path(folder->Path()) / "Language");   // the link to the build's folder
    fs::create_directories(fs::path(folder->Path()) / "Language" / "CHINESE");
    folder->Write(LanguageFile(0), text);

    LoadAndStart(0);
    library->setBtnDown(6, 1);
    const ui::Window materials = Page(19041);
    ASSERT_TRUE(materials);
    EXPECT_TRUE(materials.IsShownOnScreen());
    EXPECT_EQ(materials.Child(19021).GetText(), "Not found");
    EXPECT_GT(tvx::plugin::testing::SaveScreenshot(materials, TVX_ARTIFACTS_DIR,
                                                   LowerWord(GetParam().word) + "_page_6_1_no_section.png"),
              1000u);
    library->setBtnDown(8, 1);
    const ui::Window medium = Page(19049);
    ASSERT_TRUE(medium);
    EXPECT_TRUE(medium.IsShownOnScreen());
    EXPECT_EQ(ui::test::CutCaptions(medium), std::vector<std::string>{});
    EXPECT_GT(tvx::plugin::testing::SaveScreenshot(medium, TVX_ARTIFACTS_DIR, LowerWord(GetParam().word) + "_page_8_1.png"),
              1000u);
}

INSTANTIATE_TEST_SUITE_P(FloatPlugins, FloatScreenTest,
                         ::testing::Values(level::testing::LevelPlugin{"Xarvel", "xarvel"},
                                           level::testing::LevelPlugin{"Ambrel", "ambrel"}),
                         [](const ::testing::TestParamInfo<level::testing::LevelPlugin>& info) {
                             return info.param.word;
                         });

}  // namespace
}  // namespace float_screen_test
