// Offscreen pictures of the family's page 8.1 as the Qt backend draws it,
// in both languages, after extending three points from zero into fifteen
// rows (the widest texts: six decimals and a sign), kept under artifacts/
// for a look by eye; no caption is cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tvx/pages/morvane/morvane_linear_trim_dlg.h"
#include "tvx/pages/morvane/morvane_table.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/gtest.h"

namespace tvx::pages::morvane {
namespace {

namespace fs = std::filesystem;
using plugin::testing::PageSetup;
using P = CMorvaneLinearTrimDlg;

// Runs once per language: the parameter goes into the page setup as its last value. The base class
// is built first, then the folder member, then the constructor body runs, so the section is named
// with the private folder already in place.
class MorvaneLinearTrimScreenshot : public ui::test::OnQt<plugin::testing::PageHarness>,
                                    public ::testing::WithParamInterface<int> {
protected:
    MorvaneLinearTrimScreenshot()
        : OnQt(PageSetup{{8, 1, P::kDialogId, "CMorvaneLinearTrimDlg", &plugin::MakePage<P>,
                                 plugin::HideRule::WhenVisible, plugin::PageOptions::Of(LinearTrimForm())},
                                {std::string(kResourceModule), "lumvar", "pages", "framework"},
                                "Morvane",
                                "morvane",
                                GetParam()}) {
        NameSection("IDD_DIALOG8_1_001");
    }
    plugin::testing::PrivateProgramFolder folder;
};

TEST_P(MorvaneLinearTrimScreenshot, AnExtendedTableOfFifteenRowsIsDrawn) {
    Open();
    Show();
    // A page of another class makes this reference cast throw, which fails the test before any
    // field is touched.
    P& page = dynamic_cast<P&>(Page());
    ASSERT_TRUE(ui::test::Select(page.GetCombo(P::kCount), 0));
    // The expected first row comes from mirroring the last point about the zero point: standard 80
    // becomes -80, and collected 8.5 becomes 2 * 0.5 - 8.5 = -7.5.
    const char* collected[] = {"0.5", "4.5", "8.5"};
    const char* standard[] = {"0", "40", "80"};
    for (int i = 0; i < 3; ++i) {
        page.SetItemText(P::kCollected[static_cast<std::size_t>(i)], collected[i]);
        page.SetItemText(P::kStandard[static_cast<std::size_t>(i)], standard[i]);
    }
    // The answer has to be registered before the call below, because the extension asks its
    // question while it runs.
    ui::test::ExpectMessageBox(ui::kIdYes, P::kPosNegQuestion);
    page.OnExtendPosNeg();
    EXPECT_EQ(Shown(P::kStandard[0]), "-80.000000");
    EXPECT_EQ(Shown(P::kCollected[0]), "-7.500000");
    EXPECT_TRUE(ui::test::CutCaptions(page.GetWindow()).empty())
        << testing::PrintToString(ui::test::CutCaptions(page.GetWindow()));
    fs::create_directories(TAVRIX_ARTIFACT_DIR);
    // Parameter 0 gives morvane_8_1_linear_trim.png and parameter 1 adds "_en", so the second
    // language does not overwrite the first picture.
    const fs::path shot = fs::path(TAVRIX_ARTIFACT_DIR) /
                          (std::string("morvane_8_1_linear_trim") + (GetParam() == 0 ? "" : "_en") + ".png");
    ASSERT_TRUE(ui::test::Screenshot(page.GetWindow(), shot.string()));
    EXPECT_GT(fs::file_size(shot), 0u);
}

// The generator names the two runs Chinese and English in the test report instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Languages, MorvaneLinearTrimScreenshot, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? std::string("Chinese") : std::string("English"); });

}  // namespace
}  // namespace tvx::pages::morvane
