// The acceptance run: Tavrix as a technician uses it, with the whole
// Kestrin_RP plug-in and Sarnive from a program folder of their own, against
// the simulated Kestrin instrument on a pseudo-terminal. Only the user's
// roads are taken: the poll menu, the left-hand menu, the pages' buttons
// and the file menu; every question is answered by script.
//
// The pictures and PDFs of the run are kept in the build's artefacts folder
// and checked there.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui_prompts.h"
#include "device_model.h"
#include "pressure/pressure_commands.h"
#include "msgbox/host_message.h"
#include "tvx/ini/ini.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/acceptance_run.h"
#include "window/testing/pdf_checks.h"

namespace tvx::window {
namespace acceptance_run_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::kPageBackground;
using testing::MenuEntry;
using testing::ShareOfBackground;
// The PDFs' text and pictures.
using Picture = testing::PpmPicture;
using testing::CommandOutput;
using testing::DarkInk;
using testing::PopplerInstalled;

// Every entry of the plug-in's menu and the page it shows.
constexpr MenuEntry kEntries[] = {
    {1, 1, 19001}, {1, 2, 19002}, {1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19007}, {2, 3, 19008},
    {2, 4, 19009}, {3, 1, 19011}, {4, 1, 19016}, {4, 2, 19017}, {4, 3, 19018}, {4, 4, 19019}, {5, 1, 19039},
    {5, 2, 19040}, {6, 1, 19041}, {6, 2, 19042}, {6, 3, 19043}, {7, 1, 19045}, {7, 2, 19047}, {8, 1, 19049},
    {8, 2, 19050}, {8, 3, 19052}, {9, 1, 19053}, {9, 2, 19054}, {9, 3, 19055}, {9, 4, 19056},
};

constexpr int kMonitorPoll = 33;
// Page 4.1's loop test.
constexpr int kEnterLoopTest = 19003;
constexpr int kSendLoopTest = 19039;
// Page 5.1: the five acquisitions, the largest error, the print button.
constexpr int kAcquireButtons[] = {19000, 19001, 19002, 19003, 19039};
constexpr int kLargestErrorField = 19093;
constexpr int kPrintButton = 19054;
// Page 5.2: the header edits and what is typed into them, its write button.
const std::pair<int, std::string> kPrintHeader[] = {{19017, "压力变送器校准报告"}, {19007, "仪表厂"},
                                                    {19008, "KR-3051"},       {19009, "0.5"},
                                                    {19010, "张三"},           {19011, "李四"}};
constexpr int kWriteHeaderButton = 19000;
// Page 9.2 and its data-record print button.
constexpr int kSettingsPage = 19054;
constexpr int kDataPrintButton = 19001;
// Sarnive's page of a saved file.
constexpr int kOfflinePage = 22000;
constexpr int kDownloadButton = 22002;
constexpr const char* kDownloadQuestion = "是否下载组态数据!";

fs::path Artefacts() {
    const fs::path dir = TAVRIX_ARTEFACT_DIR;
    fs::create_directories(dir);
    return dir;
}

std::string ReadAll(const fs::path& path) { return testing::ReadWholeFile(path); }

std::map<std::string, std::string> UserData(const fs::path& file) {
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : ini::ReadSection(file, "UserData")) out[k] = v;
    return out;
}

struct Language {
    const char* setting;
    const char* tag;
};
void PrintTo(const Language& language, std::ostream* os) { *os << language.setting; }

class AcceptanceRun : public window::testing::AcceptanceRunBase<host::UiPrompts> {
protected:

    void Start(const std::string& language = "Simple Chinese") {
        ASSERT_NO_FATAL_FAILURE(
            MakeProgramFolder("tavrix-acceptance", {"Kestrin_RP.so", "Sarnive.so", "DEVICE.CFG"}));
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel("kestrin", 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator), language));
        dlg_->Move(0, 0);
        ui::ServePosted();
    }

    std::size_t PollsSent() const { return TimesSent(kMonitorPoll); }

    void ExpectModelAnswersEverythingSent(const std::string& where) {
        AcceptanceRunBase::ExpectModelAnswersEverythingSent("kestrin", where);
    }
};

class AcceptanceWalk : public AcceptanceRun, public ::testing::WithParamInterface<Language> {};

TEST_P(AcceptanceWalk, EveryEntryShowsItsPage) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().setting));
    ASSERT_NO_FATAL_FAILURE(WalkEveryEntry(kEntries, "kestrin", GetParam().tag, Artefacts(), "acceptance"));
}

INSTANTIATE_TEST_SUITE_P(Languages, AcceptanceWalk,
                         ::testing::Values(Language{"Simple Chinese", "zh"}, Language{"English", "en"}),
                         [](const ::testing::TestParamInfo<Language>& i) { return std::string(i.param.tag); });

// The monitor polls while "在线保存" runs: the file is the one saved with the
// monitor stopped; leaving the page ends its polling before the next page
// sends its first command.
TEST_F(AcceptanceRun, OnlineSaveWhileTheMonitorPolls) {
    ASSERT_NO_FATAL_FAILURE(Start());
    SearchAddressZero();
    ASSERT_NO_FATAL_FAILURE(ExpectTheMonitorLeavesTheOnlineSaveAlone(kMonitorPoll, 300));
}

// "在线保存", the instrument set up otherwise, "打开文件" with Sarnive and its
// download, "查找地址0" and "在线保存" again: the two files are equal but
// for the span, which the download does not write.
TEST_F(AcceptanceRun, SaveChangeDownloadAndSaveAgain) {
    ASSERT_NO_FATAL_FAILURE(Start());
    SearchAddressZero();
    const fs::path first = folder_ / "first.tva";
    ASSERT_NO_FATAL_FAILURE(SaveOnline(first));

    sim_->updateState([](sim::InstrumentState& s) {
        s.tag = "OTHER";
        s.descriptor = "CHANGED";
        s.message = "NOT THE SAVED ONE";
        s.date = {1, 2, 110};
        s.finalAssembly = 1;
        s.damping = 8.0f;
        s.transferFunction = 1;
        s.upperRange = 50.0f;
        s.lowerRange = 10.0f;
        s.alarmSelect = 1;
        sim::pressure::SetModuleData(s, 7, 7);
    });

    // "打开文件": "继续" to the question, the saved file in the dialog.
    ui::test::OnModal(host::kHostMessageDialogId, [](ui::Dialog& box) { ui::test::Click(box, host::kHostButtonLeft); });
    ui::test::ExpectMenu(kCmdOpenFile);
    ui::test::ExpectFileDialog(first.string());
    ASSERT_TRUE(ui::test::Click(*dlg_, kFileMenuButton));
    ui::ServePosted();
    ASSERT_TRUE(program_->App().Session().OfflineOpen());
    const ui::Window offline = ui::test::FindDialog(kOfflinePage);
    ASSERT_FALSE(offline.IsNull());
    ASSERT_TRUE(offline.IsShownOnScreen());
    const fs::path shot = Artefacts() / "acceptance_offline_page.png";
    ASSERT_TRUE(ui::test::Screenshot(*dlg_, shot.string()));
    EXPECT_GT(ShareOfBackground(ui::test::GrabWindow(*dlg_), offline, kPageBackground), 0.5);

    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdYes, kDownloadQuestion);
    ASSERT_TRUE(ui::test::Click(offline.Child(kDownloadButton)));
    ui::ServePosted();
    EXPECT_FALSE(sim_->requestsToUs().empty());
    ExpectModelAnswersEverythingSent("the download");

    // Searching again gives Sarnive up after its question.
    ui::test::OnModal(host::kHostMessageDialogId, [](ui::Dialog& box) { ui::test::Click(box, host::kHostButtonLeft); });
    SearchAddressZero();
    const fs::path second = folder_ / "second.tva";
    ASSERT_NO_FATAL_FAILURE(SaveOnline(second));

    std::map<std::string, std::string> a = UserData(first), b = UserData(second);
    ASSERT_EQ(a.size(), 27u);
    std::set<std::string> differ;
    for (const auto& [key, value] : a)
        if (b[key] != value) differ.insert(key);
    EXPECT_EQ(differ, std::set<std::string>{}) << ::testing::PrintToString(differ);
    EXPECT_EQ(b["StationTag"], a["StationTag"]);
}

// Page 5.1: five rows acquired from the instrument, the report printed from
// the preview into a PDF, which shows the frame, the table, the curve, the
// red diamond and the verdict.
TEST_F(AcceptanceRun, LinearityReportPrintedToAPdf) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Errors 0, 0.1, 0.25, -0.1, 0 (% of span): a pass.
    sim_->updateState([](sim::InstrumentState& s) {
        sim::pressure::ScriptLoopReadings(
            s, {{0.0f, 4.0f}, {25.0f, 8.016f}, {50.0f, 12.04f}, {75.0f, 15.984f}, {100.0f, 20.0f}});
    });
    SearchAddressZero();

    // The report's header on page 5.2, typed in and written.
    ASSERT_NO_FATAL_FAILURE(ClickEntry(5, 2));
    const ui::Window header = ui::test::FindDialog(19040);
    ASSERT_FALSE(header.IsNull());
    for (const auto& [id, text] : kPrintHeader) {
        ui::Window edit = header.Child(id);
        edit.SetFocus();
        edit.SetText("");   // the old text selected and deleted
        ui::test::Type(edit, text);
        EXPECT_EQ(edit.GetText(), text) << id;
    }
    ASSERT_TRUE(ui::test::Click(header.Child(kWriteHeaderButton)));
    ui::ServePosted();
    EXPECT_EQ(ini::ReadString(folder_ / "Data.tva", "Kestrin_RP_PRINT", "Precision", "?", ini::kNoCut), "0.5");

    ASSERT_NO_FATAL_FAILURE(ClickEntry(5, 1));
    const ui::Window page = ui::test::FindDialog(19039);
    ASSERT_FALSE(page.IsNull());
    for (int id : kAcquireButtons) ASSERT_TRUE(ui::test::Click(page.Child(id))) << id;
    ui::ServePosted();
    EXPECT_EQ(page.Child(kLargestErrorField).GetText(), "0.250");
    ASSERT_TRUE(ui::test::Screenshot(*dlg_, (Artefacts() / "acceptance_linearity_page.png").string()));

    const fs::path pdf = Artefacts() / "acceptance_calibration_report.pdf";
    fs::remove(pdf);
    ui::test::ExpectPrintPreviewToPdf(pdf.string());
    ASSERT_TRUE(ui::test::Click(page.Child(kPrintButton)));
    ui::ServePosted();
    EXPECT_TRUE(dlg_->IsVisible());
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
    if (!PopplerInstalled()) GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are needed to look into the PDF";

    std::string text = CommandOutput("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    EXPECT_NE(text.find("变送器校准报告"), std::string::npos) << text;   // 力 comes out as a radical
    EXPECT_NE(text.find("合格"), std::string::npos) << text;
    EXPECT_EQ(text.find("不合格"), std::string::npos) << text;
    const std::string stem = (Artefacts() / "acceptance_calibration_report").string();
    ASSERT_EQ(std::system(("pdftoppm -r 100 -singlefile '" + pdf.string() + "' '" + stem + "'").c_str()), 0);
    Picture p;
    ASSERT_TRUE(p.Load(stem + ".ppm"));
    testing::ExpectCalibrationReportPicture(p);
}

// The data record of page 9.2 printed into a second PDF.
TEST_F(AcceptanceRun, SensorDataRecordPrintedToAPdf) {
    ASSERT_NO_FATAL_FAILURE(Start());
    SearchAddressZero();
    ASSERT_NO_FATAL_FAILURE(ClickEntry(9, 2));
    const ui::Window page = ui::test::FindDialog(kSettingsPage);
    ASSERT_FALSE(page.IsNull());

    const fs::path pdf = Artefacts() / "acceptance_data_record.pdf";
    fs::remove(pdf);
    ui::test::ExpectPrintPreviewToPdf(pdf.string());
    ASSERT_TRUE(ui::test::Click(page.Child(kDataPrintButton)));
    ui::ServePosted();
    EXPECT_TRUE(dlg_->IsVisible());
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
    if (!PopplerInstalled()) GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are needed to look into the PDF";

    std::string text = CommandOutput("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
    const std::string ideographicSpace = "\u3000";
    for (std::size_t at; (at = text.find(ideographicSpace)) != std::string::npos;) text.erase(at, ideographicSpace.size());
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    EXPECT_NE(text.find("数据记录"), std::string::npos) << text;
    EXPECT_NE(text.find("设备编号"), std::string::npos) << text;
    EXPECT_NE(text.find("变送器量程"), std::string::npos) << text;
    EXPECT_EQ(text.find("Notfound"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;

    const std::string stem = (Artefacts() / "acceptance_data_record").string();
    ASSERT_EQ(std::system(("pdftoppm -r 100 -singlefile '" + pdf.string() + "' '" + stem + "'").c_str()), 0);
    Picture p;
    ASSERT_TRUE(p.Load(stem + ".ppm"));
    EXPECT_NEAR(p.width, 827, 2);   // A4 at 100 dpi
    EXPECT_NEAR(p.height, 1169, 2);
    const double borderLeft = 100.0 / 4960 * 100;   // 100 device units of 600 dpi
    EXPECT_TRUE(p.Near(borderLeft, 50, 2, DarkInk)) << "border";
    EXPECT_TRUE(p.Near(50, 3.5, 2, DarkInk)) << "title";
}

// A loop test running on page 4.1 when the main window is closed: the fixed
// current 0 goes to the instrument before the port closes.
TEST_F(AcceptanceRun, ClosingDuringALoopTestEndsIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    SearchAddressZero();
    ASSERT_NO_FATAL_FAILURE(ExpectClosingEndsTheLoopTest({kEnterLoopTest, kSendLoopTest}, "回路电流测试未退出"));
}

}  // namespace
}  // namespace acceptance_run_test
}  // namespace tvx::window
