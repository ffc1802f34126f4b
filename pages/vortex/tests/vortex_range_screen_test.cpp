// Page 2.1 of Ilvarin.so drawn by the Qt backend offscreen in flow modes 0
// and 3 (the units at standard conditions), both languages, no caption cut.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "vortex_plugin_fixture.h"

namespace vortex_range_screen_test {
namespace {

using level::testing::LevelPlugin;

// Opens the range page in two flow modes and two languages, checks the first unit offered and
// looks for captions that do not fit, then saves a picture of each combination. The mode is set
// before loading, and the plug-in is unloaded after each pass so that the next starts afresh.
class IlvarinRangeScreenTest : public vortex::testing::VortexScreenFixture {
protected:
    IlvarinRangeScreenTest() : VortexScreenFixture(LevelPlugin{"Ilvarin", "ilvarin"}) {}
};

TEST_F(IlvarinRangeScreenTest, TheRangePageInFlowModesZeroAndThree) {
    for (std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{3}}) {
        for (int language : {0, 1}) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(language));
            SetFlowMode(mode);
            LoadAndStart(language);
            library->setBtnDown(2, 1);
            const ui::Window page = Page(19006);
            ASSERT_TRUE(page);
            EXPECT_TRUE(page.IsShownOnScreen());
            // The same list names its units by the mode: in mode 3 the first item is Nm3/d,
            // otherwise m3/d.
            EXPECT_EQ(ui::ComboBox(page.Child(19019)).GetItemText(0), mode == 3 ? "Nm3/d" : "m3/d");
            EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
            // Mode 3 in language 1 gives ilvarin_page_2_1_mode_3_en.png, so the four pictures do
            // not overwrite each other.
            const std::string file = "ilvarin_page_2_1_mode_" + std::to_string(mode) + (language == 0 ? ".png" : "_en.png");
            EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
            ASSERT_TRUE(EndAndUnload());
        }
    }
}

}  // namespace
}  // namespace vortex_range_screen_test
