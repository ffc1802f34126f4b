// Offscreen pictures of page 8.1 as the Qt backend draws it, in both
// languages, after a read-back of an active table of 15 points, kept under
// artifacts/ for a look by eye; no caption is cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pressure/pressure_commands.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/gtest.h"

namespace tvx::pages {
namespace {

namespace fs = std::filesystem;
using plugin::testing::PageSetup;

// The int parameter is the language, handed on as the last member of the page setup: 0 for
// Chinese, 1 for English.
class LinearTrimScreenshot : public ui::test::OnQt<plugin::testing::PageHarness>,
                             public ::testing::WithParamInterface<int> {
protected:
    LinearTrimScreenshot()
        : OnQt(PageSetup{{8, 1, CLinearTrimDlg::kDialogId, "CLinearTrimDlg", &plugin::MakePage<CLinearTrimDlg>},
                                {"pages", "framework"},
                                "Kestrin_RP",
                                "kestrin",
                                GetParam()}) {
        NameSection("IDD_DIALOG8_1_001");
    }
    plugin::testing::PrivateProgramFolder folder;
};

TEST_P(LinearTrimScreenshot, AReadBackOfFifteenPointsIsDrawn) {
    Open([](sim::InstrumentState& s) {
        // One block object serves every store, so a field not set again keeps its value from the
        // store before.
        sim::pressure::CalBlock b;
        b.blockNumber = 0;
        b.param1 = 0x01;
        sim::pressure::StoreCalBlock(s, b);
        b.blockNumber = 2;
        // The point count, which must match the loop below and the text expected in kPointCount.
        b.param1 = 15;
        sim::pressure::StoreCalBlock(s, b);
        // One block 4 per point, with param1 as its zero-based index. The first pair climbs from
        // 12000 to 222000 and the second from -100 to 250, while the third stays at 136.
        for (std::uint8_t i = 0; i < 15; ++i) {
            b.blockNumber = 4;
            b.param1 = i;
            b.pairs[0] = {12, 12000.0f + 15000.0f * i};
            b.pairs[1] = {12, -100.0f + 25.0f * i};
            b.pairs[2] = {12, 136.0f};
            sim::pressure::StoreCalBlock(s, b);
        }
    });
    Show();
    dynamic_cast<CLinearTrimDlg&>(Page()).ReadLinearization();
    EXPECT_EQ(Shown(CLinearTrimDlg::kPointCount), "15");
    // The last point, index 14: 12000 + 15000 * 14 = 222000, so a read-back that stops early fails
    // here.
    EXPECT_EQ(Shown(CLinearTrimDlg::kCollected[14]), "222000.000");
    EXPECT_TRUE(ui::test::CutCaptions(Page().GetWindow()).empty())
        << testing::PrintToString(ui::test::CutCaptions(Page().GetWindow()));
    // The checks above are non-fatal, so the picture is still written when a text or caption is
    // wrong.
    fs::create_directories(TAVRIX_ARTIFACT_DIR);
    // The suffix keeps the two languages from overwriting each other's picture.
    const fs::path shot =
        fs::path(TAVRIX_ARTIFACT_DIR) / (std::string("page_8_1_linear_trim") + (GetParam() == 0 ? "" : "_en") + ".png");
    // Fatal, because file_size throws if the file does not exist.
    ASSERT_TRUE(ui::test::Screenshot(Page().GetWindow(), shot.string()));
    EXPECT_GT(fs::file_size(shot), 0u);
}

INSTANTIATE_TEST_SUITE_P(Languages, LinearTrimScreenshot, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? std::string("Chinese") : std::string("English"); });

}  // namespace
}  // namespace tvx::pages
