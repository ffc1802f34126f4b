// Tolvane.so's menu 8 drawn by the Qt backend offscreen in both languages:
// page 8.1 with a table of six points read back, page 8.2 on Tolvane's
// template (2 or 3 temperatures, rows 4 and 5 hidden) after a read-back of
// three temperatures. No caption cut, no two controls overlapping.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ostrel_fixture.h"
#include "screen_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"

namespace tolvane::testing {
namespace {

using tvx::plugin::testing::StoreBlock;

class TolvaneScreenTest : public ostrel::testing::OstrelFixture<ostrel::testing::QtUiTest> {
protected:
    TolvaneScreenTest() : ostrel::testing::OstrelFixture<ostrel::testing::QtUiTest>("Tolvane.so", "tolvane") {}
    void SetUp() override {
        OstrelFixture::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
        host.State().pvUnit = 12;
    }
    void TearDown() override {
        OstrelFixture::TearDown();
        folder.reset();
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(TolvaneScreenTest, TheLinearisationAndTheCompensationAreDrawnInBothLanguages) {
    tvx::plugin::testing::StoreLinearTable(host.State(), 6);
    StoreBlock(host.State(), 1, 3, 3);
    for (std::uint8_t i = 0; i < 3; ++i) StoreBlock(host.State(), 11, i, 0, 1000.0f * (i + 1));
    for (int language : {0, 1}) {
        const std::string suffix = language == 0 ? ".png" : "_en.png";
        LoadAndStart(language);
        library->setBtnDown(8, 1);
        ASSERT_TRUE(ui::test::Click(Page(19049).Child(19000)));
        EXPECT_EQ(Shown(19049, 19085), "6");
        ostrel::testing::ExpectDrawn(Page(19049), TVX_ARTIFACTS_DIR, "tolvane_page_8_1" + suffix);
        EXPECT_EQ(tvx::plugin::testing::OverlappingControls(Page(19049)), std::vector<std::string>{});

        library->setBtnDown(8, 2);
        ASSERT_TRUE(ui::test::Click(Page(19050).Child(19053)));
        EXPECT_EQ(Shown(19050, 19052), "3000.000");
        ostrel::testing::ExpectDrawn(Page(19050), TVX_ARTIFACTS_DIR, "tolvane_page_8_2" + suffix);
        EXPECT_EQ(tvx::plugin::testing::OverlappingControls(Page(19050)), std::vector<std::string>{});
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace tolvane::testing
