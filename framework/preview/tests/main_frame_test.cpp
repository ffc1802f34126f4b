// The print-preview frame: its title, the owner hidden while the preview
// stands and shown again however it closes, the drawer called for the
// preview and for the printer with that device's page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tvx/preview/main_frame.h"
#include "ui/gtest.h"

namespace tvx::preview {
namespace {

namespace t = ui::test;

// Draw appends to both vectors in the same call, so index i pairs the print information with the
// canvas size of one drawing.
struct Drawn {
    std::vector<ui::PrintInfo> calls;
    std::vector<ui::Size> sizes;
};

void Draw(ui::Canvas& canvas, const ui::PrintInfo& info, void* data) {
    // The cast relies on the test passing the address of a Drawn as the user data of Open.
    auto* d = static_cast<Drawn*>(data);
    d->calls.push_back(info);
    d->sizes.push_back(canvas.GetSize());
    canvas.TextOut(0, 0, "page");
}

class PreviewFrameTest : public t::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The number 900 in the template is the id the dialog below is created with, so the two
        // must change together.
        ASSERT_EQ(ui::RegisterTemplates("preview_test", "dialog 900 200 100\n style popup\nend\n"), "");
        host = std::make_unique<ui::Dialog>(900, ui::ResourceSet{"preview_test"});
        ASSERT_TRUE(host->Create());
        // The host has to be visible here, because the frame hides, and later shows again, only an
        // owner it found visible.
        host->Show(true);
    }
    void TearDown() override {
        host.reset();
        UiTest::TearDown();
    }
    std::unique_ptr<ui::Dialog> host;
};

TEST_F(PreviewFrameTest, TitleIsTheOwnersTextWithPreviewOrPrintPreviewWithoutText) {
    host->SetText("Tavrix");
    EXPECT_EQ(CMainFrame::TitleFor(*host), "Tavrix (预览)");
    host->SetText("");
    EXPECT_EQ(CMainFrame::TitleFor(*host), "打印预览");
    // An empty window takes the same path as one without text: TitleFor tests the handle before
    // asking for its text.
    EXPECT_EQ(CMainFrame::TitleFor(ui::Window{}), "打印预览");

    host->SetText("主窗口");
    Drawn d;
    // The answer is set up before Open, since Open returns only when the preview has ended.
    t::ExpectPrintPreview(t::PreviewAnswer::CloseButton);
    CMainFrame::Open(&Draw, *host, &d);
    EXPECT_EQ(t::PrintPreviewTitles(), (std::vector<std::string>{"主窗口 (预览)"}));
}

TEST_F(PreviewFrameTest, OwnerHiddenWhileOpenAndShownAgainHoweverThePreviewEnds) {
    const struct {
        t::PreviewAnswer answer;
        bool printed;
        // Expected calls of the drawer: one for the preview, and a second for the printer only
        // when the print goes through.
        std::size_t draws;
    } cases[] = {
        {t::PreviewAnswer::CloseButton, false, 1},
        {t::PreviewAnswer::CloseBox, false, 1},
        {t::PreviewAnswer::Print, true, 2},
        {t::PreviewAnswer::PrintDialogCancelled, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        Drawn d;
        bool hiddenWhileOpen = false;
        // The visibility is sampled by a callback during the preview, because the owner is already
        // shown again once Open returns.
        t::ExpectPrintPreview(c.answer, [&] { hiddenWhileOpen = !host->IsVisible(); });
        EXPECT_EQ(CMainFrame::Open(&Draw, *host, &d), c.printed);
        EXPECT_TRUE(hiddenWhileOpen);
        EXPECT_TRUE(host->IsVisible());
        // A fatal check, since calls[0] and, for two draws, calls[1] are read below.
        ASSERT_EQ(d.calls.size(), c.draws);
        // The preview and the printer: each time the printer's page.
        EXPECT_TRUE(d.calls[0].preview);
        for (std::size_t i = 0; i < d.calls.size(); ++i) {
            EXPECT_EQ(d.sizes[i].cx, d.calls[i].pageSize.cx);
            EXPECT_EQ(d.sizes[i].cy, d.calls[i].pageSize.cy);
            EXPECT_EQ(d.calls[i].dpi, ui::kPdfDpi);
        }
        if (c.draws == 2) {
            EXPECT_FALSE(d.calls[1].preview);
        }
    }
}

TEST_F(PreviewFrameTest, AHiddenOwnerStaysHiddenAndAFrameWithoutDrawerShowsNothing) {
    host->Show(false);
    Drawn d;
    t::ExpectPrintPreview(t::PreviewAnswer::CloseButton);
    CMainFrame::Open(&Draw, *host, &d);
    EXPECT_FALSE(host->IsVisible());
    host->Show(true);
    // No preview answer is set up for this call: without a drawer ShowAndUpdate returns false
    // before it hides the owner or opens anything.
    EXPECT_FALSE(CMainFrame::Open(nullptr, *host, &d));
    EXPECT_TRUE(host->IsVisible());
}

TEST_F(PreviewFrameTest, PdfOutputNeedsTheQtBackend) {
    std::vector<std::string> failures;
    t::SetFailureHandler([&](const std::string& what) { failures.push_back(what); });
    Drawn d;
    t::ExpectPrintPreviewToPdf("/tmp/never-written.pdf");
    EXPECT_FALSE(CMainFrame::Open(&Draw, *host, &d));
    ASSERT_EQ(failures.size(), 1u);
    // Looks only for the file's path in the message, so the rest of its wording may change.
    EXPECT_NE(failures[0].find("/tmp/never-written.pdf"), std::string::npos);
    EXPECT_TRUE(host->IsVisible());
}

}  // namespace
}  // namespace tvx::preview
