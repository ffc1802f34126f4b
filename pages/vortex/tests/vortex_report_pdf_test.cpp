// Pages 5.2 and 5.1 of the vortex room's Galvent.so and Hostrane.so loaded
// with dlopen against their simulated instruments, drawn by the Qt backend
// offscreen, one suite over both: the print header of section "PRINT" that
// every float and vortex plug-in shares (written by one, shown by the
// other), both pages read with 12 and 15 or 14 and 15 on progress 2, the
// unit named by each plug-in's own table (Galvent's names volumes at
// standard conditions in flow mode 3, Hostrane's does not), and a five-row
// test printed from the preview into a PDF that stays under artifacts/,
// read as text and rasterised with pdftoppm.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "plugin_tests/report_pages.h"
#include "pressure/pressure_commands.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "vortex_plugin_fixture.h"

namespace vortex_report_pdf_test {
namespace {

namespace fs = std::filesystem;
namespace t = ui::test;
using level::testing::LevelPlugin;
using plugin_tests::FindOps;

// Runs the same two report tests over two plug-ins, with the unit name expected in flow mode 3 as
// part of the parameter. Open() leads to either page by way of page 1.4, because the flow mode has
// to be in the plug-in's record before a unit can be named. The header section is written through
// settings before the page is shown, and what the page writes is read back from there. The second
// test carries scripted readings through the page into the preview, the PDF and a picture.
constexpr int kTestPage = 19039, kHeaderPage = 19040, kPrintButton = 19054, kWriteButton = 19000;
// Ids repeat between dialogs: 19000 is the first acquire button on the test page and the write
// button on the header page.
constexpr std::array<int, 5> kAcquireButtons{19000, 19001, 19002, 19003, 19039};
constexpr std::array<int, 5> kPercentEdits{19012, 19013, 19014, 19015, 19016};
constexpr std::uint8_t kM3PerHour = 19;

// The unit code is the same for both plug-ins; only the name shown for it in mode 3 differs.
struct ReportCase {
    LevelPlugin plugin;
    const char* modeThreeUnit;   // the name of m3/h in flow mode 3
    // Lets googletest print the plug-in's word in its messages instead of raw bytes.
    friend void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.plugin.word; }
};

using QtBackendTest = ui::test::UiQtTest;

class VortexReportPdfTest : public vortex::testing::VortexPluginFixture<QtBackendTest>,
                            public ::testing::WithParamInterface<ReportCase> {
protected:
    VortexReportPdfTest()
        : vortex::testing::VortexPluginFixture<QtBackendTest>(GetParam().plugin),
          settings(std::make_unique<plugin_tests::ReportSettings>("PRINT")) {}
    // The base unloads first, while the settings still exist; they are released only after the
    // plug-in is gone.
    void TearDown() override {
        vortex::testing::VortexPluginFixture<QtBackendTest>::TearDown();
        settings.reset();
    }
    // Sets the unit of the range and of the measured value together, so both are named from one
    // code.
    void Range(float lower, float upper) {
        host.State().lowerRange = lower;
        host.State().upperRange = upper;
        host.State().pvUnit = host.State().rangeUnit = kM3PerHour;
    }
    // Page 1.4 first: its medium reads leave the flow mode in the record.
    ui::Window Open(int button, int sub, int dialogId) {
        // Loads only when needed, so a test may unload and call Open() again. If loading fails, an
        // empty window is returned and the caller's ASSERT_TRUE stops the test.
        if (!library.Loaded()) LoadAndStart();
        if (HasFatalFailure()) return {};
        library->setBtnDown(1, 4);
        // Drops the commands of page 1.4, so that the records hold only the page under test.
        host.ClearRecords();
        library->setBtnDown(button, sub);
        return t::FindDialog(dialogId);
    }
    std::string Stem() const { return GetParam().plugin.model; }

    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

TEST_P(VortexReportPdfTest, TheHeaderPageShowsAndWritesTheSharedSection) {
    // As another plug-in of section "PRINT" left it.
    settings->WriteHeader("Title=流量计校准报告\r\nTitle01=制造单位\r\nManufacture=仪表厂\r\nTitle03=精度\r\nPrecision=1.0\r\n");
    Range(0.0f, 80.0f);
    // Mode 3 gives Nm3/h or m3/h by plug-in; mode 2 gives m3/h in both.
    const struct {
        std::uint8_t mode;
        const char* unit;
    } cases[] = {{3, GetParam().modeThreeUnit}, {2, "m3/h"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        SetFlowMode(c.mode);
        const ui::Window header = Open(5, 2, kHeaderPage);
        ASSERT_TRUE(header);
        EXPECT_EQ(host.Commands(), (std::vector<int>{12, 15}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(header.Child(19017).GetText(), "流量计校准报告");
        EXPECT_EQ(header.Child(19007).GetText(), "仪表厂");
        EXPECT_EQ(header.Child(19013).GetText(), std::string("0.000 ～ 80.000  ") + c.unit);
        ASSERT_TRUE(EndAndUnload());
    }
    // Opened a third time, still in mode 2, to edit the header and write it back.
    const ui::Window header = Open(5, 2, kHeaderPage);
    ASSERT_TRUE(header);
    header.Child(19007).SetText(GetParam().plugin.word + "仪表厂");
    header.Child(19009).SetText("0.5");
    ASSERT_TRUE(t::Click(header.Child(kWriteButton)));
    EXPECT_EQ(settings->Key("Manufacture"), GetParam().plugin.word + "仪表厂");
    EXPECT_EQ(settings->Key("Precision"), "0.5");
    // The title was not edited and has to survive the write unchanged.
    EXPECT_EQ(settings->Key("Title"), "流量计校准报告");
    EXPECT_EQ(settings->Key("Manufacture", GetParam().plugin.word + "PRINT"), "<missing>") << "no section of the model word";
}

TEST_P(VortexReportPdfTest, TheTestAndItsReportNameTheUnitByThePluginsTable) {
    settings->WriteHeader("Title=流量计校准报告\r\nTitle01=制造单位\r\nManufacture=仪表厂\r\nTitle03=精度\r\n"
                          "Precision=0.5\r\nTitle05=测量范围\r\n");
    SetFlowMode(3);
    Range(0.0f, 80.0f);
    // Pairs of flow and current on a straight line: 20 of 80 is 25 %, and 4 + 0.25 × 16 = 8 mA.
    // The percentages typed below match them, so the error is zero and the report passes at 0.5.
    tvx::sim::pressure::ScriptLoopReadings(
        host.State(), {{0.0f, 4.0f}, {20.0f, 8.0f}, {40.0f, 12.0f}, {60.0f, 16.0f}, {80.0f, 20.0f}});
    fs::create_directories(TVX_ARTIFACTS_DIR);
    const std::string artifacts = TVX_ARTIFACTS_DIR;
    const std::string unit = GetParam().modeThreeUnit;

    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(host.Commands(), (std::vector<int>{14, 15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(page.Child(19026).GetText(), unit);
    EXPECT_EQ(page.Child(19027).GetText(), unit);
    const std::array<const char*, 5> percents{"0", "25", "50", "75", "100"};
    // The points are acquired in the order of the scripted readings, each after its percentage is
    // typed.
    for (std::size_t i = 0; i < percents.size(); ++i) {
        page.Child(kPercentEdits[i]).SetText(percents[i]);
        ASSERT_TRUE(t::Click(page.Child(kAcquireButtons[i])));
    }
    EXPECT_TRUE(t::Screenshot(*hostWindow, artifacts + "/" + Stem() + "_linearity_test_page.png"));

    const std::string pdf = artifacts + "/" + Stem() + "_calibration_report.pdf";
    // Removes the result of an earlier run, so that the later check proves this run wrote it.
    fs::remove(pdf);
    // Has to be set before the click, which opens the preview.
    t::ExpectPrintPreviewToPdf(pdf);
    ASSERT_TRUE(t::Click(page.Child(kPrintButton)));
    const auto pages = t::PrintPagesDrawn();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(FindOps(pages[0], "text", "合  格").size(), 1u) << "precision 0.5, no error";

    ASSERT_TRUE(fs::exists(pdf));
    const std::optional<std::string> text = plugin_tests::PdfText(pdf, artifacts + "/" + Stem() + "_calibration_report.txt");
    // The checks on the drawn page and the PDF's existence have already run by now, so a skip here
    // drops only those that need the tools.
    if (!text || std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils is not installed: the PDF is neither read nor rasterised";
    for (const std::string& line : {std::string("流量计校准报告"), std::string("仪表厂"),
                                    "0.000 ～ 80.000  " + unit, std::string("实际流量"), std::string("第 1 页")})
        EXPECT_TRUE(plugin_tests::PdfTextHas(*text, line)) << line << "\n" << *text;
    const std::string stem = artifacts + "/" + Stem() + "_calibration_report";
    // With -singlefile pdftoppm adds no page number, so the picture is the stem with .ppm, the
    // name loaded below.
    ASSERT_EQ(std::system(("pdftoppm -r 100 -singlefile '" + pdf + "' '" + stem + "'").c_str()), 0);
    plugin_tests::ReportPicture p;
    EXPECT_TRUE(p.Load(stem + ".ppm"));
}

INSTANTIATE_TEST_SUITE_P(Plugin, VortexReportPdfTest,
                         ::testing::Values(ReportCase{{"Galvent", "galvent"}, "Nm3/h"},
                                           ReportCase{{"Hostrane", "hostrane"}, "m3/h"}),
                         [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.plugin.word; });

}  // namespace
}  // namespace vortex_report_pdf_test
