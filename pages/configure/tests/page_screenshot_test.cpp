// The pages of menu 2 and the P.V. transfer popup drawn by the Qt backend
// offscreen, written as PNG files into "screenshots/" of the test folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tvx/pages/damping_dlg.h"
#include "tvx/pages/range_setup_dlg.h"
#include "tvx/pages/rerange_dlg.h"
#include "tvx/pages/write_protect_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/popups/transfer_dlg.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using namespace std::chrono_literals;
using plugin::testing::PageSetup;
namespace t = ui::test;

// The fixtures hand a page description to the harness, and the tests open, show and capture in
// that order. In the page tests the parameter picks both the dialog class and the number in the
// file name. The popup test starts from the page whose zero transfer raises the popup and captures
// inside the modal handler, while the popup is still open.
std::string PngPath(const std::string& name) {
    // An existing folder is no error here, so the tests can run in any order. The path is relative
    // to the working directory.
    std::filesystem::create_directories("screenshots");
    return "screenshots/" + name + ".png";
}

template <class Page>
PageSetup SetupOf(int button, int sub, const char* className) {
    return PageSetup{{button, sub, Page::kDialogId, className, &plugin::MakePage<Page>}, {"pages", "framework"}, "Kestrin_RP"};
}

class PageScreenshot : public ui::test::OnQt<plugin::testing::PageHarness>, public ::testing::WithParamInterface<int> {
protected:
    // GetParam() is called before the parameter base is constructed; this works because it and
    // Setup are static.
    PageScreenshot() : OnQt(Setup(GetParam())) {}
    static PageSetup Setup(int sub) {
        switch (sub) {
        case 1: return SetupOf<CRangeSetupDlg>(2, 1, "CRangeSetupDlg");
        case 2: return SetupOf<CRerangeDlg>(2, 2, "CRerangeDlg");
        case 3: return SetupOf<CDampingDlg>(2, 3, "CDampingDlg");
        default: return SetupOf<CWriteProtectDlg>(2, 4, "CWriteProtectDlg");
        }
    }
};

TEST_P(PageScreenshot, DrawsThePage) {
    Open();
    Show();
    EXPECT_TRUE(t::Screenshot(Page(), PngPath("page_2_" + std::to_string(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Menu2, PageScreenshot, ::testing::Values(1, 2, 3, 4));

class TransferScreenshot : public ui::test::OnQt<plugin::testing::PageHarness> {
protected:
    TransferScreenshot() : OnQt(SetupOf<CRerangeDlg>(2, 2, "CRerangeDlg")) {}
};

TEST_F(TransferScreenshot, DrawsThePopupWithAReading) {
    Open([](sim::InstrumentState& s) { s.pv = 12.3f; });
    Show();
    bool taken = false;
    t::OnModal(popups::CTransferDlg::kTemplateId, [&](ui::Dialog& box) {
        // The capture waits for the first reading, otherwise the picture could show an empty value
        // field.
        EXPECT_TRUE(ui::WaitServing([&] { return !box.GetItemText(popups::CTransferDlg::kValueEdit).empty(); }, 10s));
        taken = t::Screenshot(box, PngPath("transfer_popup"));
        t::Click(box, popups::CTransferDlg::kDeclineButton);
    });
    dynamic_cast<CRerangeDlg&>(Page()).OnZeroTransfer();
    // Stays false when the popup never opened, as the handler then never ran.
    EXPECT_TRUE(taken);
}

}  // namespace
}  // namespace tvx::pages
