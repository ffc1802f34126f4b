// Morvane_RP.so's own pages drawn by the Qt backend offscreen, in both
// languages, without a caption cut short: the zero trim of 4.3 and the
// special functions of 9.2 with the one data button.
#include <gtest/gtest.h>

#include <string>

#include "morvane_rp_fixture.h"
#include "screen_fixture.h"

namespace morvane_rp::testing {
namespace {

class MorvaneRpScreenTest : public MorvaneRpFixture<ostrel::testing::QtUiTest> {};

TEST_F(MorvaneRpScreenTest, TheZeroTrimAndTheSpecialFunctionsPagesAreDrawn) {
    struct Case {
        int language, button, sub, dialog;
        const char* file;
        int control;   // a text the page shows
        const char* shown;
    };
    const Case cases[] = {
        {0, 4, 3, 19018, "morvane_rp_page_4_3.png", 19000, "主变量调零"},
        {1, 4, 3, 19018, "morvane_rp_page_4_3_en.png", 19000, "Zero PV"},
        {0, 9, 2, 19054, "morvane_rp_page_9_2.png", 19001, "数据保存"},
        {1, 9, 2, 19054, "morvane_rp_page_9_2_en.png", 19001, "Save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadAndStart(c.language);
        library->setBtnDown(c.button, c.sub);
        ostrel::testing::ExpectDrawn(Page(c.dialog), TVX_ARTIFACTS_DIR, c.file);
        EXPECT_EQ(Shown(c.dialog, c.control), c.shown);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace morvane_rp::testing
