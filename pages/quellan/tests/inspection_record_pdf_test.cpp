// The record as a PDF through its export button (Qt backend offscreen): a
// name ending in ".pdf" gives the whole record, scrolled or not, on one A4
// page, kept under artifacts/ with its picture (pdftoppm). At its longest
// values, both the program's PDF and the word processor's rendering of the
// exported document stay on one page, for both forms. (The two plug-ins have
// no GetLanguage: they load their Chinese language file whatever the
// program's language, so the record is the same in both.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "inspection_longest.h"
#include "record_buttons_fixture.h"
#include "ui/gtest.h"

namespace tvx::pages::quellan {
namespace {

using namespace buttons_testing;

// ---- The PDF (Qt offscreen) ----

class RecordButtonsQtHarness : public ui::test::OnQt<plugin::testing::PageHarness> {
protected:
    RecordButtonsQtHarness() : OnQt(ButtonsHostSetup()) {}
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

// ---- At its longest values ----

struct LongestCase {
    const char* name;
    bool rostiv;
};

plugin::testing::PageSetup LongestSetup(const LongestCase& c) {
    static const plugin::PluginProfile quellan = Profile("Quellan");
    static const plugin::PluginProfile rostiv = Profile("Rostiv");
    const plugin::PluginProfile& profile = c.rostiv ? rostiv : quellan;
    plugin::testing::PageSetup s{{5, 1, CRecordHostDlg::kDialogId, "CRecordHostDlg", &plugin::MakePage<CRecordHostDlg>},
                                 profile.resourceModules, std::string(profile.modelWord), c.rostiv ? "rostiv" : "quellan"};
    s.decoder = profile.decoder;
    s.units = profile.units;
    return s;
}

class RecordLongestQtHarness : public ui::test::OnQt<plugin::testing::PageHarness>,
                               public ::testing::WithParamInterface<LongestCase> {
protected:
    RecordLongestQtHarness() : OnQt(LongestSetup(GetParam())) {}
};
using RecordLongestTest = RecordButtonsFixture<RecordLongestQtHarness>;

TEST_P(RecordLongestTest, TheLongestRecordIsOnePageInTheProgramsPdfAndInTheWordProcessor) {
    INSPECTION_OFFICE_OR_END(soffice);
    SetEntryOptions(GetParam().rostiv ? RostivRecordForm() : QuellanRecordForm());
    Open([](sim::InstrumentState& s) { s.message = inspection_testing::kLongestMessage; });
    Show();
    Rec().GetDatePicker(R::kDatePicker).SetDate({2024, 3, 5});
    // The instrument's message, as the page read it.
    EXPECT_EQ(Cell(19077), inspection_testing::kLongestMessage);
    EXPECT_EQ(Cell(19225), inspection_testing::kLongestMessage);
    for (const auto& [id, text] : inspection_testing::LongestRecordTexts()) {
        if (id != 19077 && id != 19225) Put(id, text);
    }
    for (const int id : R::TextFields()) EXPECT_FALSE(Cell(id).empty()) << id << " has no longest value";

    const fs::path pdf = folder.Path() / "longest.pdf";
    ASSERT_TRUE(Press(R::kExport, pdf.string()));
    EXPECT_EQ(inspection_testing::PdfPageCount(pdf), 1) << "the program's PDF";
    ASSERT_TRUE(Press(R::kExport, (folder.Path() / "longest.docx").string()));
    fs::remove(pdf);
    ASSERT_EQ(inspection_testing::OfficeToPdf(soffice, folder.Path(), "longest.docx"), "");
    EXPECT_EQ(inspection_testing::PdfPageCount(pdf), 1) << "the word processor's rendering";
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Forms, RecordLongestTest,
                         ::testing::Values(LongestCase{"Quellan", false}, LongestCase{"Rostiv", true}),
                         [](const ::testing::TestParamInfo<LongestCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvx::pages::quellan
