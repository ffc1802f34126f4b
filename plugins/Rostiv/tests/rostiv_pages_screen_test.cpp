// Rostiv's pages 2.1, 3.1 and 8.1 drawn by the Qt backend offscreen, kept
// under artifacts/: the range page with its six length units and one
// display pair, the monitor with the lists captioning its four rows, the
// float page with its units, dates and installation boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_fixture.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace level::testing {
namespace {

using RostivPagesQtUiTest = ui::test::UiQtTest;

class RostivPagesScreenTest : public LevelFixture<RostivPagesQtUiTest> {
protected:
    RostivPagesScreenTest() : LevelFixture<RostivPagesQtUiTest>({"Rostiv", "rostiv"}) {
        host.State().pvUnit = 47;
        host.State().rangeUnit = 47;
    }
};

TEST_F(RostivPagesScreenTest, TheRangePageAndTheMonitorAreDrawn) {
    LoadAndStart();
    struct Shot {
        int button, sub, dialog;
        const char* file;
    };
    for (const Shot& s : {Shot{2, 1, 19006, "rostiv_range_setup.png"}, Shot{3, 1, 19011, "rostiv_pv_monitor.png"},
                          Shot{8, 1, 19049, "rostiv_float_param.png"}}) {
        SCOPED_TRACE(s.file);
        library->setBtnDown(s.button, s.sub);
        const ui::Window page = Page(s.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        // The monitor's two graphs meet over a few pixels, as the layer draws them.
        if (s.dialog != 19011) { EXPECT_EQ(tvx::plugin::testing::OverlappingControls(page), std::vector<std::string>{}); }
        ui::ServePosted();
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, s.file), 1000u);
    }
}

}  // namespace
}  // namespace level::testing
