// Pages 1.1 (on Kalvent's own template) and 1.4 drawn by the Qt backend
// offscreen in both languages, with an instrument of every field filled: no
// caption cut, no two controls overlapping, the page grey at the corner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kalvent_fixture.h"
#include "screen_fixture.h"
#include "tvx/plugin/testing/screen_checks.h"

namespace kalvent::testing {
namespace {

using KalventScreenTest = KalventFixture<ostrel::testing::QtUiTest>;

TEST_F(KalventScreenTest, PagesOneOneAndOneFourAreDrawnInBothLanguages) {
    SetVibration(1, 1, {2.0f, 7.5f, 12.25f});
    host.State().sensorSerial = 0x010203;
    struct Case {
        int button, sub, dialog;
        const char* file;
    };
    const Case cases[] = {{1, 1, kInfoPage, "kalvent_page_1_1"}, {1, 4, kListPage, "kalvent_page_1_4"}};
    for (int language : {0, 1}) {
        LoadAndStart(language);
        for (const Case& c : cases) {
            const std::string file = std::string(c.file) + (language == 0 ? "" : "_en") + ".png";
            SCOPED_TRACE(file);
            library->setBtnDown(c.button, c.sub);
            ostrel::testing::ExpectDrawn(Page(c.dialog), TVX_ARTIFACTS_DIR, file);
            EXPECT_EQ(tvx::plugin::testing::OverlappingControls(Page(c.dialog)), std::vector<std::string>{});
        }
        EXPECT_EQ(Shown(kInfoPage, 19050), "V-S：速度积分位移");
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace kalvent::testing
