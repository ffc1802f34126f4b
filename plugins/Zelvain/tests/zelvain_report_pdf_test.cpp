// Zelvain.so's linearity test (5.1) loaded with dlopen against its simulated
// instrument, drawn by the Qt backend offscreen: with Data.tva holding only
// Yorvant's section every header line reads "0.000", a liquid instrument
// keeps the flow heads, and the report printed from the preview into a PDF
// under artifacts/ is read as text and rasterised with pdftoppm.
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
#include "target/target_commands.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace zelvain::testing {
namespace {

namespace fs = std::filesystem;
namespace t = ui::test;
using plugin_tests::FindOps;

// Takes one calibration run from instrument to paper: settings and instrument state are prepared,
// the plug-in is loaded, five points are acquired, and the report is printed. The result is
// checked twice, first on the drawing operations recorded for the page and then on the PDF itself.
// The second half needs external tools and is skipped without them, after the checks on the drawn
// page have already run.
constexpr int kZelvainTestPage = 19039, kZelvainPrint = 19054;
// Matched by index with the percent fields below. The fifth button has the same number as the
// page's template, which does not clash because one is looked up among the page's children and the
// other among dialogs.
constexpr std::array<int, 5> kZelvainAcquire{19000, 19001, 19002, 19003, 19039};
constexpr std::array<int, 5> kZelvainPercents{19012, 19013, 19014, 19015, 19016};

using ZelvainQtTest = ui::test::UiQtTest;

class ZelvainReportPdfTest : public level::testing::LevelFixture<ZelvainQtTest> {
protected:
    ZelvainReportPdfTest()
        : level::testing::LevelFixture<ZelvainQtTest>({"Zelvain", "zelvain"}),
          settings(std::make_unique<plugin_tests::ReportSettings>(zelvain::kPrintSection)) {}
    // The settings are released after the base teardown, so they are still in place while it runs.
    void TearDown() override {
        level::testing::LevelFixture<ZelvainQtTest>::TearDown();
        settings.reset();
    }
    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

TEST_F(ZelvainReportPdfTest, YorvantsSectionAloneGivesZeroHeaderLinesAndALiquidKeepsTheFlowHeads) {
    settings->Write("[YorvantPRINT]\r\nTitle=电容靶式报告\r\nPrecision=0.5\r\nManufacture=仪表厂\r\n");
    host.State().lowerRange = 0.0f;
    host.State().upperRange = 800.0f;
    host.State().pvUnit = host.State().rangeUnit = 75;
    tvx::sim::target::TargetData liquid;
    liquid.medium = 1;
    tvx::sim::target::SetTargetData(host.State(), liquid);
    // Flow and loop current for the five points, in the order they are acquired below. On a range
    // of 0 to 800, 25 percent is 200, and the current is 4 + 0.25 * 16 = 8.
    tvx::sim::pressure::ScriptLoopReadings(
        host.State(), {{0.0f, 4.0f}, {200.0f, 8.0f}, {400.0f, 12.0f}, {600.0f, 16.0f}, {800.0f, 20.0f}});
    fs::create_directories(TVX_ARTIFACTS_DIR);
    const std::string artifacts = TVX_ARTIFACTS_DIR;

    LoadAndStart();
    library->setBtnDown(5, 1);
    const ui::Window page = t::FindDialog(kZelvainTestPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(page.Child(19050).GetText(), "实际流量");
    EXPECT_EQ(page.Child(19059).GetText(), "测量流量");
    const std::array<const char*, 5> percents{"0", "25", "50", "75", "100"};
    for (std::size_t i = 0; i < percents.size(); ++i) {
        page.Child(kZelvainPercents[i]).SetText(percents[i]);
        ASSERT_TRUE(t::Click(page.Child(kZelvainAcquire[i])));
    }

    const std::string pdf = artifacts + "/zelvain_calibration_report.pdf";
    // Removes the PDF of an earlier run, which would otherwise satisfy the exists check below.
    fs::remove(pdf);
    // Registered before the click, since the click on print is what brings up the preview.
    t::ExpectPrintPreviewToPdf(pdf);
    ASSERT_TRUE(t::Click(page.Child(kZelvainPrint)));
    const auto pages = t::PrintPagesDrawn();
    // Has to be fatal, because pages[0] is used next.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(FindOps(pages[0], "text", "0.000：0.000").size(), 2u) << "lines 1 and 2 from the missing keys";
    EXPECT_EQ(FindOps(pages[0], "text", "实际流量").size(), 1u);

    ASSERT_TRUE(fs::exists(pdf));
    const std::optional<std::string> text = plugin_tests::PdfText(pdf, artifacts + "/zelvain_calibration_report.txt");
    // The shell's command -v returns nonzero when pdftoppm is not found; its output is discarded.
    if (!text || std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils is not installed: the PDF is neither read nor rasterised";
    for (const char* line : {"实际流量", "测量流量", "0.000 ～ 800.000  kg/h"})
        EXPECT_TRUE(plugin_tests::PdfTextHas(*text, line)) << line << "\n" << *text;
    // 仪表厂 is the Manufacture value written to Yorvant's section at the start, so finding it in the
    // report would mean that section had been read.
    EXPECT_FALSE(plugin_tests::PdfTextHas(*text, "仪表厂")) << "Yorvant's section is not read";
    const std::string stem = artifacts + "/zelvain_calibration_report";
    // With -singlefile, pdftoppm adds no page number, so the image is named exactly stem plus
    // .png. The quotes keep paths with blanks in one piece.
    ASSERT_EQ(std::system(("pdftoppm -png -r 80 -singlefile '" + pdf + "' '" + stem + "'").c_str()), 0);
    EXPECT_TRUE(fs::exists(stem + ".png"));
}

}  // namespace
}  // namespace zelvain::testing
