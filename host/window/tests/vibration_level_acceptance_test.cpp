// The acceptance run of the vibration and the displacer-family plug-ins:
// Tavrix as a technician uses it, with Kalvent.so, Quellan.so and Rostiv.so
// from a program folder of their own (with Template.docx and the language
// files as installed), against the simulated "kalvent", "quellan" and
// "rostiv" instruments on a pseudo-terminal. Only the user's roads are
// taken: the poll menu, the left-hand menu, the pages' buttons and lists,
// the file dialogs; every question is answered by script.
//
// The pictures, reports, documents and PDFs of the run are kept in the
// build's artefacts folder and checked there.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui_prompts.h"
#include "device_model.h"
#include "tvx/document/testing/docx_reader.h"
#include "kalvent_report_instrument.h"
#include "plugin_tests/golden_text.h"
#include "plugin_tests/report_pages.h"
#include "level/level_commands.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/wire/hart_timing.h"
#include "tvx/ini/ini.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "vibration/vibration_commands.h"
#include "window/main_dlg.h"
#include "window/testing/pdf_checks.h"
#include "window/testing/plugin_acceptance_run.h"

namespace tvx::window::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr AcceptancePlugin kKalvent{"Kalvent", "kalvent", 18};
constexpr AcceptancePlugin kQuellan{"Quellan", "quellan", 21};
constexpr AcceptancePlugin kRostiv{"Rostiv", "rostiv", 17};

constexpr int kMonitorPoll = 33, kKeyPoll = 244;
// Page 4.1's loop test at 8 mA: into the test, 8 mA, send.
constexpr std::initializer_list<int> kLoopTestAtEightMilliamps = {19003, 19106, 19039};

// Kalvent's pages.
constexpr int kKalventMonitorPage = 19011, kKalventRangePage = 19006;
constexpr const char* kKalventLoopTestLeft = "回路电流测试未退出，系统将自动退出!!!";
// 7.1, the amplitude calibration of V-S: its rows, the capture popup.
constexpr int kAmplitudePage = 19049, kAmplitudeType = 19018, kAmplitudeCount = 19019, kAmplitudeRead = 19053,
              kAmplitudeDownload = 19054, kAmplitudeState = 19051, kVsAmplitude = 19031;
constexpr std::array<int, 3> kVsCollected{19020, 19021, 19022};
constexpr std::array<int, 3> kVsStandard{19025, 19026, 19027};
constexpr std::array<int, 3> kVsAcquire{19004, 19005, 19006};
constexpr int kCapturePopup = 19063, kCaptureValue = 19007;
constexpr int kVsType = 1;
// 5.1 and 5.2: the linearity test and its print header.
constexpr int kLinearityPage = 19039, kPrintReport = 19054, kHeaderPage = 19040, kWriteHeader = 19000;
constexpr std::array<int, 5> kLinearityAcquire{19000, 19001, 19002, 19003, 19039};
constexpr std::array<int, 5> kLinearityErrors{19091, 19092, 19093, 19094, 19095};
const std::pair<int, std::string> kKalventHeader[] = {{19017, "振动变送器校准报告"}, {19007, "仪表厂"},
                                                      {19008, "KV-100"},            {19009, "0.5"},
                                                      {19010, "张三"},              {19011, "李四"}};
// 8.1 and its report.
constexpr int kKalventSettingsPage = 19054, kSaveReport = 19001;

// The layer's pages.
constexpr int kKeyPage = 19043, kKeyStart = 19000;
constexpr const char* kKeyTestLeft = "未退出按键检测，系统将自动退出!";

fs::path RunArtefacts() {
    const fs::path dir = TAVRIX_ARTEFACT_DIR;
    fs::create_directories(dir);
    return dir;
}

std::string Fixed3(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

class VibrationLevelRun : public PluginAcceptanceRun {
protected:
    // The three plug-ins in the program folder, `plugin`'s instrument on
    // the line.
    void Start(const AcceptancePlugin& plugin, const std::string& language = kChineseRun.setting) {
        model_ = plugin.model;
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(
            std::string("tavrix-") + plugin.model,
            {"Kalvent.so", "Quellan.so", "Rostiv.so", "DEVICE.CFG", "Template.docx"}));
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel(plugin.model, 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator), language));
        dlg_->Move(0, 0);
        ui::ServePosted();
    }
    static void Press(const ui::Window& page, int id) {
        ASSERT_TRUE(ui::test::Click(page.Child(id))) << id;
        ui::ServePosted();
    }
    static void TypeInto(const ui::Window& page, int id, const std::string& text) {
        testing::TypeInto(page.Child(id), text);
    }
    // The commands sent since the last clear from the first one that is
    // not `poll` on.
    std::vector<int> FromFirstOtherThan(int poll) const {
        const std::vector<int> sent = CommandsSent();
        const auto first = std::find_if(sent.begin(), sent.end(), [poll](int c) { return c != poll; });
        return std::vector<int>(first, sent.end());
    }
    // The main window closed with the close box: the dialog ends, the port
    // is closed and no page is left.
    void CloseTheProgram() {
        ASSERT_TRUE(ui::test::Click(*dlg_, kCloseButton));
        ui::ServePosted();
        EXPECT_EQ(dlg_->EndResult(), ui::kIdCancel);
        EXPECT_FALSE(program_->App().PortOpen());
    }
};

// ---- Every entry of the three menus ----

struct VibrationLevelWalkCase {
    AcceptancePlugin plugin;
    AcceptanceLanguage language;
};
void PrintTo(const VibrationLevelWalkCase& c, std::ostream* os) { *os << c.plugin.word << " " << c.language.tag; }

class VibrationLevelWalk : public VibrationLevelRun, public ::testing::WithParamInterface<VibrationLevelWalkCase> {};

TEST_P(VibrationLevelWalk, EveryEntryShowsItsPage) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().plugin, GetParam().language.setting));
    ASSERT_NO_FATAL_FAILURE(WalkEveryMenuEntry(GetParam().plugin, GetParam().language));
}

// Quellan and Rostiv always speak Chinese.
INSTANTIATE_TEST_SUITE_P(Plugins, VibrationLevelWalk,
                         ::testing::Values(VibrationLevelWalkCase{kKalvent, kChineseRun},
                                           VibrationLevelWalkCase{kKalvent, kEnglishRun},
                                           VibrationLevelWalkCase{kQuellan, kChineseRun},
                                           VibrationLevelWalkCase{kRostiv, kChineseRun}),
                         [](const ::testing::TestParamInfo<VibrationLevelWalkCase>& i) {
                             return std::string(i.param.plugin.word) + "_" + i.param.language.tag;
                         });

// ---- Kalvent ----

// The monitor polls once a second; a switch to 2.1 ends the polling before
// 2.1 sends its first command, and no poll follows. Each poll comes at least
// the pause after the last byte of the answer before it (the instrument's
// own record: the program cannot have had that byte earlier); how close the
// period keeps to the pause is tavrix-monitor-bench's figure.
TEST_F(VibrationLevelRun, KalventsMonitorEndsBeforeTheRangePageSendsItsFirstCommand) {
    ASSERT_NO_FATAL_FAILURE(Start(kKalvent));
    // The polls, counted by the instrument (the count outlives its log's clearing).
    std::atomic<std::size_t> polls{0};
    const std::optional<sim::DeviceModel> model = sim::ModelRegistry::Builtin().make(kKalvent.model);
    ASSERT_TRUE(model);
    sim::CommandEntry poll = model->commands.at(kMonitorPoll);
    const sim::CommandHandler answer = poll.handler;
    poll.handler = [&polls, answer](sim::InstrumentState& s, const sim::Request& r) {
        ++polls;
        return answer(s, r);
    };
    sim_->registerHandler(kMonitorPoll, poll);
    const auto pollCount = [&] { return polls.load(); };
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ClickEntry(3, 1));
    EXPECT_EQ(ThePage().Id(), kKalventMonitorPage);
    ASSERT_TRUE(ui::WaitServing([&] { return pollCount() >= 3; }, 20s));
    std::vector<sim::RequestRecord> monitored = sim_->requestsToUs();
    std::erase_if(monitored, [](const sim::RequestRecord& r) { return r.command != kMonitorPoll; });

    sim_->clearRequests();
    ASSERT_NO_FATAL_FAILURE(ClickEntry(2, 1));
    EXPECT_EQ(ThePage().Id(), kKalventRangePage);
    const std::size_t pollsAtTheSwitch = pollCount();
    // 2.2 and back to 2.1: time for a poll to come, if one still would.
    ASSERT_NO_FATAL_FAILURE(ClickEntry(2, 2));
    ASSERT_NO_FATAL_FAILURE(ClickEntry(2, 1));
    const std::vector<int> after = FromFirstOtherThan(kMonitorPoll);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), 14) << ::testing::PrintToString(CommandsSent());
    EXPECT_EQ(std::count(after.begin(), after.end(), kMonitorPoll), 0) << ::testing::PrintToString(CommandsSent());
    EXPECT_EQ(pollCount(), pollsAtTheSwitch);
    const auto pause = hart::wire::HartTiming::FromEnvironment().ms(1000.0);
    ASSERT_GE(monitored.size(), 3u);
    for (std::size_t i = 1; i < monitored.size(); ++i) {
        ASSERT_TRUE(monitored[i - 1].answerLastByte) << "poll " << i - 1;
        EXPECT_GE(monitored[i].receivedAt - *monitored[i - 1].answerLastByte, pause) << "poll " << i;
    }
    sim_->registerHandler(kMonitorPoll, model->commands.at(kMonitorPoll));
}

// The V-S calibration of three points captured through the popup and
// downloaded; read back on a new show of the page, it shows the same.
TEST_F(VibrationLevelRun, KalventsAmplitudeCalibrationIsCapturedDownloadedAndReadBack) {
    ASSERT_NO_FATAL_FAILURE(Start(kKalvent));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ui::Window page = ShowEntry(7, 1, kAmplitudePage);
    ASSERT_FALSE(page.IsNull());
    ASSERT_TRUE(ui::test::Select(page.Child(kAmplitudeType), kVsType));
    ui::ServePosted();
    ASSERT_TRUE(ui::test::Select(page.Child(kAmplitudeCount), 1));   // 3 points
    ui::ServePosted();
    EXPECT_EQ(sim::vibration::StoredVibrationSettings(sim_->state()).measurementType, kVsType);
    TypeInto(page, kVsAmplitude, "12.5");
    const std::array<const char*, 3> standard{"10", "20", "30"};
    const std::array<float, 3> sensor{1.25f, 2.5f, 3.75f};
    for (std::size_t i = 0; i < 3; ++i) {
        TypeInto(page, kVsStandard[i], standard[i]);
        const float value = sensor[i];
        sim_->updateState([value](sim::InstrumentState& s) { sim::vibration::ScriptSensorValues(s, {value}); });
        std::string shown;
        ui::test::OnModal(kCapturePopup, [&shown](ui::Dialog& box) {
            ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 20s));
            shown = box.GetItemText(kCaptureValue);
            ui::test::Click(box, ui::kIdOk);
        });
        Press(page, kVsAcquire[i]);
        EXPECT_EQ(shown, Fixed3(value)) << i;
        EXPECT_EQ(page.Child(kVsCollected[i]).GetText(), Fixed3(value)) << i;
    }
    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdYes);
    Press(page, kAmplitudeDownload);
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_EQ(page.Child(kAmplitudeState).GetText(), "已经过3点校准");
    ExpectModelAnswersEverythingSent("the download");

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = ShowEntry(7, 1, kAmplitudePage);
    EXPECT_EQ(page.Child(kVsAmplitude).GetText(), "");
    Press(page, kAmplitudeRead);
    EXPECT_EQ(page.Child(kAmplitudeType).GetText(), "V-S:速度积分位移");
    EXPECT_EQ(page.Child(kAmplitudeCount).GetText(), "3");
    EXPECT_EQ(page.Child(kAmplitudeState).GetText(), "已经过3点校准");
    EXPECT_EQ(page.Child(kVsAmplitude).GetText(), "12.500");
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(page.Child(kVsCollected[i]).GetText(), Fixed3(sensor[i])) << i;
        EXPECT_EQ(page.Child(kVsStandard[i]).GetText(), Fixed3(std::stod(standard[i]))) << i;
    }
    EXPECT_TRUE(ui::test::MessageBoxes().size() == 1u);
    ExpectModelAnswersEverythingSent("the read");
}

// Five rows acquired on 5.1, the report printed from the preview into a
// PDF and pictured: the frame, the table, the curve, the red stamp and the
// verdict.
TEST_F(VibrationLevelRun, KalventsLinearityReportIsPrintedToAPdf) {
    ASSERT_NO_FATAL_FAILURE(Start(kKalvent));
    // Errors 0, 0.1, 0.25, -0.1, 0 (% of span): a pass at 0.5 %.
    sim_->updateState([](sim::InstrumentState& s) {
        s.lowerRange = 0.0f;
        s.upperRange = 20.0f;
        s.transferFunction = 0;
        sim::pressure::ScriptLoopReadings(
            s, {{0.0f, 4.0f}, {5.0f, 8.016f}, {10.0f, 12.04f}, {15.0f, 15.984f}, {20.0f, 20.0f}});
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window header = ShowEntry(5, 2, kHeaderPage);
    ASSERT_FALSE(header.IsNull());
    for (const auto& [id, text] : kKalventHeader) TypeInto(header, id, text);
    Press(header, kWriteHeader);
    ini::testing::ClearReadCache();
    EXPECT_EQ(ini::ReadString(folder_ / "Data.tva", "PRINT", "Precision", "?", ini::kNoCut), "0.5");

    const ui::Window page = ShowEntry(5, 1, kLinearityPage);
    ASSERT_FALSE(page.IsNull());
    for (int id : kLinearityAcquire) Press(page, id);
    EXPECT_EQ(page.Child(kLinearityErrors[2]).GetText(), "0.250");
    const std::string stem = (RunArtefacts() / "acceptance_kalvent_calibration_report").string();
    ASSERT_TRUE(ui::test::Screenshot(*dlg_, stem + "_page.png"));

    const std::string pdf = stem + ".pdf";
    fs::remove(pdf);
    ui::test::ExpectPrintPreviewToPdf(pdf);
    Press(page, kPrintReport);
    EXPECT_TRUE(dlg_->IsVisible());
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(ReadWholeFile(pdf).substr(0, 5), "%PDF-");
    ExpectModelAnswersEverythingSent("the linearity test");
    if (!PopplerInstalled()) GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are needed to look into the PDF";
    const std::string text = PdfTextWithoutSpaces(pdf);
    for (const char* line : {"校准报告", "KV-100", "V-V:速度", "核验员：李四", "合格"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("不合格"), std::string::npos) << text;
    PpmPicture p;
    ASSERT_TRUE(RasterisePdf(pdf, &p));
    ExpectCalibrationReportPicture(p);
}

// The device data report of 8.1 saved: the golden one but for its time.
TEST_F(VibrationLevelRun, KalventsDeviceDataReportIsTheGoldenOne) {
    ASSERT_NO_FATAL_FAILURE(Start(kKalvent));
    sim_->updateState([](sim::InstrumentState& s) { kalvent::testing::SetReportInstrument(s); });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window page = ShowEntry(8, 1, kKalventSettingsPage);
    ASSERT_FALSE(page.IsNull());
    const fs::path report = RunArtefacts() / "acceptance_kalvent_device_report.txt";
    fs::remove(report);
    ui::test::ExpectFileDialog(report.string());
    Press(page, kSaveReport);
    ASSERT_TRUE(fs::exists(report));
    const std::string golden = plugin_tests::GoldenText(KALVENT_GOLDEN_DIR, "kalvent_report.txt");
    EXPECT_EQ(plugin_tests::AtGoldenTime(ReadWholeFile(report), golden), golden);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ExpectModelAnswersEverythingSent("the report");
}

// ---- The inspection record of Quellan and Rostiv ----

// Entry 5.1: the record inside its host page, its buttons and cells.
constexpr int kRecordHostPage = 19039, kRecord = 19096;
constexpr int kProductName = 19057, kModelField = 19064, kCalculate = 19053, kSaveTemplate = 19083,
              kLoadTemplate = 19133, kExportRecord = 19039, kBasicError = 19210;
constexpr std::array<int, 5> kRecordCapture{19000, 19001, 19002, 19003, 19004};
constexpr std::array<int, 5> kFirstDownStroke{19073, 19084, 19085, 19086, 19087};

// The rows of a .docx document as python-docx (the reader the word
// processor's users have) reads them through `python`: each paragraph, then
// each table row, its cells joined by '|'.
std::vector<std::string> DocumentRows(const std::string& python, const fs::path& docx) {
    const fs::path listing = fs::path(docx).replace_extension(".rows.txt");
    const std::string command =
        python +
        " -c \"import docx,sys; d=docx.Document(sys.argv[1]); "
        "[print(p.text.replace(chr(10), ' ')) for p in d.paragraphs]; "
        "[print('|'.join(c.text.replace(chr(10), ' ') for c in r.cells)) for t in d.tables for r in t.rows]\" '" +
        docx.string() + "' > '" + listing.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    std::vector<std::string> rows;
    std::istringstream in(ReadWholeFile(listing));
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

// The cells of the first row whose first cell is `label`.
std::vector<std::string> RowOf(const std::vector<std::string>& rows, const std::string& label) {
    for (const std::string& row : rows) {
        std::vector<std::string> cells;
        std::string cell;
        for (char c : row + "|") {
            if (c != '|') {
                cell.push_back(c);
                continue;
            }
            cells.push_back(cell);
            cell.clear();
        }
        if (!cells.empty() && cells.front() == label) return cells;
    }
    return {};
}

// No marker of the template ("x0XXX", "X17", "x42") stands in the rows.
void ExpectNoMarkerLeft(const std::vector<std::string>& rows) {
    const std::regex marker("(^|[^A-Za-z0-9_])[xX][0-9]+X*($|[^A-Za-z0-9_])");
    for (const std::string& row : rows) EXPECT_FALSE(std::regex_search(row, marker)) << row;
}

// "生成检验记录单" on `record` into `file`.
void ExportRecord(const ui::Window& record, const fs::path& file) {
    fs::remove(file);
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(ui::test::Click(record.Child(kExportRecord)));
    ui::ServePosted();
    EXPECT_TRUE(fs::exists(file)) << file;
}

// One stroke captured over the five rows, kept in a template and loaded
// again, "计算", and the record exported as a document and as a PDF: the
// document read by python-docx has the texts at their places, the PDF the
// product name.
TEST_F(VibrationLevelRun, QuellansInspectionRecordGoesIntoADocumentAndAPdf) {
    ASSERT_NO_FATAL_FAILURE(Start(kQuellan));
    sim_->updateState([](sim::InstrumentState& s) {
        s.lowerRange = 0.0f;
        s.upperRange = 100.0f;
        sim::pressure::ScriptLoopReadings(
            s, {{0.1f, 4.016f}, {25.2f, 8.032f}, {50.0f, 12.0f}, {74.9f, 15.984f}, {100.0f, 20.0f}});
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window host = ShowEntry(5, 1, kRecordHostPage);
    ASSERT_FALSE(host.IsNull());
    const ui::Window record = ui::test::FindDialog(kRecord);
    ASSERT_FALSE(record.IsNull());
    const std::array<const char*, 5> captured{"0.10", "25.20", "50.00", "74.90", "100.00"};
    for (std::size_t i = 0; i < 5; ++i) {
        Press(record, kRecordCapture[i]);
        EXPECT_EQ(record.Child(kFirstDownStroke[i]).GetText(), captured[i]) << i;
    }
    const std::string product = "浮筒液位变送器UTD-20";
    TypeInto(record, kProductName, product);
    TypeInto(record, kModelField, "UTD-20");
    const fs::path templ = folder_ / "utd20.tep";
    ui::test::ExpectFileDialog(templ.string());
    Press(record, kSaveTemplate);
    ASSERT_TRUE(fs::exists(templ));
    TypeInto(record, kProductName, "另一台");
    ui::test::ExpectFileDialog(templ.string());
    Press(record, kLoadTemplate);
    EXPECT_EQ(record.Child(kProductName).GetText(), product);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(record.Child(kFirstDownStroke[i]).GetText(), captured[i]) << i;
    Press(record, kCalculate);
    const std::string basicError = record.Child(kBasicError).GetText();
    EXPECT_EQ(basicError, "0.200 %");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());

    const fs::path docx = RunArtefacts() / "acceptance_quellan_inspection_record.docx";
    ASSERT_NO_FATAL_FAILURE(ExportRecord(record, docx));
    const fs::path pdf = RunArtefacts() / "acceptance_quellan_inspection_record.pdf";
    ASSERT_NO_FATAL_FAILURE(ExportRecord(record, pdf));
    EXPECT_EQ(ReadWholeFile(pdf).substr(0, 5), "%PDF-");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ExpectModelAnswersEverythingSent("the inspection record");

    TVX_DOCX_READER_OR_END(python);
    const std::vector<std::string> rows = DocumentRows(python, docx);
    ExpectNoMarkerLeft(rows);
    EXPECT_EQ(RowOf(rows, "产品名称:").at(1), product);
    EXPECT_EQ(RowOf(rows, "型号规格:").at(1), "UTD-20");
    EXPECT_EQ(RowOf(rows, "基本误差").at(1), basicError);
    EXPECT_EQ(RowOf(rows, "0%").at(4), captured[0]);
    EXPECT_EQ(RowOf(rows, "100%").at(4), captured[4]);
    if (!PopplerInstalled()) GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the PDF";
    EXPECT_NE(PdfTextWithoutSpaces(pdf).find(product), std::string::npos) << PdfTextWithoutSpaces(pdf);
}

// Rostiv's record fills the same Template.docx through its own markers, a
// capital X found inside words without regard to case: every field at its
// place, Rostiv's range with three decimals, no marker left.
TEST_F(VibrationLevelRun, RostivsInspectionRecordFillsTheTemplateThroughItsOwnMarkers) {
    ASSERT_NO_FATAL_FAILURE(Start(kRostiv));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window host = ShowEntry(5, 1, kRecordHostPage);
    ASSERT_FALSE(host.IsNull());
    const ui::Window record = ui::test::FindDialog(kRecord);
    ASSERT_FALSE(record.IsNull());
    const std::string product = "浮球液位变送器UQC-10";
    TypeInto(record, kProductName, product);
    TypeInto(record, kModelField, "UQC-10");
    const fs::path docx = RunArtefacts() / "acceptance_rostiv_inspection_record.docx";
    ASSERT_NO_FATAL_FAILURE(ExportRecord(record, docx));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ExpectModelAnswersEverythingSent("the inspection record");
    TVX_DOCX_READER_OR_END(python);
    const std::vector<std::string> rows = DocumentRows(python, docx);
    ExpectNoMarkerLeft(rows);
    EXPECT_EQ(RowOf(rows, "产品名称:").at(1), product);
    EXPECT_EQ(RowOf(rows, "位号:").at(1), "LT-601");
    EXPECT_EQ(RowOf(rows, "型号规格:").at(1), "UQC-10");
    EXPECT_EQ(RowOf(rows, "LRV").at(1), "0.000 mm");
    EXPECT_EQ(RowOf(rows, "25%").at(1), "8.000");
    EXPECT_TRUE(std::regex_match(RowOf(rows, "检验日期").at(1), std::regex("\\d{4}年\\d{2}月\\d{2}日")));
}

// ---- Quellan's compensation and automatic configuration ----

// 7.2: the counts, the calibration level and temperatures, the rows'
// fields and acquire buttons, "继续未完校准".
constexpr int kTempCompPage = 19050, kTempCount = 19018, kLevelCount = 19019, kCalLevel = 19009,
              kContinueRecord = 19075;
constexpr std::array<int, 2> kCalTemps{19067, 19068};
constexpr std::array<int, 2> kSensorOuts{19012, 19016};
constexpr std::array<int, 2> kFirstLevels{19013, 19017};
constexpr std::array<int, 2> kRowAcquire{19001, 19002};

// Two rows of two temperatures at one level captured through the popup:
// the instrument's record is in TrimData.ini; after the program is closed
// and started again, "继续未完校准" brings the table back.
TEST_F(VibrationLevelRun, QuellansCompensationRecordIsContinuedAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(Start(kQuellan));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ui::Window page = ShowEntry(7, 2, kTempCompPage);
    ASSERT_FALSE(page.IsNull());
    ASSERT_TRUE(ui::test::Select(page.Child(kTempCount), 0));   // 2 temperatures
    ASSERT_TRUE(ui::test::Select(page.Child(kLevelCount), 0));  // 1 level
    ui::ServePosted();
    TypeInto(page, kCalLevel, "500");
    const std::array<const char*, 2> temps{"20", "60"};
    for (std::size_t r = 0; r < 2; ++r) TypeInto(page, kCalTemps[r], temps[r]);
    // The temperature sensor's outputs of the two rows, and the level each
    // row's popup reads (mm).
    constexpr std::uint8_t kSensorMode = 4, kLevelMode = 0;
    sim_->updateState([](sim::InstrumentState& s) { sim::level::ScriptModeReadings(s, kSensorMode, {1010.5f, 1052.25f}); });
    const std::array<float, 2> levels{480.0f, 520.0f};
    std::array<std::string, 2> sensor, level;
    for (std::size_t r = 0; r < 2; ++r) {
        const float at = levels[r];
        sim_->updateState([at](sim::InstrumentState& s) { sim::level::ScriptModeReadings(s, kLevelMode, {at}); });
        ui::test::OnModal(kCapturePopup, [](ui::Dialog& box) {
            ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 20s));
            ui::test::Click(box, ui::kIdOk);
        });
        Press(page, kRowAcquire[r]);
        EXPECT_TRUE(ui::test::ScriptsDone());
        sensor[r] = page.Child(kSensorOuts[r]).GetText();
        level[r] = page.Child(kFirstLevels[r]).GetText();
        EXPECT_FALSE(level[r].empty()) << r;
    }
    EXPECT_EQ(sensor, (std::array<std::string, 2>{"1010.500", "1052.250"}));
    EXPECT_NE(level[0], level[1]);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ExpectModelAnswersEverythingSent("the captures");

    const fs::path trim = folder_ / "TrimData.ini";
    ASSERT_TRUE(fs::exists(trim));
    ini::testing::ClearReadCache();
    const std::string section = "0";   // the first record of a new file
    EXPECT_EQ(ini::ReadString(trim, section, "IDC_TEMPPOINT", "?", ini::kNoCut), "2") << ReadWholeFile(trim);
    EXPECT_EQ(ini::ReadString(trim, section, "IDC_PRESSPOINT", "?", ini::kNoCut), "1");
    EXPECT_EQ(ini::ReadString(trim, section, "IDC_PRESS1", "?", ini::kNoCut), "500");
    EXPECT_EQ(ini::ReadString(trim, section, "IDC_TEMPSENSOR2", "?", ini::kNoCut), sensor[1]);
    EXPECT_EQ(ini::ReadString(trim, section, "IDC_PRESS2_1", "?", ini::kNoCut), level[1]);

    // Closed and started again on the same program folder and instrument.
    ASSERT_NO_FATAL_FAILURE(CloseTheProgram());
    dlg_.reset();
    link_.reset();
    program_.reset();
    ini::testing::ClearReadCache();
    ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(sim_)));
    dlg_->Move(0, 0);
    ui::ServePosted();
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    page = ShowEntry(7, 2, kTempCompPage);
    ASSERT_FALSE(page.IsNull());
    EXPECT_EQ(page.Child(kSensorOuts[0]).GetText(), "");
    Press(page, kContinueRecord);
    EXPECT_EQ(page.Child(kCalLevel).GetText(), "500");
    for (std::size_t r = 0; r < 2; ++r) {
        EXPECT_EQ(page.Child(kCalTemps[r]).GetText(), temps[r]) << r;
        EXPECT_EQ(page.Child(kSensorOuts[r]).GetText(), sensor[r]) << r;
        EXPECT_EQ(page.Child(kFirstLevels[r]).GetText(), level[r]) << r;
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// 9.3's ceramic run on an instrument whose front end is a ceramic sensor
// of 1000 mV: no box, the excitation "OFF" and the window of that output,
// 0 to 1367 mV, in the page and in the instrument.
TEST_F(VibrationLevelRun, QuellansCeramicConfigurationRunsToItsEnd) {
    constexpr int kAutoPage = 19056, kAutoStart = 19001, kAutoCeramic = 19102;
    constexpr int kAutoExcitation = 19007, kAutoLower = 19008, kAutoUpper = 19009;
    ASSERT_NO_FATAL_FAILURE(Start(kQuellan));
    sim_->updateState([](sim::InstrumentState& s) {
        sim::SignalSource ceramic;
        ceramic.millivolts = 1000.0f;
        sim::pressure::SetSensorSignal(s, ceramic);
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window page = ShowEntry(9, 3, kAutoPage);
    ASSERT_FALSE(page.IsNull());
    Press(page, kAutoCeramic);
    Press(page, kAutoStart);
    EXPECT_TRUE(ui::test::MessageBoxes().empty()) << ui::test::MessageBoxes().front().text;
    EXPECT_EQ(page.Child(kAutoExcitation).GetText(), "OFF");
    const sim::pressure::SensorConfig window = sim::pressure::StoredSensorConfig(sim_->state());
    EXPECT_EQ(page.Child(kAutoLower).GetText(), "0.000");
    EXPECT_FLOAT_EQ(window.lower, 0.0f);
    EXPECT_EQ(page.Child(kAutoUpper).GetText(), "1367.000");
    EXPECT_FLOAT_EQ(window.upper, 1367.0f);
    ExpectModelAnswersEverythingSent("the automatic configuration");
}

// ---- Rostiv's float data and user calibration ----

// 8.1: the float's depth, volume and weight, its material and type, the
// medium density and the model typed and written; read again on a new show
// of the page, the instrument gives back what was written.
TEST_F(VibrationLevelRun, RostivsFloatDataIsWrittenAndReadBack) {
    constexpr int kFloatPage = 19049, kFloatWrite = 19001, kMaterial = 19047, kFloatType = 19048, kModel = 19013;
    const std::pair<int, const char*> kNumbers[] = {{19008, "650.5"}, {19010, "312.25"}, {19011, "1.75"},
                                                    {19012, "998.2"}};
    ASSERT_NO_FATAL_FAILURE(Start(kRostiv));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ui::Window page = ShowEntry(8, 1, kFloatPage);
    ASSERT_FALSE(page.IsNull());
    for (const auto& [id, text] : kNumbers) TypeInto(page, id, text);
    TypeInto(page, kModel, "UQK-02");
    ASSERT_TRUE(ui::test::Select(page.Child(kMaterial), 1));
    ASSERT_TRUE(ui::test::Select(page.Child(kFloatType), 1));
    ui::ServePosted();
    const std::string material = page.Child(kMaterial).GetText(), type = page.Child(kFloatType).GetText();
    sim_->clearRequests();
    Press(page, kFloatWrite);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    const std::vector<int> sent = CommandsSent();
    for (int command : {145, 173, 175})
        EXPECT_NE(std::find(sent.begin(), sent.end(), command), sent.end()) << command;
    ExpectModelAnswersEverythingSent("the float data");

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = ShowEntry(8, 1, kFloatPage);
    for (const auto& [id, text] : kNumbers) EXPECT_EQ(page.Child(id).GetText(), Fixed3(std::stod(text))) << id;
    EXPECT_EQ(page.Child(kModel).GetText(), "UQK-02");
    EXPECT_EQ(page.Child(kMaterial).GetText(), material);
    EXPECT_EQ(page.Child(kFloatType).GetText(), type);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// 7.1 with the PV in inches: three points downloaded (the standard values
// in millimetres), read back on a new show in inches.
TEST_F(VibrationLevelRun, RostivsUserCalibrationInInchesIsDownloadedAndReadBack) {
    constexpr int kUserPage = 19045, kUserCount = 19018, kUserRead = 19000, kUserDownload = 19001,
                  kUserCalibrated = 19055, kUserPoints = 19057;
    constexpr std::array<int, 3> kUserCollected{19011, 19012, 19013};
    constexpr std::array<int, 3> kUserStandard{19016, 19017, 19050};
    constexpr std::uint8_t kInch = 47;
    ASSERT_NO_FATAL_FAILURE(Start(kRostiv));
    sim_->updateState([](sim::InstrumentState& s) { s.pvUnit = s.rangeUnit = kInch; });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ui::Window page = ShowEntry(7, 1, kUserPage);
    ASSERT_FALSE(page.IsNull());
    ASSERT_TRUE(ui::test::Select(page.Child(kUserCount), 1));   // 3 points
    ui::ServePosted();
    const std::array<const char*, 3> collected{"3.2", "7.9", "12.4"}, standard{"1", "2", "4.5"};
    for (std::size_t i = 0; i < 3; ++i) {
        TypeInto(page, kUserCollected[i], collected[i]);
        TypeInto(page, kUserStandard[i], standard[i]);
    }
    GoOnAtTheNextQuestion();
    Press(page, kUserDownload);
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_EQ(page.Child(kUserCalibrated).GetText(), "是");
    EXPECT_EQ(page.Child(kUserPoints).GetText(), "3点");
    EXPECT_FLOAT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 5, 2).pairs[1].value, 4.5f * 25.4f) << "4.5 inch in mm";
    ExpectModelAnswersEverythingSent("the download");

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = ShowEntry(7, 1, kUserPage);
    Press(page, kUserRead);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(page.Child(kUserStandard[i]).GetText(), Fixed3(std::stod(standard[i]))) << i;
        EXPECT_EQ(page.Child(kUserCollected[i]).GetText(), Fixed3(std::stod(collected[i]))) << i;
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// ---- Closing the program during a loop test or a key test ----

// A loop test running on 4.1 when the main window is closed: the box, and
// 40 with 0 to the instrument before the port closes.
TEST_F(VibrationLevelRun, ClosingDuringKalventsLoopTestEndsIt) {
    ASSERT_NO_FATAL_FAILURE(Start(kKalvent));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ExpectClosingEndsTheLoopTest(kLoopTestAtEightMilliamps, kKalventLoopTestLeft));
    EXPECT_FALSE(program_->App().PortOpen());
}

// A key test polling on Quellan's 6.2 when the main window is closed: the
// thread ends before the port closes and the page goes with the plug-in.
TEST_F(VibrationLevelRun, ClosingDuringQuellansKeyTestEndsIt) {
    ASSERT_NO_FATAL_FAILURE(Start(kQuellan));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window page = ShowEntry(6, 2, kKeyPage);
    ASSERT_FALSE(page.IsNull());
    Press(page, kKeyStart);
    ASSERT_TRUE(ui::WaitServing([&] { return TimesSent(kKeyPoll) >= 3; }, 20s));
    ui::test::ExpectMessageBox(ui::kIdOk, kKeyTestLeft);
    ASSERT_NO_FATAL_FAILURE(CloseTheProgram());
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_TRUE(ui::test::FindDialog(kKeyPage).IsNull());
    EXPECT_EQ(CommandsSent().back(), kKeyPoll) << "nothing but the polls";
}

}  // namespace
}  // namespace tvx::window::testing
