// The acceptance run of the four plug-ins' linearity reports in one program
// folder: Jorvale.so, Lorvane.so, Fenrow.so and Tolvane.so in turn against
// their simulated instruments, each writing its print header on 5.2 into
// the one Data.tva, acquiring five rows on 5.1 and printing the report from
// the preview into a PDF; the PDFs are read back with poppler's tools.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/ini/ini.h"
#include "ui/gtest.h"
#include "window/testing/plugin_acceptance_run.h"

namespace tvx::window::testing {
namespace {

namespace fs = std::filesystem;

// Page 5.1: its acquisitions, the actual temperatures of the temperature
// plug-ins, the print button; page 5.2: its header edits and write button.
constexpr int kLinearityPage = 19039, kHeaderPage = 19040;
constexpr int kAcquire[5] = {19000, 19001, 19002, 19003, 19039};
constexpr int kActualColumn[5] = {19051, 19052, 19055, 19056, 19057};
constexpr int kPrintReport = 19054, kWriteHeader = 19000;
constexpr int kHeaderEdits[6] = {19017, 19007, 19008, 19009, 19010, 19011};

struct ReportPlugin {
    const char* model;
    const char* section;        // of Data.tva
    const char* precisionKey;
    const char* title;
    bool temperature;
};
constexpr ReportPlugin kReportPlugins[] = {
    {"jorvale", "JorvalePRINT", "JorvalePrecision", "JORVALE温度校准报告", true},
    {"lorvane", "LorvanePRINT", "LorvanePrecision", "LORVANE温度校准报告", true},
    {"fenrow", "Fenrow_PRINT", "Precision", "FENROW校准报告", false},
    {"tolvane", "TolvaneRPPRINT", "Precision", "TOLVANE校准报告", false},
};

class PrintHeadersAcceptanceRun : public PluginAcceptanceRun {
protected:
    // The program ended and started again on the instrument `model`, in the
    // same program folder.
    void SwitchTo(const std::string& model) {
        dlg_.reset();
        link_.reset();
        program_.reset();
        sim_.reset();
        model_ = model;
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel(model, 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator)));
        dlg_->Move(0, 0);
        ui::ServePosted();
    }

    void WriteHeader(const ReportPlugin& p) {
        ASSERT_NO_FATAL_FAILURE(ClickEntry(5, 2));
        const ui::Window header = ui::test::FindDialog(kHeaderPage);
        ASSERT_TRUE(header.IsShownOnScreen());
        const std::string typed[6] = {p.title, "仪表厂", std::string(p.model) + "-100", "0.5", "张三", "李四"};
        for (int i = 0; i < 6; ++i) TypeInto(header.Child(kHeaderEdits[i]), typed[i]);
        ASSERT_TRUE(ui::test::Click(header.Child(kWriteHeader)));
        ui::ServePosted();
    }

    // Five rows acquired and the report printed into `pdf`.
    void PrintReport(const ReportPlugin& p, const fs::path& pdf) {
        ASSERT_NO_FATAL_FAILURE(ClickEntry(5, 1));
        const ui::Window page = ui::test::FindDialog(kLinearityPage);
        ASSERT_TRUE(page.IsShownOnScreen());
        const char* actual[5] = {"0.0", "25.1", "50.0", "74.9", "100.0"};
        for (int i = 0; i < 5; ++i) {
            if (p.temperature) TypeInto(page.Child(kActualColumn[i]), actual[i]);
            ASSERT_TRUE(ui::test::Click(page.Child(kAcquire[i]))) << i;
        }
        ui::ServePosted();
        ExpectModelAnswersEverythingSent("the acquisitions");
        const fs::path shot = ArtefactFolder() / ("acceptance_" + std::string(p.model) + "_linearity_page.png");
        ASSERT_TRUE(ui::test::Screenshot(*dlg_, shot.string()));
        fs::remove(pdf);
        ui::test::ExpectPrintPreviewToPdf(pdf.string());
        ASSERT_TRUE(ui::test::Click(page.Child(kPrintReport)));
        ui::ServePosted();
        EXPECT_TRUE(ui::test::ScriptsDone());
        EXPECT_TRUE(dlg_->IsVisible());
        ASSERT_TRUE(fs::exists(pdf));
        EXPECT_EQ(ReadWholeFile(pdf).substr(0, 5), "%PDF-");
    }
};

TEST_F(PrintHeadersAcceptanceRun, EachReportPrintsItsOwnHeaderFromOneDataFile) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kReportPlugins[0].model));
    for (const ReportPlugin& p : kReportPlugins) {
        SCOPED_TRACE(p.model);
        if (p.model != model_) {
            ASSERT_NO_FATAL_FAILURE(SwitchTo(p.model));
        }
        // Errors 0, 0.1, -0.1, 0.05 and 0 % of span: a pass.
        sim_->updateState([](sim::InstrumentState& s) {
            s.lowerRange = 0.0f;
            s.upperRange = 100.0f;
            s.transferFunction = 0;
            sim::pressure::ScriptLoopReadings(
                s, {{0.0f, 4.0f}, {25.0f, 8.016f}, {50.0f, 11.984f}, {75.0f, 16.008f}, {100.0f, 20.0f}});
        });
        ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
        ASSERT_NO_FATAL_FAILURE(WriteHeader(p));
        ASSERT_NO_FATAL_FAILURE(PrintReport(p, ArtefactFolder() / ("acceptance_" + std::string(p.model) + "_report.pdf")));
    }

    // The four sections side by side, each with what its page wrote.
    for (const ReportPlugin& p : kReportPlugins)
        EXPECT_EQ(ini::ReadString(folder_ / "Data.tva", p.section, p.precisionKey, "?", ini::kNoCut), "0.5") << p.section;

    if (!PopplerInstalled()) GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are needed to look into the PDFs";
    for (const ReportPlugin& p : kReportPlugins) {
        SCOPED_TRACE(p.model);
        const fs::path pdf = ArtefactFolder() / ("acceptance_" + std::string(p.model) + "_report.pdf");
        const std::string text = PdfTextWithoutSpaces(pdf);
        EXPECT_NE(text.find(p.title), std::string::npos) << text;
        EXPECT_NE(text.find(std::string(p.model) + "-100"), std::string::npos) << text;
        // 力 comes out as a radical.
        EXPECT_NE(text.find(p.temperature ? "实际温度" : "实际压"), std::string::npos) << text;
        EXPECT_NE(text.find(p.temperature ? "测量温度" : "测量压"), std::string::npos) << text;
        EXPECT_NE(text.find("合格"), std::string::npos) << text;
        EXPECT_EQ(text.find("不合格"), std::string::npos) << text;
        for (const ReportPlugin& other : kReportPlugins) {
            if (&other != &p) {
                EXPECT_EQ(text.find(other.title), std::string::npos) << other.title;
            }
        }
        PpmPicture picture;
        ASSERT_TRUE(RasterisePdf(pdf, &picture));
        EXPECT_NEAR(picture.width, 827, 2);   // A4 at 100 dpi
        EXPECT_NEAR(picture.height, 1169, 2);
        const double frameLeft = 100.0 / 4960 * 100;   // 100 device units of 600 dpi
        EXPECT_TRUE(picture.Near(frameLeft, 50, 2, DarkInk)) << "frame";
        EXPECT_TRUE(picture.Near(50, 64, 2, DarkInk)) << "table line";
        EXPECT_TRUE(picture.Near(36, 43.4, 3, DarkInk)) << "curve rising to +0.1 at 25 %";
        EXPECT_FALSE(picture.Near(36, 41, 3, DarkInk)) << "the curve, not a line across";
        EXPECT_TRUE(picture.Near(23, 87, 3, RedInk)) << "diamond's top";
        EXPECT_TRUE(picture.Near(21, 90, 6, RedInk)) << "verdict";
    }
}

}  // namespace
}  // namespace tvx::window::testing
