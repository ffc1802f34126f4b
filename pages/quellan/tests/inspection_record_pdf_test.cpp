// The record as a PDF through its export button (Qt backend offscreen): a
// name ending in ".pdf" gives the whole record, scrolled or not, on one A4
// page, kept under artifacts/ with its picture (pdftoppm).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "record_buttons_fixture.h"

namespace tvx::pages::quellan {
namespace {

using namespace buttons_testing;

// ---- The PDF (Qt offscreen) ----

class RecordButtonsQtHarness : public plugin::testing::PageHarness {
protected:
    RecordButtonsQtHarness() : PageHarness(ButtonsHostSetup()) {}
    ui::Backend UiBackend() const override { return ui::Backend::Qt; }
};
using RecordPdfTest = RecordButtonsFixture<RecordButtonsQtHarness>;

TEST_F(RecordPdfTest, APdfNameGivesTheWholeRecordOnOneA4Page) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils are not installed";
    ShowForm(QuellanRecordForm());
    Put(19057, "浮筒液位变送器 UTD-25");
    ASSERT_TRUE(ui::test::Click(Rec(), 19168));
    // Scrolled to the end: the page still shows the record from its top.
    ASSERT_TRUE(ui::test::Scroll(Host().Item(CRecordHostDlg::kScrollBar), ui::ScrollRequest::Bottom));
    const fs::path pdf = folder.Path() / "record.PDF";
    ASSERT_TRUE(Press(R::kExport, pdf.string()));
    ASSERT_TRUE(fs::exists(pdf));
    const fs::path text = folder.Path() / "record.txt";
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf.string() + "' '" + text.string() + "'").c_str()), 0);
    const std::string words = inspection_testing::FileBytes(text);
    for (const char* expected : {"出厂检验记录", "浮筒液位变送器 UTD-25", "2024年03月05日", "√", "产品基本性能检验", "MESSAGE"})
        EXPECT_NE(words.find(expected), std::string::npos) << expected << " in\n" << words;
    // The buttons stay off the page, and so does the operations box that
    // holds only them.
    for (const char* absent : {"保存模板", "生成检验记录单", "采集", "操作:"})
        EXPECT_EQ(words.find(absent), std::string::npos) << absent;
    ASSERT_EQ(std::system(("pdfinfo '" + pdf.string() + "' > '" + text.string() + "'").c_str()), 0);
    const std::string info = inspection_testing::FileBytes(text);
    const std::size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos);
    EXPECT_EQ(info.substr(info.find_first_not_of(' ', pages + 6), 2), "1\n") << info;
    const fs::path artifacts = TVX_ARTIFACTS_DIR;
    fs::create_directories(artifacts);
    fs::copy_file(pdf, artifacts / "quellan_record.pdf", fs::copy_options::overwrite_existing);
    if (std::system("command -v pdftoppm >/dev/null 2>&1") == 0) {
        const std::string stem = (artifacts / "quellan_record_pdf").string();
        EXPECT_EQ(std::system(("pdftoppm -png -r 60 -singlefile '" + pdf.string() + "' '" + stem + "'").c_str()), 0);
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

}  // namespace
}  // namespace tvx::pages::quellan
