// Offscreen pictures of pages 7.1 (after a read-back), 6.1, 6.2 and 8.3 as
// the Qt backend draws them, kept under artifacts/ for a look by eye.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pressure/pressure_commands.h"
#include "tvx/pages/explain_options.h"
#include "tvx/pages/materials_dlg.h"
#include "tvx/pages/self_test_dlg.h"
#include "tvx/pages/user_explain_dlg.h"
#include "tvx/pages/user_trim_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/gtest.h"

namespace tvx::pages {
namespace {

namespace fs = std::filesystem;
using plugin::PageEntry;
using plugin::testing::PageSetup;

struct Shot {
    const char* name;
    PageEntry entry;
};

class PageScreenshot : public ui::test::OnQt<plugin::testing::PageHarness>, public ::testing::WithParamInterface<Shot> {
protected:
    PageScreenshot() : OnQt(PageSetup{GetParam().entry, {"pages", "framework"}, "Kestrin_RP"}) {}
};

TEST_P(PageScreenshot, IsDrawn) {
    // Prepares the simulated instrument before the page is shown, so the first reads already find
    // this state.
    Open([](sim::InstrumentState& s) {
        sim::pressure::SetMaterials(s, {17, 0, 10, 1, 2, 2, 2, 2, 1, 1, 2});
        s.additionalStatus = {1, 0, 0, 1, 0, 0};
        sim::pressure::CalBlock b;
        b.blockNumber = 0;
        // Sets the bit the page tests in block 0; without it the read-back would take the
        // uncalibrated path and leave the rows closed.
        b.param1 = 0x04;
        sim::pressure::StoreCalBlock(s, b);
        b.blockNumber = 3;
        // In block 3 param1 is the number of points, matching the three stored below.
        b.param1 = 3;
        sim::pressure::StoreCalBlock(s, b);
        for (std::uint8_t i = 0; i < 3; ++i) {
            b.blockNumber = 5;
            b.param1 = i;
            // The readings lie slightly off the standards: the last point pairs 100.0123 with 100.
            b.pairs[0] = {12, 0.0123f + 50.0f * i};
            b.pairs[1] = {12, 50.0f * i};
            sim::pressure::StoreCalBlock(s, b);
        }
    });
    Show();
    // Show leaves the table empty, so the read-back has to follow it. For the other pages the cast
    // gives null and this step is skipped.
    if (auto* trim = dynamic_cast<CUserTrimDlg*>(&Page())) trim->OnReadCalData();
    fs::create_directories(TAVRIX_ARTIFACT_DIR);
    const fs::path shot = fs::path(TAVRIX_ARTIFACT_DIR) / (std::string(GetParam().name) + ".png");
    ASSERT_TRUE(ui::test::Screenshot(Page().GetWindow(), shot.string()));
    // Checks only that a file with content was written; what the picture shows is left to the eye.
    EXPECT_GT(fs::file_size(shot), 0u);
}

// Each name serves as test name and file name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageScreenshot,
    ::testing::Values(
        Shot{"page_7_1_user_trim", {7, 1, CUserTrimDlg::kDialogId, "CUserTrimDlg", &plugin::MakePage<CUserTrimDlg>}},
        Shot{"page_6_1_materials", {6, 1, CMaterialsDlg::kDialogId, "CMaterialsDlg", &plugin::MakePage<CMaterialsDlg>}},
        Shot{"page_6_2_self_test", {6, 2, CSelfTestDlg::kDialogId, "CSelfTestDlg", &plugin::MakePage<CSelfTestDlg>}},
        Shot{"page_8_3_explain",
             {8, 3, 19052, "CExplainDlg", &plugin::MakePage<CExplainDlg>, plugin::HideRule::WhenVisible,
              plugin::PageOptions::Of(ExplainOptions{"LINEEXPLAIN", 19})}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvx::pages
