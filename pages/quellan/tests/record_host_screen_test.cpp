// Entry 5.1 of a plug-in of the Quellan layer (TVX_LAYER_PLUGIN) drawn by
// the Qt backend offscreen at the first and the last scroll position, kept
// under artifacts/: Quellan's record on its skin with grey labels and no
// accent line across its foot, Rostiv's on the plain dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "ui/resources.h"
#include "ui/test.h"

namespace level::testing {
namespace {

using RecordScreenQtUiTest = ui::test::UiQtTest;

class LayerRecordScreenTest : public LevelFixture<RecordScreenQtUiTest> {
protected:
    LayerRecordScreenTest() : LevelFixture<RecordScreenQtUiTest>({TVX_LAYER_PLUGIN, TVX_LAYER_MODEL}) {}
    void SetUp() override {
        LevelFixture<RecordScreenQtUiTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        LevelFixture<RecordScreenQtUiTest>::TearDown();
        folder.reset();
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(LayerRecordScreenTest, TheRecordIsDrawnAtTheFirstAndTheLastScrollPosition) {
    const bool rostiv = std::string(TVX_LAYER_PLUGIN) == "Rostiv";
    host.State().message = "NO 7788";
    LoadAndStart();
    library->setBtnDown(5, 1);
    const ui::Window hostPage = Page(19039);
    const ui::Window record = Page(19096);
    ASSERT_TRUE(hostPage);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record.IsShownOnScreen());
    record.Child(19057).SetText("浮筒液位变送器 UTD-1");
    EXPECT_EQ(ui::test::CutCaptions(record), std::vector<std::string>{});
    // A label's grey (Quellan) or the plain dialog's face (Rostiv) behind
    // the product name's caption.
    const ui::Rect label = record.Child(19156).GetRect();
    const ui::Color behind = ui::test::GrabPixel(record, {label.left + 1, label.top + 1});
    EXPECT_EQ(behind, rostiv ? ui::GetSysColor(ui::SysColor::BtnFace) : ui::Rgb(220, 220, 220));
    const std::string word = rostiv ? "rostiv" : "quellan";
    EXPECT_GT(tvx::plugin::testing::SaveScreenshot(hostPage, TVX_ARTIFACTS_DIR, word + "_record_top.png"), 1000u);
    ASSERT_TRUE(ui::test::Scroll(hostPage.Child(19191), ui::ScrollRequest::Bottom));
    EXPECT_EQ(ui::ScrollBar(hostPage.Child(19191)).GetScrollPos(), 44);
    EXPECT_TRUE(record.Child(19039).IsShownOnScreen());
    // No accent line of the skin runs through the last row and the buttons
    // that now stand at the record's foot: the band where a page's rule
    // lies holds no blue.
    const ui::Rect client = record.GetClientRect();
    const ui::Bitmap shown = ui::test::GrabWindow(record);
    ASSERT_FALSE(shown.IsNull());
    std::vector<std::string> blue;
    for (int y = client.bottom - 20; y < client.bottom - 8; ++y)
        for (int x = 8; x < client.right - 8; x += 3) {
            const ui::Color c = shown.PixelColor(x, y);
            if (ui::BlueOf(c) > ui::RedOf(c) + 24) blue.push_back(std::to_string(x) + "," + std::to_string(y));
        }
    EXPECT_EQ(blue, std::vector<std::string>{});
    EXPECT_GT(tvx::plugin::testing::SaveScreenshot(hostPage, TVX_ARTIFACTS_DIR, word + "_record_bottom.png"), 1000u);
    ASSERT_TRUE(EndAndUnload());
}

}  // namespace
}  // namespace level::testing
