// Mervale.so's and Norvel.so's pages on the templates of the other maker's
// transmitters (1.1, 2.1, 2.3, 2.4, 3.1, 4.2; Norvel's own 2.3) and their
// identity list (1.4), drawn by the Qt backend
// offscreen in both languages into the artifacts folder: no two controls
// overlap and no caption is cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "indexed_fixture.h"
#include "plugin_tests/loaded_plugin.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/gtest.h"

namespace mervale::testing {
namespace mervale_screen_test {
namespace {

using QtUiTest = ui::test::UiQtTest;

class IndexedScreenTest : public ::testing::WithParamInterface<indexed_tests::IndexedPlugin>,
                          public plugin_tests::LoadedPlugin<QtUiTest> {
protected:
    IndexedScreenTest() : LoadedPlugin(GetParam().File(), GetParam().model) {}
};

TEST_P(IndexedScreenTest, ThePagesOfItsOwnTemplatesAreDrawnWithoutOverlapOrCutCaption) {
    struct Case {
        int button, sub, dialog;
    };
    const Case cases[] = {{1, 1, 19001}, {1, 4, 19004}, {2, 1, 19006}, {2, 3, 19008}, {2, 4, 19009}, {3, 1, 19011}, {4, 2, 19017}};
    const std::filesystem::path dir = TVX_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    for (int language : {0, 1}) {
        LoadAndStart(language);
        for (const Case& c : cases) {
            const std::string name = GetParam().model + "_page_" + std::to_string(c.button) + "_" + std::to_string(c.sub) +
                                     (language == 0 ? "" : "_en") + ".png";
            SCOPED_TRACE(name);
            library->setBtnDown(c.button, c.sub);
            const ui::Window page = ui::test::FindDialog(c.dialog);
            ASSERT_TRUE(page);
            EXPECT_TRUE(page.IsShownOnScreen());
            const std::string png = (dir / name).string();
            std::filesystem::remove(png);
            ASSERT_TRUE(ui::test::Screenshot(page, png));
            EXPECT_GT(std::filesystem::file_size(png), 1000u);
            EXPECT_EQ(tvx::plugin::testing::OverlappingControls(page), std::vector<std::string>{});
            EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

INSTANTIATE_TEST_SUITE_P(BothPlugins, IndexedScreenTest,
                         ::testing::Values(indexed_tests::kMervale, indexed_tests::kNorvel), indexed_tests::PluginName);

}  // namespace
}  // namespace mervale_screen_test
}  // namespace mervale::testing
