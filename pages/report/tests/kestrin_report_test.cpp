// The print header and the calibration report of Kestrin_RP.so, loaded
// with dlopen against the simulated instrument in the offscreen toolkit:
// page 5.2 writes Data.tva; page 5.1 acquires five rows and prints its
// report from the preview into a PDF, which is rasterised with pdftoppm and
// looked at where the drawer put the frame, the table, the curve, the red
// diamond and the verdict. The PDF and its picture stay under artifacts/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugin_tests/loaded_plugin.h"
#include "plugin_tests/report_pages.h"
#include "pressure/pressure_commands.h"
#include "program_folder.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace {

namespace t = ui::test;
namespace simp = tvx::sim::pressure;

// Buttons of the plug-in's own message box. The page has a control 19000 too, so the window a
// number is looked up in decides which button is meant.
constexpr int kLeftButton = 19000, kRightButton = 19002;

using QtUiTest = ui::test::UiQtTest;

// A PPM picture (P6) as pdftoppm writes it, and the ink it is looked at for.
using Picture = plugin_tests::ReportPicture;
using plugin_tests::DarkInk;
using plugin_tests::RedInk;

// Returns what the command wrote to standard output, joined from pieces of up to 255 characters.
// The exit status is dropped, and a pipe that can't be opened gives an empty text.
std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f)) out += buf;
        ::pclose(f);
    }
    return out;
}
// Asks the shell whether the program is on the path; a status of 0 means it was found.
bool HavePdftoppm() { return std::system("command -v pdftoppm >/dev/null 2>&1") == 0; }

// Loads the built plug-in for each test, with a program folder of the test's own and a list of the
// box texts seen.
class KestrinReportTest : public plugin_tests::LoadedPlugin<QtUiTest> {
protected:
    KestrinReportTest() : LoadedPlugin("Kestrin_RP.so", "kestrin") {}
    void SetUp() override {
        LoadedPlugin::SetUp();
        // Does nothing if the folder is already there, so results of other tests stay.
        std::filesystem::create_directories(TVX_ARTIFACTS_DIR);
    }
    static std::string Artifact(const std::string& name) { return std::string(TVX_ARTIFACTS_DIR) + "/" + name; }
    static void Set(const ui::Window& page, int id, const std::string& text) { page.Child(id).SetText(text); }
    // Reads the file itself and not the page's controls, so a test sees what was really stored.
    std::string Key(const char* key) {
        return tvx::texts::GetIniText("Kestrin_RP_PRINT", key, folder.DataFile().string());
    }
    // Has to be called before the click that raises the box, because the click returns only after
    // the modal box has closed. The text is recorded before the answer; button 0 stands for the
    // Escape key. The button is captured by value since the handler runs after this method has
    // returned.
    void AnswerPluginBox(int button) {
        t::OnModal(plugin_tests::kPluginBoxTemplate, [this, button](ui::Dialog& box) {
            boxTexts.push_back(box.GetItemText(plugin_tests::kPluginBoxText));
            if (button == 0) t::PressKey(box.GetWindow(), ui::Key::Escape);
            else t::Click(box, button);
        });
    }

    report_tests::ProgramFolderCopy folder;   // made before SetUp finds the plug-in
    std::vector<std::string> boxTexts;
};

// The edit 19011 belongs to the key PeopleNo. It is emptied once and written three times with
// different answers, and the file tells which answers let the write through.
TEST_F(KestrinReportTest, PrintHeaderPageWritesDataTvaAndAsksOnlyForAnEmptyEdit) {
    LoadAndStart();
    library->setBtnDown(5, 2);
    const ui::Window page = t::FindDialog(19040);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsVisible());
    EXPECT_EQ(page.Child(19017).GetText(), "0.000");
    EXPECT_TRUE(t::Screenshot(*hostWindow, Artifact("kestrin_print_header_page.png")));
    ASSERT_TRUE(t::Click(page.Child(19000)));   // six "0.000", no question
    EXPECT_TRUE(boxTexts.empty());
    EXPECT_EQ(Key("PeopleNo"), "0.000");

    Set(page, 19011, "");
    AnswerPluginBox(kRightButton);   // "退出"
    ASSERT_TRUE(t::Click(page.Child(19000)));
    // The right button refuses, so the earlier value is still in the file; Escape below must do
    // the same.
    EXPECT_EQ(Key("PeopleNo"), "0.000");
    AnswerPluginBox(0);              // Escape
    ASSERT_TRUE(t::Click(page.Child(19000)));
    EXPECT_EQ(Key("PeopleNo"), "0.000");
    AnswerPluginBox(kLeftButton);    // "确定"
    ASSERT_TRUE(t::Click(page.Child(19000)));
    // Only the agreed write stores the empty text.
    EXPECT_EQ(Key("PeopleNo"), "");
    // One box for each of the three clicks on an incomplete page, and none from the first,
    // complete write.
    EXPECT_EQ(boxTexts, std::vector<std::string>(3, "数据没有填充完整，确定更改吗？"));
}

// Follows one report from the scripted readings to the pixels of the printed page, each stage
// checked before the next uses it.
TEST_F(KestrinReportTest, AFullReportPrintedFromThePreviewIntoAPdf) {
    // Written before the plug-in is started, so the page finds these texts when it reads them.
    folder.WriteData(
        "[Kestrin_RP_PRINT]\nTitle=压力变送器校准报告\nManufacture=仪表厂\nModel=KR-3051\nPrecision=0.5\n"
        "People=张三\nPeopleNo=李四\n");
    // Errors 0, 0.1, 0.25, -0.1, 0 (% of span): a pass.
    simp::ScriptLoopReadings(host.State(), {{0.0f, 4.0f}, {25.0f, 8.016f}, {50.0f, 12.04f}, {75.0f, 15.984f},
                                            {100.0f, 20.0f}});
    simp::SetTempCompSummary(host.State(), 3, 5);
    LoadAndStart();
    hostWindow->SetText("Tavrix");
    library->setBtnDown(5, 1);
    const ui::Window page = t::FindDialog(19039);
    ASSERT_TRUE(page);
    // One click for each row, in the order of the scripted readings, since each acquisition takes
    // the next one.
    for (int id : {19000, 19001, 19002, 19003, 19039}) ASSERT_TRUE(t::Click(page.Child(id)));
    // The third row: (12.04 - 12) / 16 mA is 0.25 % of the span.
    EXPECT_EQ(page.Child(19093).GetText(), "0.250");
    EXPECT_TRUE(t::Screenshot(*hostWindow, Artifact("kestrin_linearity_page.png")));

    const std::string pdf = Artifact("kestrin_calibration_report.pdf");
    // An old PDF would let the check for the file pass without a print.
    std::filesystem::remove(pdf);
    bool hostHidden = false;
    // The host window's visibility can only be sampled while the preview is open; afterwards it is
    // shown again.
    t::ExpectPrintPreviewToPdf(pdf, [&] { hostHidden = !hostWindow->IsVisible(); });
    ASSERT_TRUE(t::Click(page.Child(19054)));
    EXPECT_TRUE(hostHidden);
    EXPECT_TRUE(hostWindow->IsVisible());
    EXPECT_EQ(t::PrintPreviewTitles(), (std::vector<std::string>{"Tavrix (预览)"}));
    const auto pages = t::PrintPagesDrawn();
    ASSERT_EQ(pages.size(), 1u);
    bool verdict = false;
    for (const auto& op : pages[0]) verdict = verdict || (op.op == "text" && op.text == "合  格");
    EXPECT_TRUE(verdict);

    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    // Ends the test here as skipped. The checks above have run by then, so the print itself is
    // tested on such a machine too.
    if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the PDF is not rasterised";
    const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>/dev/null");
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    const std::string stem = Artifact("kestrin_calibration_report");
    // With -singlefile the picture gets no page number in its name, which is why the stem plus
    // .ppm finds it.
    ASSERT_EQ(std::system(("pdftoppm -r 100 -singlefile '" + pdf + "' '" + stem + "'").c_str()), 0);
    Picture p;
    ASSERT_TRUE(p.Load(stem + ".ppm"));
    EXPECT_NEAR(p.width, 827, 2);   // A4 at 100 dpi
    EXPECT_NEAR(p.height, 1169, 2);
    // Positions are percents of the page: 100 of 4960 units is about 2.02 % across.
    const double frameLeft = 100.0 / 4960 * 100;   // 100 device units of 600 dpi
    EXPECT_TRUE(p.Near(frameLeft, 50, 2, DarkInk)) << "frame";
    EXPECT_TRUE(p.Near(50, 64, 2, DarkInk)) << "table line";
    EXPECT_TRUE(p.Near(38, 70, 1, DarkInk)) << "table column";
    // The zero line is at 45 % down and the precision of 0.5 at 37 %, so an error of 0.25 is half
    // of those 8 units above the line, at 41 %. Across, 50 % of the range is at 52 %.
    EXPECT_TRUE(p.Near(52, 41, 3, DarkInk)) << "curve at 50 %, +0.25";
    // Tells a curve from a filled area or a stroke down to the axis.
    EXPECT_FALSE(p.Near(52, 43, 1, DarkInk)) << "nothing between the curve's point and the axis";
    EXPECT_TRUE(p.Near(23, 87, 3, RedInk)) << "diamond's top";
    EXPECT_TRUE(p.Near(15, 90, 3, RedInk)) << "diamond's left";
    EXPECT_TRUE(p.Near(21, 90, 6, RedInk)) << "verdict";
    // Keeps the red of the seal from covering the rest of the page's foot unnoticed.
    EXPECT_FALSE(p.Near(60, 90, 10, RedInk)) << "red only in the seal";
}

}  // namespace
