// The record on one A4 page, drawn by the Qt backend offscreen from a small
// record form of the test's own: the PDF's text (pdftotext) holds the
// labels, the fields' texts, the mark of the checked box and the date, and
// none of the buttons or the stroke chooser; the page stays under
// artifacts/ as a PDF and a PNG (pdftoppm).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "inspection_test_folder.h"
#include "tvx/pages/inspection/inspection_format.h"
#include "tvx/pages/inspection/inspection_pdf.h"
#include "ui/dialog.h"
#include "ui/gtest.h"

namespace fs = std::filesystem;
using namespace tvx::pages::inspection;

namespace {

constexpr int kPdfRecordTemplate = 19096;
constexpr const char* kPdfRecordForm = R"form(
dialog 19096 402 200
  font "宋体" 9
  style child
  static 19155 100 5 200 20 "出厂检验记录" center
  static 19156 10 30 50 12 "产品名称:"
  edit 19057 60 30 120 12 autohscroll
  static 19194 10 50 50 12 "铭牌"
  checkbox 19168 60 50 12 12 ""
  static 19204 75 50 30 12 "合格"
  checkbox 19169 110 50 12 12 ""
  static 19205 125 50 30 12 "不合格"
  static 19253 10 70 50 12 "检验日期"
  custom 19218 60 70 80 12 class=datepicker
  combo 19018 200 50 60 80 droplist items="下行(1)|上行(1)"
  groupbox 19261 200 100 150 40 "操作:"
  button 19083 210 115 60 14 "保存模板"
  button 19039 280 115 60 14 "生成检验记录单"
end
)form";

using InspectionPdfTest = ui::test::UiQtTest;

}  // namespace

TEST_F(InspectionPdfTest, TheRecordOnOneA4Page) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_EQ(ui::RegisterTemplates("inspection_pdf_test", kPdfRecordForm), "");
    ui::Dialog record(kPdfRecordTemplate, ui::ResourceSet{"inspection_pdf_test"});
    ASSERT_TRUE(record.Create());
    record.GetEdit(19057).SetText("浮筒液位变送器 UTG-25");
    record.GetButton(19168).SetCheck(1);

    inspection_testing::TestFolder folder;
    const fs::path pdf = folder.Path() / "record.pdf";
    RecordPrintOptions options;
    options.fieldTexts[19218] = InspectionDateText(2024, 3, 5);
    ASSERT_TRUE(PrintRecordToPdf(record, options, pdf.string()));
    const fs::path text = folder.Path() / "record.txt";
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf.string() + "' '" + text.string() + "'").c_str()), 0);
    const std::string words = inspection_testing::FileBytes(text);
    for (const char* expected : {"出厂检验记录", "产品名称:", "浮筒液位变送器 UTG-25", "√", "合格", "2024年03月05日"}) {
        EXPECT_NE(words.find(expected), std::string::npos) << expected << " in\n" << words;
    }
    // The buttons stay off the page, and so does the box that holds only them.
    for (const char* absent : {"保存模板", "生成检验记录单", "下行(1)", "操作:"}) {
        EXPECT_EQ(words.find(absent), std::string::npos) << absent << " in\n" << words;
    }
    ASSERT_EQ(std::system(("pdfinfo '" + pdf.string() + "' > '" + text.string() + "'").c_str()), 0);
    const std::string info = inspection_testing::FileBytes(text);
    const std::size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(info.substr(info.find_first_not_of(' ', pages + 6), 2), "1\n") << info;
    EXPECT_NE(info.find("pts (A4)"), std::string::npos) << info;

    const fs::path artifacts = INSPECTION_ARTIFACT_DIR;
    fs::create_directories(artifacts);
    fs::copy_file(pdf, artifacts / "inspection_record.pdf", fs::copy_options::overwrite_existing);
    if (std::system("command -v pdftoppm >/dev/null 2>&1") == 0) {
        const std::string stem = (artifacts / "inspection_record").string();
        EXPECT_EQ(std::system(("pdftoppm -png -r 60 -singlefile '" + pdf.string() + "' '" + stem + "'").c_str()), 0);
    }
    record.DestroyWindow();
}
