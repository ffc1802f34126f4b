// The linearity test (5.1) on Dalvine.so loaded with dlopen against its
// simulated instrument, drawn by the Qt backend offscreen: Data.tva holds
// Brevant's section too, of which nothing is read; a five-row test of 0 to
// 50 kg/h is acquired and its report printed from the preview into a PDF
// that stays under artifacts/, read as text and rasterised with pdftoppm.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "level_fixture.h"
#include "plugin_tests/report_pages.h"
#include "plugins/Brevant/src/profile.h"
#include "plugins/Dalvine/src/profile.h"
#include "pressure/pressure_commands.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace brevant_dalvine_report_pdf_test {
namespace {

namespace fs = std::filesystem;
namespace t = ui::test;
using plugin_tests::FindOps;

// 19039 is both the dialog's id and the fifth acquire button's; they don't clash, since one is
// looked up with FindDialog and the other with Child on the page.
constexpr int kTestPage = 19039, kPrintButton = 19054;
// The three arrays run parallel by row: index 2 is button 19002, percentage 19014 and actual flow
// 19055. The ids have gaps, so they can't be computed from the first one.
constexpr std::array<int, 5> kAcquireButtons{19000, 19001, 19002, 19003, 19039};
constexpr std::array<int, 5> kPercentEdits{19012, 19013, 19014, 19015, 19016};
constexpr std::array<int, 5> kActualEdits{19051, 19052, 19055, 19056, 19057};
constexpr std::uint8_t kKgPerHour = 75;

using QtBackendTest = ui::test::UiQtTest;

class DalvineReportPdfTest : public level::testing::LevelFixture<QtBackendTest> {
protected:
    DalvineReportPdfTest()
        : level::testing::LevelFixture<QtBackendTest>({"Dalvine", "dalvine"}),
          settings(std::make_unique<plugin_tests::ReportSettings>(dalvine::kPrintSection)) {}
    // The settings are released after the base teardown, so they outlast whatever it still shuts
    // down.
    void TearDown() override {
        level::testing::LevelFixture<QtBackendTest>::TearDown();
        settings.reset();
    }
    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

TEST_F(DalvineReportPdfTest, TheReportTakesDalvinesHeaderAndShowsTheFlowsInThePdf) {
    // Both sections carry Title and Manufacture with different values, Brevant's first, so a value
    // taken from the wrong section shows up in the PDF text.
    settings->Write(std::string("[") + brevant::kPrintSection + "]\r\nTitle=甲厂报告\r\nManufacture=甲厂\r\n[" +
                    dalvine::kPrintSection +
                    "]\r\nTitle=靶式流量计校准报告\r\nTitle01=制造单位\r\nManufacture=乙厂\r\nTitle03=精度\r\n"
                    "Precision=0.5\r\nTitle05=测量范围\r\n");
    host.State().lowerRange = 0.0f;
    host.State().upperRange = 50.0f;
    host.State().pvUnit = host.State().rangeUnit = kKgPerHour;
    // One reading per row, in the order of the clicks below. Each current is exactly 4 + 16 x flow
    // / 50, for example 8.0 at 12.5, so the report finds no error and passes at precision 0.5.
    tvx::sim::pressure::ScriptLoopReadings(
        host.State(), {{0.0f, 4.0f}, {12.5f, 8.0f}, {20.0f, 10.4f}, {37.5f, 16.0f}, {50.0f, 20.0f}});
    fs::create_directories(TVX_ARTIFACTS_DIR);
    const std::string artifacts = TVX_ARTIFACTS_DIR;

    LoadAndStart();
    library->setBtnDown(5, 1);
    const ui::Window page = t::FindDialog(kTestPage);
    ASSERT_TRUE(page);
    const std::array<const char*, 5> percents{"0", "25", "40", "75", "100"};
    for (std::size_t i = 0; i < percents.size(); ++i) {
        page.Child(kPercentEdits[i]).SetText(percents[i]);
        ASSERT_TRUE(t::Click(page.Child(kAcquireButtons[i])));
    }
    EXPECT_EQ(page.Child(kActualEdits[2]).GetText(), "20.000") << "40 % of 0 to 50";

    const std::string pdf = artifacts + "/dalvine_calibration_report.pdf";
    // Removes the PDF of an earlier run, so that the later exists check proves this run wrote one;
    // a file that isn't there is no error.
    fs::remove(pdf);
    t::ExpectPrintPreviewToPdf(pdf);
    ASSERT_TRUE(t::Click(page.Child(kPrintButton)));
    const auto pages = t::PrintPagesDrawn();
    // An assertion, because pages[0] is indexed right after it.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(FindOps(pages[0], "text", "实际流量").size(), 1u);
    EXPECT_EQ(FindOps(pages[0], "text", "测量流量").size(), 1u);
    EXPECT_EQ(FindOps(pages[0], "text", "合  格").size(), 1u) << "precision 0.5, no error";

    ASSERT_TRUE(fs::exists(pdf));
    const std::optional<std::string> text = plugin_tests::PdfText(pdf, artifacts + "/dalvine_calibration_report.txt");
    // The skip comes after the checks of the drawn page, so these count even where the tools are
    // absent.
    if (!text || std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils is not installed: the PDF is neither read nor rasterised";
    for (const char* line : {"靶式流量计校准报告", "乙厂", "实际流量", "测量流量", "0.000 ～ 50.000  kg/h", "20.000"})
        EXPECT_TRUE(plugin_tests::PdfTextHas(*text, line)) << line << "\n" << *text;
    // Brevant's title begins with its maker's name, so this one search covers both of its values.
    EXPECT_FALSE(plugin_tests::PdfTextHas(*text, "甲厂")) << "Brevant's section is not read";
    const std::string stem = artifacts + "/dalvine_calibration_report";
    // With -singlefile pdftoppm adds no page number to the name, so the picture is the stem plus
    // .ppm, as loaded below.
    ASSERT_EQ(std::system(("pdftoppm -r 100 -singlefile '" + pdf + "' '" + stem + "'").c_str()), 0);
    plugin_tests::ReportPicture p;
    EXPECT_TRUE(p.Load(stem + ".ppm"));
}

}  // namespace
}  // namespace brevant_dalvine_report_pdf_test
