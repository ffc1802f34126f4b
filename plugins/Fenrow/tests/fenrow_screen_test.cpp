// Fenrow.so drawn by the Qt backend offscreen: the monitor page after ten
// polls, and a calibration report printed from the preview into a PDF and
// rasterised with pdftoppm, both under artifacts/.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "fenrow/fenrow_commands.h"
#include "ostrel_fixture.h"
#include "plugin_tests/report_pages.h"
#include "pressure/pressure_commands.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace fenrow::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using FenrowQtUiTest = ui::test::UiQtTest;
// The base is given the Qt test class instead of its default, so that windows are painted and
// Screenshot has pixels to save.
class FenrowScreenTest : public ostrel::testing::OstrelFixture<FenrowQtUiTest> {
protected:
    FenrowScreenTest() : OstrelFixture<FenrowQtUiTest>("Fenrow.so", "fenrow") {}
    // The shown page `dialogId` drawn into the artifacts folder as `file`.
    static void ExpectDrawn(int dialogId, const std::string& file) {
        const fs::path dir = TVX_ARTIFACTS_DIR;
        fs::create_directories(dir);
        const std::string png = (dir / file).string();
        // A picture from an earlier run would pass the size check even if nothing were drawn now,
        // so it is removed first.
        fs::remove(png);
        // A failed ASSERT leaves this helper but not the calling test. It stands before the size
        // check because fs::file_size throws when the file is missing.
        ASSERT_TRUE(ui::test::Screenshot(Page(dialogId), png));
        EXPECT_GT(fs::file_size(png), 1000u);
    }
};

TEST_F(FenrowScreenTest, TheMonitorIsDrawnAfterTenPolls) {
    constexpr int kMonitorPage = 19011;
    host.State().pv = 42.5f;
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 10; }, 120s));
    // Ten requests having been sent does not mean that an answer is on screen yet, so the value
    // field is waited for separately before the picture is taken.
    ASSERT_TRUE(ui::WaitServing([&] { return !Shown(kMonitorPage, 19028).empty(); }, 10s));
    const fs::path dir = TVX_ARTIFACTS_DIR;
    fs::create_directories(dir);
    const std::string png = (dir / "fenrow_page_3_1.png").string();
    fs::remove(png);
    ASSERT_TRUE(ui::test::Screenshot(Page(kMonitorPage), png));
    EXPECT_GT(fs::file_size(png), 1000u);
}

TEST_F(FenrowScreenTest, TheUserCalibrationIsDrawnDuringAPositiveAndNegativeRun) {
    constexpr int kUserPage = 19045;
    host.State().sensorUpperLimit = 2000.0f;
    host.State().sensorLowerLimit = 0.0f;
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(ui::test::Select(Page(kUserPage).Child(19018), 1));
    for (int press = 0; press < 4; ++press) ASSERT_TRUE(Press(kUserPage, 19001));   // the start and two points
    const fs::path dir = TVX_ARTIFACTS_DIR;
    fs::create_directories(dir);
    const std::string png = (dir / "fenrow_page_7_1.png").string();
    fs::remove(png);
    ASSERT_TRUE(ui::test::Screenshot(Page(kUserPage), png));
    EXPECT_GT(fs::file_size(png), 1000u);
    // A caption that does not fit its control would still give a picture of good size, so the
    // layout is checked on its own.
    EXPECT_TRUE(ui::test::CutCaptions(Page(kUserPage)).empty());
}

TEST_F(FenrowScreenTest, TheLinearisationPageIsDrawnAfterARead) {
    namespace sf = tvx::sim::fenrow;
    // The stored memory is taken as a copy, changed and put back whole, so the fields not named
    // here keep their values. This comes before Show so that the page's read finds it.
    sf::Memory m = sf::StoredMemory(host.State());
    m.calState = sf::kPositiveLinearised | sf::kNegativeLinearised;
    m.linPointCount = 6;
    // The table pairs a raw value with a percent in steps of ten: s = 0 gives 12768 at -100 and s
    // = 10 gives 32768 at 0, a straight line of 200 per percent.
    for (std::size_t s = 0; s < m.linTable.size(); ++s)
        m.linTable[s] = {32768.0f + 200.0f * (10.0f * s - 100.0f), 10.0f * s - 100.0f};
    sf::SetMemory(host.State(), m);
    ASSERT_TRUE(Show(8, 1, 19049));
    ASSERT_TRUE(Press(19049, 19001));
    // The six points stored come out as six positive and five negative ones, and both directions
    // are named because both state flags were set.
    EXPECT_EQ(Shown(19049, 19073), "已经过6点正，5点负压校准");
    ExpectDrawn(19049, "fenrow_page_8_1.png");
}

TEST_F(FenrowScreenTest, TheCompensationPageIsDrawnAfterCaptures) {
    ASSERT_TRUE(Show(8, 2, 19050));
    ASSERT_TRUE(ui::test::Select(Page(19050).Child(19018), 1));   // 3 temperatures
    ASSERT_TRUE(ui::test::Select(Page(19050).Child(19019), 2));   // 3 pressures
    for (int id : {19092, 19093, 19094}) Page(19050).Child(id).SetText("100");
    // Six pressures are scripted for six presses: 0, 50 and 100 go to the first button, and 0.5,
    // 50.5 and 100.5 to the second. The last one is what the field shows as 100.500.
    tvx::sim::pressure::ScriptPressures(host.State(), {0.0f, 50.0f, 100.0f, 0.5f, 50.5f, 100.5f});
    for (int button : {19000, 19000, 19000, 19001, 19001, 19001}) ASSERT_TRUE(Press(19050, button));
    EXPECT_EQ(Shown(19050, 19014), "100.500");
    ExpectDrawn(19050, "fenrow_page_8_2.png");
}

TEST_F(FenrowScreenTest, AReportPrintedFromThePreviewIntoAPdfAndRasterised) {
    const plugin_tests::ReportSettings settings("Fenrow_PRINT");
    settings.WriteHeader("Title=压力变送器校准报告\r\nManufacture=仪表厂\r\nModel=FR-100\r\nPrecision=0.25\r\n"
                         "People=张三\r\nPeopleNo=李四\r\n");
    host.State().lowerRange = 0.0f;
    host.State().upperRange = 100.0f;
    tvx::sim::pressure::SetTempCompSummary(host.State(), 3, 5);   // never printed by Fenrow
    // The five pairs lie exactly on the 4 to 20 mA line, for example 25 at 4 + 16 x 0.25 = 8 mA.
    // The errors are therefore 0 and the verdict is a pass at the precision 0.25.
    tvx::sim::pressure::ScriptLoopReadings(host.State(), {{0.0f, 4.0f}, {25.0f, 8.0f}, {50.0f, 12.0f},
                                                          {75.0f, 16.0f}, {100.0f, 20.0f}});
    constexpr int kTestPage = 19039;
    const ui::Window page = Show(5, 1, kTestPage);
    ASSERT_TRUE(page);
    for (int acquire : {19000, 19001, 19002, 19003, 19039}) ASSERT_TRUE(ui::test::Click(page.Child(acquire)));

    const fs::path dir = TVX_ARTIFACTS_DIR;
    fs::create_directories(dir);
    const std::string pdf = (dir / "fenrow_calibration_report.pdf").string();
    fs::remove(pdf);
    // The preview opens inside the click on the print button, so the instruction to print to this
    // file has to be given first.
    ui::test::ExpectPrintPreviewToPdf(pdf);
    ASSERT_TRUE(ui::test::Click(page.Child(19054)));
    ASSERT_TRUE(fs::exists(pdf));
    const std::optional<std::string> text = plugin_tests::PdfText(pdf, (dir / "fenrow_calibration_report.txt").string());
    // That the PDF was created has already been checked above. What follows needs the external
    // tools, and a machine without them skips it instead of failing.
    if (!text) GTEST_SKIP() << "poppler-utils is not installed: the PDF is neither read nor rasterised";
    for (const char* line : {"校准报告", "FR-100", "核验员：李四", "合  格"})
        EXPECT_TRUE(plugin_tests::PdfTextHas(*text, line)) << line << "\n" << *text;
    EXPECT_EQ(text->find("温度补偿"), std::string::npos);
    const std::string png = (dir / "fenrow_calibration_report").string();
    fs::remove(png + ".png");
    // With -singlefile pdftoppm adds ".png" to the name itself and no page number. The name is
    // therefore passed without an ending, while the removal above and the size check below add it.
    ASSERT_EQ(std::system(("pdftoppm -png -r 60 -singlefile '" + pdf + "' '" + png + "'").c_str()), 0);
    EXPECT_GT(fs::file_size(png + ".png"), 1000u);
}

}  // namespace
}  // namespace fenrow::testing
