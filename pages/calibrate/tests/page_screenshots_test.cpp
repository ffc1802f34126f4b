// Offscreen pictures of pages 4.1 (in a loop test) to 4.4 as the Qt
// backend draws them, kept under artifacts/ for a look by eye: no two
// controls overlap and no caption is cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kpa_block.h"
#include "pressure/pressure_commands.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/cancel_trim_dlg.h"
#include "tvx/pages/loop_current_dlg.h"
#include "tvx/pages/sensor_trim_dlg.h"
#include "tvx/pages/zero_bias_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

namespace fs = std::filesystem;
using plugin::PageEntry;
using plugin::testing::PageSetup;

// Draws each calibrate page once on the Qt backend, saves the picture as a PNG and checks the
// layout. A row names the picture and describes the page; the fixture opens the harness with that
// page. The test stores calibration blocks first, then shows the page, brings it into the state to
// be pictured and takes the shot.
struct Shot {
    const char* name;
    PageEntry entry;
};

class CalibratePageScreenshot : public ui::test::OnQt<plugin::testing::PageHarness>,
                                public ::testing::WithParamInterface<Shot> {
protected:
    CalibratePageScreenshot() : OnQt(PageSetup{GetParam().entry, {"pages", "framework"}, "Kestrin_RP"}) {}
};

using calibrate_tests::Store;

TEST_P(CalibratePageScreenshot, IsDrawn) {
    // Fills the instrument before the page is shown, so its reads find values. 0x2C has bit 0x08
    // set and 0x10 clear, so the upper trim point counts as calibrated and the lower does not.
    Open([](sim::InstrumentState& s) {
        Store(s, 0, 0x2C);
        Store(s, 6, 0, 0.012f, 0.0f);
        Store(s, 7, 0, 99.987f, 100.0f);
        Store(s, 9, 0, 1.5f);
    });
    plugin::MenuPage& page = Show();
    // Null for the other pages, which skip both the loop test here and its exit at the end.
    auto* loop = dynamic_cast<CLoopCurrentDlg*>(&page);
    if (loop) {
        ASSERT_TRUE(ui::test::Click(page, CLoopCurrentDlg::kEnterTest));
        ASSERT_TRUE(ui::test::Click(page, CLoopCurrentDlg::kTestPoints[3]));
        ASSERT_TRUE(ui::test::Click(page, CLoopCurrentDlg::kSendTest));
        ASSERT_EQ(loop->TestActive(), 1);
    }
    if (auto* trim = dynamic_cast<CSensorTrimDlg*>(&page)) trim->OnReadTrimData();
    fs::create_directories(TAVRIX_ARTIFACT_DIR);
    const fs::path shot = fs::path(TAVRIX_ARTIFACT_DIR) / (std::string(GetParam().name) + ".png");
    ASSERT_TRUE(ui::test::Screenshot(page.GetWindow(), shot.string()));
    EXPECT_GT(fs::file_size(shot), 0u);
    // Drawn soundly: nothing overlapping, no caption cut.
    EXPECT_TRUE(page.GetWindow().IsShownOnScreen());
    // Compared with an empty list, so that a failure prints the offending controls.
    EXPECT_EQ(plugin::testing::OverlappingControls(page.GetWindow()), std::vector<std::string>{});
    EXPECT_EQ(ui::test::CutCaptions(page.GetWindow()), std::vector<std::string>{});
    // Ends the loop test, so that the page is not closed with a current still fixed.
    if (loop) loop->OnExitTest();
}

// The name of the row becomes the test's name and the picture's file name, so it must be unique
// and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Pages, CalibratePageScreenshot,
    ::testing::Values(
        Shot{"page_4_1_loop_test",
             {4, 1, CLoopCurrentDlg::kDialogId, "CLoopCurrentDlg", &plugin::MakePage<CLoopCurrentDlg>}},
        Shot{"page_4_2_sensor_trim",
             {4, 2, CSensorTrimDlg::kDialogId, "CSensorTrimDlg", &plugin::MakePage<CSensorTrimDlg>,
              plugin::HideRule::ByPlacing, plugin::PageOptions::Of(SensorTrimOptions{})}},
        Shot{"page_4_3_zero_bias", {4, 3, CZeroBiasDlg::kDialogId, "CZeroBiasDlg", &plugin::MakePage<CZeroBiasDlg>}},
        Shot{"page_4_4_cancel_trim",
             {4, 4, CCancelTrimDlg::kDialogId, "CCancelTrimDlg", &plugin::MakePage<CCancelTrimDlg>}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvx::pages
