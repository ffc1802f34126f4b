// PDF output of a printed page (Qt backend, offscreen): a page drawn
// through the canvas into a one-page A4 PDF at the printer's resolution,
// and a scripted preview whose print goes to a named PDF.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "ui/gtest.h"

namespace {

namespace t = ui::test;

class UiPdf : public ui::test::UiTest {
protected:
    ui::Backend UiBackend() const override { return ui::Backend::Qt; }
    void SetUp() override {
        UiTest::SetUp();
        std::filesystem::create_directories(UI_ARTIFACTS_DIR);
    }
    static std::string Artifact(const std::string& name) { return std::string(UI_ARTIFACTS_DIR) + "/" + name; }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The number of page objects of a PDF ("/Type /Page", not "/Pages").
    static int Pages(const std::string& pdf) {
        const std::regex page("/Type\\s*/Page(?![s])");
        return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
    }
};

struct Seen {
    ui::PrintInfo info;
    ui::Size size;
    int calls = 0;
};

ui::PrintDrawFn Drawer(Seen& seen) {
    return [&seen](ui::Canvas& c, const ui::PrintInfo& info) {
        seen.info = info;
        seen.size = c.GetSize();
        ++seen.calls;
        c.Rectangle(ui::Rect{100, 50, info.pageSize.cx - 100, info.pageSize.cy - 20});
        c.TextOut(200, 200, "报告 report");
    };
}

TEST_F(UiPdf, APageGoesIntoAOnePageA4PdfAtThePrintersResolution) {
    const std::string path = Artifact("ui_pdf_page.pdf");
    std::filesystem::remove(path);
    Seen seen;
    ASSERT_TRUE(ui::PrintPageToPdf(Drawer(seen), path, 300));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_FALSE(seen.info.preview);
    EXPECT_EQ(seen.info.dpi, 300);
    // A4 at 300 dpi, the whole sheet.
    EXPECT_NEAR(seen.size.cx, 2480, 2);
    EXPECT_NEAR(seen.size.cy, 3508, 2);
    const std::string pdf = Read(path);
    ASSERT_GT(pdf.size(), 100u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(Pages(pdf), 1);
    EXPECT_TRUE(std::regex_search(pdf, std::regex("/MediaBox\\s*\\[\\s*0\\s+0\\s+595(\\.\\d+)?\\s+84[12](\\.\\d+)?\\s*\\]")));
    // Nothing of the temporary file stays beside it.
    for (const auto& e : std::filesystem::directory_iterator(UI_ARTIFACTS_DIR))
        EXPECT_EQ(e.path().filename().string().find("ui_pdf_page.pdf.part"), std::string::npos);
}

TEST_F(UiPdf, AFailedPrintLeavesTheEarlierFileWhole) {
    const std::string path = Artifact("ui_pdf_kept.pdf");
    std::ofstream(path) << "earlier";
    Seen seen;
    EXPECT_FALSE(ui::PrintPageToPdf(Drawer(seen), path, 10));   // no such resolution
    EXPECT_FALSE(ui::PrintPageToPdf(Drawer(seen), Artifact("no-such-folder/x.pdf")));
    EXPECT_EQ(Read(path), "earlier");
    EXPECT_FALSE(std::filesystem::exists(Artifact("no-such-folder")));
}

TEST_F(UiPdf, AScriptedPreviewPrintsToTheNamedPdf) {
    const std::string path = Artifact("ui_pdf_preview.pdf");
    std::filesystem::remove(path);
    Seen seen;
    bool seenWhileOpen = false;
    t::ExpectPrintPreviewToPdf(path, [&] { seenWhileOpen = seen.calls == 1; });
    ui::PrintPreviewOptions o;
    o.title = "预览";
    EXPECT_TRUE(ui::ShowPrintPreview({}, Drawer(seen), o));
    EXPECT_TRUE(seenWhileOpen);
    // The preview, the printer's recording and the PDF.
    EXPECT_EQ(seen.calls, 3);
    EXPECT_EQ(seen.info.dpi, ui::kPdfDpi);
    EXPECT_EQ(Pages(Read(path)), 1);
    EXPECT_EQ(t::PrintPreviewTitles(), (std::vector<std::string>{"预览"}));
}

}  // namespace
