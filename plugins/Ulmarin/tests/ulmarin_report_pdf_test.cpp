// The target-flow room's linearity test (5.1) on Ulmarin.so loaded with
// dlopen against its simulated instrument, drawn by the Qt backend
// offscreen: with Data.tva holding only another plug-in's section every
// header field reads "0.000", a five-row test with one error is acquired and
// its report printed from the preview into a PDF that stays under
// artifacts/, read as text and rasterised with pdftoppm.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "level_fixture.h"
#include "plugin_tests/report_pages.h"
#include "pressure/pressure_commands.h"
#include "profile.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace ulmarin::testing {
namespace ulmarin_report_pdf_test {
namespace {

namespace fs = std::filesystem;
namespace t = ui::test;
using plugin_tests::FindOps;
using plugin_tests::RedInk;

// The linearity test's dialog and its print button.
constexpr int kTestPage = 19039, kPrintButton = 19054;
// The i-th entries of the three arrays belong to one row of the test. The ids do not run on: the
// fifth button has the number 19039, which is also the page's, so it must be looked up among the
// page's children.
constexpr std::array<int, 5> kAcquireButtons{19000, 19001, 19002, 19003, 19039};
constexpr std::array<int, 5> kPercentEdits{19012, 19013, 19014, 19015, 19016};
constexpr std::array<int, 5> kErrorEdits{19091, 19092, 19093, 19094, 19095};
constexpr std::uint8_t kKgPerHour = 75;

using QtBackendTest = ui::test::UiQtTest;

class UlmarinReportPdfTest : public level::testing::LevelFixture<QtBackendTest> {
protected:
    // The settings are held by pointer, so that TearDown can choose when they are released instead
    // of leaving it to the destructor.
    UlmarinReportPdfTest()
        : level::testing::LevelFixture<QtBackendTest>({"Ulmarin", "ulmarin"}),
          settings(std::make_unique<plugin_tests::ReportSettings>(ulmarin::kPrintSection)) {}
    // The base teardown runs first, while the settings still exist. They are released only after
    // it.
    void TearDown() override {
        level::testing::LevelFixture<QtBackendTest>::TearDown();
        settings.reset();
    }
    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

TEST_F(UlmarinReportPdfTest, WithOnlyTheNalbetSectionTheHeaderReadsZeroAndAnErrorFailsInThePdf) {
    // Written before the plug-in is loaded, so the page cannot have seen another Data.tva.
    settings->Write("[NalbetPRINT]\r\nTitle=液位报告\r\nPrecision=0.5\r\nManufacture=仪表厂\r\n");
    host.State().lowerRange = 0.0f;
    host.State().upperRange = 800.0f;
    host.State().pvUnit = host.State().rangeUnit = kKgPerHour;
    // Errors 0, 0.1, 0, 0, 0 (% of span).
    tvx::sim::pressure::ScriptLoopReadings(
        host.State(), {{0.0f, 4.0f}, {200.0f, 8.016f}, {400.0f, 12.0f}, {600.0f, 16.0f}, {800.0f, 20.0f}});
    // The pictures and the PDF are written here, and the folder may not exist on a first run.
    fs::create_directories(TVX_ARTIFACTS_DIR);
    const std::string artifacts = TVX_ARTIFACTS_DIR;

    LoadAndStart();
    host.ClearRecords();
    library->setBtnDown(5, 1);
    const ui::Window page = t::FindDialog(kTestPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(page.Child(19050).GetText(), "实际流量");
    EXPECT_EQ(page.Child(19059).GetText(), "测量流量");
    EXPECT_EQ(page.Child(19026).GetText(), "kg/h");
    const std::array<const char*, 5> percents{"0", "25", "50", "75", "100"};
    // Each click takes the next scripted reading, so the rows have to be acquired from 0 to 100 %.
    // The percent is typed first because the theoretical current is derived from it.
    for (std::size_t i = 0; i < percents.size(); ++i) {
        page.Child(kPercentEdits[i]).SetText(percents[i]);
        ASSERT_TRUE(t::Click(page.Child(kAcquireButtons[i])));
    }
    // At 25 % the ideal current is 8 mA. The scripted 8.016 mA is 0.016 too high, which is 0.1 %
    // of the 16 mA span.
    EXPECT_EQ(page.Child(kErrorEdits[1]).GetText(), "0.100");
    EXPECT_TRUE(t::Screenshot(*hostWindow, artifacts + "/ulmarin_linearity_test_page.png"));

    const std::string pdf = artifacts + "/ulmarin_calibration_report.pdf";
    // Removes the result of an earlier run, so the existence check below proves that this run has
    // printed.
    fs::remove(pdf);
    // Set up ahead of the click, which opens the preview.
    t::ExpectPrintPreviewToPdf(pdf);
    ASSERT_TRUE(t::Click(page.Child(kPrintButton)));
    const auto pages = t::PrintPagesDrawn();
    // Has to stop the test on a wrong count, since the lines below index the first page.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(FindOps(pages[0], "text", "不合格").size(), 1u) << "precision 0.000: any error fails";
    EXPECT_EQ(FindOps(pages[0], "text", "0.000：0.000").size(), 2u) << "lines 1 and 2 from the missing keys";
    EXPECT_EQ(FindOps(pages[0], "text", "实际流量").size(), 1u);
    EXPECT_EQ(FindOps(pages[0], "text", "测量流量").size(), 1u);

    ASSERT_TRUE(fs::exists(pdf));
    const std::optional<std::string> text = plugin_tests::PdfText(pdf, artifacts + "/ulmarin_calibration_report.txt");
    // Reading the text and rasterising need two separate tools, and either may be absent. The
    // checks on the drawn operations have already run by then, so a skip loses only those on the
    // PDF itself.
    if (!text || std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils is not installed: the PDF is neither read nor rasterised";
    for (const char* line : {"实际流量", "测量流量", "0.000 ～ 800.000  kg/h", "不合格"})
        EXPECT_TRUE(plugin_tests::PdfTextHas(*text, line)) << line << "\n" << *text;
    // The manufacturer is stored only in the other section, so its name in the PDF would mean that
    // section had been read.
    EXPECT_FALSE(plugin_tests::PdfTextHas(*text, "仪表厂")) << "the Nalbet section is not read";
    const std::string stem = artifacts + "/ulmarin_calibration_report";
    // Without a format switch pdftoppm writes a PPM, which is loaded below for the colour check.
    // The second call writes a PNG beside it under the same stem. The quotes keep a path with
    // spaces in one piece.
    ASSERT_EQ(std::system(("pdftoppm -r 100 -singlefile '" + pdf + "' '" + stem + "'").c_str()), 0);
    ASSERT_EQ(std::system(("pdftoppm -png -r 80 -singlefile '" + pdf + "' '" + stem + "'").c_str()), 0);
    plugin_tests::ReportPicture p;
    ASSERT_TRUE(p.Load(stem + ".ppm"));
    // The failing verdict is printed in red, which the extracted text cannot show, so the picture
    // is searched for red near its place.
    EXPECT_TRUE(p.Near(21, 90, 6, RedInk)) << "verdict";
}

}  // namespace
}  // namespace ulmarin_report_pdf_test
}  // namespace ulmarin::testing
