// The acceptance run of the level and flow plug-ins: Tavrix as a technician
// uses it, with the whole Nalbet or Wendrik plug-in from a program folder of
// its own, against the simulated "nalbet" or "wendrik" instrument on a
// pseudo-terminal. Only the user's roads are taken: the poll menu, the
// left-hand menu, the pages' buttons and the file dialogs; every question
// and the access-word prompt are answered by script.
//
// The pictures, reports and PDFs of the run are kept in the build's
// artefacts folder and checked there.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/ui_prompts.h"
#include "flow/flow_commands.h"
#include "level/level_commands.h"
#include "plugin_tests/golden_text.h"
#include "plugin_tests/loaded_plugin.h"
#include "pressure/pressure_commands.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/acceptance_run.h"
#include "window/testing/five_point_report.h"
#include "window/testing/page_steps.h"

namespace tvx::window {
namespace level_flow_acceptance_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::MenuEntry;

// The menus of the two plug-ins and the pages they show.
constexpr MenuEntry kNalbetEntries[] = {
    {1, 1, 19001}, {1, 2, 19002}, {1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19007}, {2, 3, 19008},
    {2, 4, 19009}, {3, 1, 19011}, {4, 1, 19016}, {4, 2, 19017}, {4, 3, 19018}, {4, 4, 19019}, {5, 1, 19039},
    {5, 2, 19040}, {6, 1, 19041}, {6, 2, 19042}, {6, 3, 19043}, {7, 1, 19045}, {7, 2, 19050}, {7, 3, 19047},
    {8, 1, 19049}, {9, 1, 19053}, {9, 2, 19054}, {9, 3, 19056},
};
constexpr MenuEntry kWendrikEntries[] = {
    {1, 1, 19001}, {1, 2, 19002}, {1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19007}, {2, 3, 19008},
    {2, 4, 19009}, {3, 1, 19011}, {4, 1, 19016}, {4, 2, 19018}, {5, 1, 19039}, {5, 2, 19040}, {6, 1, 19041},
    {6, 2, 19042}, {6, 3, 19043}, {7, 1, 19045}, {7, 2, 19047}, {8, 1, 19049}, {9, 1, 19054},
};

constexpr int kMonitorPoll = 33;
// Page 4.1's loop test: into the test, 8 mA, send.
constexpr int kEnterLoopTest = 19003, kEightMilliamps = 19106, kSendLoopTest = 19039;

// The buttons of the plug-in's own boxes: a question's go-on, a notice's one.
constexpr int kGoOn = 19000, kOnlyButton = plugin_tests::kPluginBoxOnlyButton;
// Page 5.2: the header edits and what is typed into them, its write button.
const std::pair<int, std::string> kHeaderTyped[] = {{19017, "校准报告"}, {19007, "仪表厂"}, {19008, "NB-100"},
                                                    {19009, "0.5"},     {19010, "张三"},   {19011, "李四"}};
constexpr int kHeaderPage = 19040, kWriteHeader = 19000;
// Page 5.1: the percent edits, the acquisitions, the errors, the print.
constexpr int kLinearityPage = 19039, kPrintReport = 19054;
constexpr std::array<int, 5> kPercentEdits{19012, 19013, 19014, 19015, 19016};
constexpr std::array<int, 5> kAcquireButtons{19000, 19001, 19002, 19003, 19039};
constexpr std::array<int, 5> kErrorEdits{19091, 19092, 19093, 19094, 19095};
// Page 7.1: the rows' collected and standard values, the count, the buttons.
constexpr int kUserTrimPage = 19045, kPointCount = 19018, kReadBack = 19000, kDownload = 19001;
constexpr int kLoadPoints = 19134, kSavePoints = 19135, kCalibrated = 19055, kCalibratedPoints = 19057;
constexpr std::array<int, 16> kCollected{19011, 19012, 19013, 19014, 19015, 19058, 19059, 19060,
                                         19061, 19062, 19063, 19064, 19065, 19066, 19067, 19068};
constexpr std::array<int, 16> kStandard{19016, 19017, 19050, 19051, 19052, 19069, 19070, 19071,
                                        19072, 19073, 19084, 19085, 19086, 19087, 19088, 19089};
// The report's page and its save button.
constexpr int kSettingsPage = 19054, kSaveReport = 19001;
// The access-word prompt's refusal.
constexpr const char* kWrongWord = "密码错误!!!";
// The PV units of the instruments.
constexpr std::uint8_t kCentimetre = 48, kCubicMetresPerHour = 19;

// A plug-in under test, with its instrument.
struct LevelFlowPlugin {
    const char* word;    // the plug-in's file is word + ".so"
    const char* model;   // its simulated instrument
    std::span<const MenuEntry> entries;
    const char* loopTestLeft;   // the message of a loop test left by the program
    int monitorMs;              // the period of 3.1's polls
    const char* printSection;   // the report header's section of Data.tva
    int maxPoints;              // of the user calibration
    const char* actualHead;     // the heads of the linearity report's table
    const char* measuredHead;
    int settingsSub;            // the entry of the report page in menu 9
    const char* golden;         // the report of an uncalibrated instrument
    const char* pointsMissing;  // the user calibration's refusal of an incomplete table
};
const LevelFlowPlugin kNalbet{.word = "Nalbet",
                              .model = "nalbet",
                              .entries = kNalbetEntries,
                              .loopTestLeft = "回路电流测试未退出，系统将自动退出!",
                              .monitorMs = 300,
                              .printSection = "NalbetPRINT",
                              .maxPoints = 11,
                              .actualHead = "实际液位",
                              .measuredHead = "测量液位",
                              .settingsSub = 2,
                              .golden = NALBET_GOLDEN_DIR "/nalbet_record_uncalibrated.txt",
                              .pointsMissing = "请输入所选各校准点的采集值和标定值 ! ! !"};
const LevelFlowPlugin kWendrik{.word = "Wendrik",
                               .model = "wendrik",
                               .entries = kWendrikEntries,
                               .loopTestLeft = "回路电流测试未退出，系统将自动退出!!!",
                               .monitorMs = 1000,
                               .printSection = "PRINT",
                               .maxPoints = 16,
                               .actualHead = "实际流量",
                               .measuredHead = "测量流量",
                               .settingsSub = 1,
                               .golden = WENDRIK_GOLDEN_DIR "/wendrik_report_liquid.txt",
                               .pointsMissing = "请输入所选各校准点的采集值和标定流量值 ! ! !"};

void PrintTo(const LevelFlowPlugin& p, std::ostream* os) { *os << p.word; }
std::string PluginName(const ::testing::TestParamInfo<LevelFlowPlugin>& i) { return i.param.word; }

fs::path LevelFlowArtefacts() {
    const fs::path dir = TAVRIX_ARTEFACT_DIR;
    fs::create_directories(dir);
    return dir;
}

class LevelFlowRun : public window::testing::PageSteps<window::testing::AcceptanceRunBase<host::UiPrompts>> {
protected:
    void Start(const LevelFlowPlugin& plugin, const std::string& language = "Simple Chinese") {
        plugin_ = plugin;
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("tavrix-level-flow", {(std::string(plugin.word) + ".so").c_str(),
                                                                        "DEVICE.CFG"}));
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel(plugin.model, 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator), language));
        dlg_->Move(0, 0);
        ui::ServePosted();
    }
    // "查找地址0": the instrument found and the plug-in, the only one of the
    // program folder, loaded through DEVICE.CFG.
    void Found() { ASSERT_NO_FATAL_FAILURE(SearchAddressZero()); }
    void ExpectAnswered(const std::string& where) { ExpectModelAnswersEverythingSent(plugin_.model, where); }
    // `typed` standard values (and collected ones when given) in the rows of
    // page 7.1, the count chosen to match.
    static void TypePoints(const ui::Window& page, const std::vector<std::string>& standard,
                           const std::vector<std::string>& collected = {}) {
        ASSERT_TRUE(ui::test::Select(page.Child(kPointCount), static_cast<int>(standard.size()) - 2));
        ui::ServePosted();
        for (std::size_t i = 0; i < standard.size(); ++i) {
            TypeInto(page, kStandard[i], standard[i]);
            if (i < collected.size()) TypeInto(page, kCollected[i], collected[i]);
        }
    }
    // The flag bytes of calibration block 0 in the instrument.
    std::pair<int, int> Flags() const {
        const sim::pressure::CalBlock b = sim::pressure::StoredCalBlock(sim_->state(), 0);
        return {b.param1, b.param2};
    }

    LevelFlowPlugin plugin_{};
};

class LevelFlowPluginRun : public LevelFlowRun, public ::testing::WithParamInterface<LevelFlowPlugin> {};

// ---- Every entry, in both languages ----

struct WalkCase {
    LevelFlowPlugin plugin;
    const char* setting;
    const char* tag;
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.plugin.word << " " << c.tag; }

class LevelFlowWalk : public LevelFlowRun, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(LevelFlowWalk, EveryEntryShowsItsPage) {
    const WalkCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.plugin, c.setting));
    ASSERT_NO_FATAL_FAILURE(WalkEveryEntry(c.plugin.entries, c.plugin.model, c.tag, LevelFlowArtefacts(),
                                           std::string("acceptance_") + c.plugin.model));
}

INSTANTIATE_TEST_SUITE_P(PluginsAndLanguages, LevelFlowWalk,
                         ::testing::Values(WalkCase{kNalbet, "Simple Chinese", "zh"}, WalkCase{kNalbet, "English", "en"},
                                           WalkCase{kWendrik, "Simple Chinese", "zh"},
                                           WalkCase{kWendrik, "English", "en"}),
                         [](const ::testing::TestParamInfo<WalkCase>& i) {
                             return std::string(i.param.plugin.word) + "_" + i.param.tag;
                         });

// ---- The monitor and "在线保存" ----

// The monitor polls while "在线保存" runs: the file is the one saved with the
// monitor stopped; leaving the page ends its polling before the next page
// sends its first command.
TEST_P(LevelFlowPluginRun, OnlineSaveWhileTheMonitorPolls) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    ASSERT_NO_FATAL_FAILURE(Found());
    ASSERT_NO_FATAL_FAILURE(ExpectTheMonitorLeavesTheOnlineSaveAlone(kMonitorPoll, GetParam().monitorMs));
    ExpectAnswered("the monitor and the saves");
}

// ---- Closing the program during a loop test ----

// A loop test running on page 4.1 when the main window is closed: the fixed
// current 0 goes to the instrument before the port closes.
TEST_P(LevelFlowPluginRun, ClosingDuringALoopTestEndsIt) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    ASSERT_NO_FATAL_FAILURE(Found());
    ASSERT_NO_FATAL_FAILURE(
        ExpectClosingEndsTheLoopTest({kEnterLoopTest, kEightMilliamps, kSendLoopTest}, GetParam().loopTestLeft));
}

// ---- The saves, each read back ----

// The print header of 5.2 written into Data.tva and shown again on a new
// show of the page.
TEST_P(LevelFlowPluginRun, ThePrintHeaderIsWrittenAndShownAgain) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    ASSERT_NO_FATAL_FAILURE(Found());
    ui::Window header = Open(5, 2, kHeaderPage);
    ASSERT_FALSE(header.IsNull());
    for (const auto& [id, text] : kHeaderTyped) TypeInto(header, id, text);
    sim_->clearRequests();
    Press(header, kWriteHeader);
    ini::testing::ClearReadCache();
    const fs::path data = folder_ / "Data.tva";
    EXPECT_EQ(ini::ReadString(data, GetParam().printSection, "Precision", "?", ini::kNoCut), "0.5");
    EXPECT_EQ(ini::ReadString(data, GetParam().printSection, "Title", "?", ini::kNoCut), "校准报告");
    EXPECT_EQ(ini::ReadString(data, GetParam().printSection, "People", "?", ini::kNoCut), "张三");

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    header = Open(5, 2, kHeaderPage);
    for (const auto& [id, text] : kHeaderTyped) EXPECT_EQ(header.Child(id).GetText(), text) << id;
}

// The calibration-point file of 7.1 saved with the fewest and the most
// points and loaded into the same table on a new show.
TEST_P(LevelFlowPluginRun, ThePointFileIsSavedAndLoadedIntoTheSameTable) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    ASSERT_NO_FATAL_FAILURE(Found());
    for (const int count : {2, GetParam().maxPoints}) {
        SCOPED_TRACE(count);
        std::vector<std::string> standard;
        for (int i = 0; i < count; ++i) standard.push_back(std::to_string(10 * (i + 1)) + ".5");
        ui::Window page = Open(7, 1, kUserTrimPage);
        ASSERT_FALSE(page.IsNull());
        ASSERT_NO_FATAL_FAILURE(TypePoints(page, standard));
        const fs::path file = folder_ / ("points" + std::to_string(count) + ".TXT");
        sim_->clearRequests();
        ui::test::ExpectFileDialog(file.string());
        Press(page, kSavePoints);
        ASSERT_TRUE(fs::exists(file));
        EXPECT_TRUE(sim_->requestsToUs().empty()) << "a file, not the instrument";
        ini::testing::ClearReadCache();
        EXPECT_EQ(ini::ReadString(file, "USERDATASTATE", "TRIMPOINT", "", ini::kNoCut), std::to_string(count));

        ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
        page = Open(7, 1, kUserTrimPage);
        ui::test::ExpectFileDialog(file.string());
        Press(page, kLoadPoints);
        EXPECT_EQ(page.Child(kPointCount).GetText(), std::to_string(count));
        for (int i = 0; i < GetParam().maxPoints; ++i) {
            const std::size_t row = static_cast<std::size_t>(i);
            EXPECT_EQ(page.Child(kStandard[row]).GetText(), i < count ? standard[row] : "") << i;
            EXPECT_EQ(page.Child(kStandard[row]).IsEnabled(), i < count) << i;
        }
    }
}

// The device data report saved to a text file is the plug-in's golden file
// after the time line.
TEST_P(LevelFlowPluginRun, TheDeviceReportIsTheGoldenFile) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    sim_->updateState([&](sim::InstrumentState& s) {
        sim::level::SetCalFlags(s, 0, 0);
        if (GetParam().model == std::string("wendrik")) {
            std::array<std::uint8_t, sim::level::kNameplateSize> plate{};
            const std::string inspector = "LI WEI", number = "F-12";
            std::copy(inspector.begin(), inspector.end(), plate.begin());
            plate[8] = 125, plate[9] = 7, plate[10] = 8;
            plate[11] = 125, plate[12] = 9, plate[13] = 1;
            std::copy(number.begin(), number.end(), plate.begin() + 14);
            sim::level::SetNameplate(s, plate);
        } else {
            s.identity.softwareRevision = 0x10;
        }
    });
    ASSERT_NO_FATAL_FAILURE(Found());
    const ui::Window page = Open(9, GetParam().settingsSub, kSettingsPage);
    ASSERT_FALSE(page.IsNull());
    const fs::path report = LevelFlowArtefacts() / (std::string("acceptance_") + GetParam().model + "_report.txt");
    fs::remove(report);
    ui::test::ExpectFileDialog(report.string());
    Press(page, kSaveReport);
    ASSERT_TRUE(fs::exists(report));
    const std::string saved = testing::ReadWholeFile(report);
    const std::string golden = testing::ReadWholeFile(GetParam().golden);
    ASSERT_FALSE(golden.empty()) << GetParam().golden;
    EXPECT_EQ(plugin_tests::AtGoldenTime(saved, golden), golden);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ExpectAnswered("the report");
}

// Nalbet's temperature compensation: the table downloaded keeps its record
// of this instrument in TrimData.ini, which "继续未完校准" brings back on a
// new show.
TEST_F(LevelFlowRun, NalbetsCompensationRecordIsKeptInTrimData) {
    constexpr int kTempPage = 19050, kTempCount = 19018, kLevelCount = 19019, kCalValue = 19009;
    constexpr int kTempDownload = 19054, kContinue = 19075;
    constexpr std::array<int, 3> kSensorOut{19012, 19016, 19052};
    constexpr std::array<int, 3> kFirstReading{19013, 19017, 19055};
    ASSERT_NO_FATAL_FAILURE(Start(kNalbet));
    sim_->updateState([](sim::InstrumentState& s) {
        s.pvUnit = kCentimetre;
        s.rangeUnit = kCentimetre;
    });
    ASSERT_NO_FATAL_FAILURE(Found());
    ui::Window page = Open(7, 2, kTempPage);
    ASSERT_FALSE(page.IsNull());
    // Three temperatures, one level point.
    ASSERT_TRUE(ui::test::Select(page.Child(kTempCount), 1));
    ASSERT_TRUE(ui::test::Select(page.Child(kLevelCount), 0));
    ui::ServePosted();
    TypeInto(page, kCalValue, "10");
    const std::array<const char*, 3> outputs{"100", "90", "80"};
    for (std::size_t r = 0; r < 3; ++r) {
        TypeInto(page, kSensorOut[r], outputs[r]);
        TypeInto(page, kFirstReading[r], std::to_string(r + 1));
    }
    AnswerPluginBox(kGoOn);
    Press(page, kTempDownload);
    EXPECT_EQ(pluginBoxes_.size(), 1u);
    EXPECT_EQ(Flags().first & 0x02, 0x02) << "compensation in force";

    const fs::path trim = folder_ / "TrimData.ini";
    ASSERT_TRUE(fs::exists(trim));
    ini::testing::ClearReadCache();
    const std::string record = ini::ReadString(trim, "FILERECORD", "RecordCount", "0", ini::kNoCut);
    EXPECT_EQ(ini::ReadString(trim, record, "IDC_TEMPPOINT", "?", ini::kNoCut), "3");
    EXPECT_EQ(ini::ReadString(trim, record, "IDC_PRESSPOINT", "?", ini::kNoCut), "1");
    EXPECT_EQ(ini::ReadString(trim, record, "IDC_UNIT", "?", ini::kNoCut), "cm");
    EXPECT_EQ(ini::ReadString(trim, record, "IDC_TEMPSENSOR2", "?", ini::kNoCut), "90");

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(7, 2, kTempPage);
    EXPECT_EQ(page.Child(kSensorOut[1]).GetText(), "") << "a new show empties the table";
    Press(page, kContinue);
    EXPECT_EQ(page.Child(kCalValue).GetText(), "10");
    for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(page.Child(kSensorOut[r]).GetText(), outputs[r]) << r;
        EXPECT_EQ(page.Child(kFirstReading[r]).GetText(), std::to_string(r + 1)) << r;
    }
    ExpectAnswered("the compensation");
}

// ---- A user calibration downloaded and read back ----

TEST_P(LevelFlowPluginRun, AUserCalibrationIsDownloadedAndReadBack) {
    const bool flow = GetParam().model == std::string("wendrik");
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    sim_->updateState([flow](sim::InstrumentState& s) {
        sim::level::SetCalFlags(s, 0, 0);
        s.pvUnit = s.rangeUnit = flow ? kCubicMetresPerHour : kCentimetre;
        if (flow) {
            sim::flow::MediumData gas;
            gas.mediumType = sim::flow::kGas;
            sim::flow::SetMedium(s, gas);
        }
    });
    ASSERT_NO_FATAL_FAILURE(Found());
    // Three points in cm, or three of a gas in m3/h.
    const std::vector<std::string> standard = flow ? std::vector<std::string>{"10", "20", "30"}
                                                   : std::vector<std::string>{"12.5", "50", "100"};
    ui::Window page = Open(7, 1, kUserTrimPage);
    ASSERT_FALSE(page.IsNull());
    ASSERT_NO_FATAL_FAILURE(TypePoints(page, standard, {"3.2", "7.9", "12.4"}));
    AnswerPluginBox(kGoOn);
    Press(page, kDownload);
    ASSERT_EQ(pluginBoxes_.size(), 1u);
    EXPECT_EQ(Flags().first & 0x04, 0x04) << "the user calibration in force";
    EXPECT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 3).param1, 3) << "three points";
    if (!flow) {
        EXPECT_FLOAT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 5, 2).pairs[1].value, 1000.0f) << "100 cm in mm";
    }

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(7, 1, kUserTrimPage);
    Press(page, kReadBack);
    EXPECT_EQ(page.Child(kCalibrated).GetText(), "是");
    EXPECT_EQ(page.Child(kCalibratedPoints).GetText(), "3点");
    for (std::size_t i = 0; i < standard.size(); ++i) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.3f", std::stod(standard[i]));
        EXPECT_EQ(page.Child(kStandard[i]).GetText(), shown) << i;
    }
    ExpectAnswered("the user calibration");
}

// ---- Wendrik's key mode behind the access word ----

TEST_F(LevelFlowRun, WendriksKeyModeIsWrittenOnlyBehindTheRightWord) {
    constexpr int kPrompt = 19075, kWordEdit = 19007, kCurrentTrimMode = 19102, kWriteKeyMode = 19003;
    ASSERT_NO_FATAL_FAILURE(Start(kWendrik));
    sim_->updateState([](sim::InstrumentState& s) { sim::level::SetCalFlags(s, 0x24, 0x10); });
    ASSERT_NO_FATAL_FAILURE(Found());
    const ui::Window page = Open(9, 1, kSettingsPage);
    ASSERT_FALSE(page.IsNull());
    Press(page, kCurrentTrimMode);

    // A wrong word: refused, the prompt left with Cancel, nothing sent.
    sim_->clearRequests();
    ui::test::OnModal(kPrompt, [](ui::Dialog& d) {
        ui::test::ExpectMessageBox(ui::kIdOk, kWrongWord);
        ui::test::Type(d.Item(kWordEdit), "wrong");
        ui::test::Click(d, ui::kIdOk);
        ui::test::Click(d, ui::kIdCancel);
    });
    Press(page, kWriteKeyMode);
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, kWrongWord);
    EXPECT_TRUE(sim_->requestsToUs().empty());
    EXPECT_EQ(Flags(), (std::pair<int, int>{0x24, 0x10}));

    // The right word: bit 0x80 of block 0 set, the second flag byte kept.
    ui::test::OnModal(kPrompt, [](ui::Dialog& d) {
        ui::test::Type(d.Item(kWordEdit), "tamqol");
        ui::test::Click(d, ui::kIdOk);
    });
    Press(page, kWriteKeyMode);
    EXPECT_EQ(Flags(), (std::pair<int, int>{0xA4, 0x10}));
    EXPECT_TRUE(ui::test::ScriptsDone());
    ExpectAnswered("the key mode");
}

// ---- Page 5.1 printed to a PDF ----

// Five rows acquired from the instrument, the report printed from the
// preview into a PDF, which shows the frame, the table with the plug-in's
// heads, the curve, the red diamond and the verdict.
TEST_P(LevelFlowPluginRun, TheLinearityReportIsPrintedToAPdf) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    // Errors 0, 0.1, 0.25, -0.1, 0 (% of span): a pass at 0.5 %.
    sim_->updateState([](sim::InstrumentState& s) {
        s.lowerRange = 0.0f;
        s.upperRange = 800.0f;
        sim::pressure::ScriptLoopReadings(
            s, {{0.0f, 4.0f}, {200.0f, 8.016f}, {400.0f, 12.04f}, {600.0f, 15.984f}, {800.0f, 20.0f}});
    });
    ASSERT_NO_FATAL_FAILURE(Found());
    const ui::Window header = Open(5, 2, kHeaderPage);
    ASSERT_FALSE(header.IsNull());
    for (const auto& [id, text] : kHeaderTyped) TypeInto(header, id, text);
    Press(header, kWriteHeader);

    const ui::Window page = Open(5, 1, kLinearityPage);
    ASSERT_FALSE(page.IsNull());
    const std::array<const char*, 5> percents{"0", "25", "50", "75", "100"};
    for (std::size_t i = 0; i < percents.size(); ++i) {
        TypeInto(page, kPercentEdits[i], percents[i]);
        Press(page, kAcquireButtons[i]);
    }
    EXPECT_EQ(page.Child(kErrorEdits[2]).GetText(), "0.250");
    const std::string stem =
        (LevelFlowArtefacts() / (std::string("acceptance_") + GetParam().model + "_calibration_report")).string();
    ASSERT_TRUE(ui::test::Screenshot(*dlg_, stem + "_page.png"));
    const ui::Bitmap shown = ui::test::GrabWindow(*dlg_);
    EXPECT_EQ(testing::PngSize(stem + "_page.png"), (ui::Size{shown.Width(), shown.Height()}));

    const std::string pdf = stem + ".pdf";
    fs::remove(pdf);
    ui::test::ExpectPrintPreviewToPdf(pdf);
    Press(page, kPrintReport);
    EXPECT_TRUE(dlg_->IsVisible());
    ASSERT_TRUE(fs::exists(pdf));
    ExpectAnswered("the linearity test");
    if (!testing::ExpectTheFivePointReport(pdf, stem, {"校准报告", GetParam().actualHead, GetParam().measuredHead,
                                                         "核验员：李四"}))
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are needed to look into the PDF";
}

// ---- Nalbet's sensor automatic configuration ----

// The diffused-silicon search run to its end against the model's scripted
// ADC: the result shown, the instrument's excitation and window set.
TEST_F(LevelFlowRun, NalbetsAutomaticConfigurationRunsToItsEnd) {
    constexpr int kAutoPage = 19056, kAutoStart = 19001, kAutoSilicon = 19097, kAutoExcitation = 19007;
    constexpr const char* kConfigured = "     配置成功!        ";
    ASSERT_NO_FATAL_FAILURE(Start(kNalbet));
    // M1 1.226 (59), M2 0.582 (28): (R2 - R3) / (R4 - R3) = 59 / 28 gives E 1.0.
    const float r2 = 50.0f * 59.0f / 28.0f;
    sim_->updateState([r2](sim::InstrumentState& s) {
        sim::level::ScriptSensorReadings(s, {100.0f, r2, 0.0f, 50.0f, 90.0f, 90.0f});
    });
    ASSERT_NO_FATAL_FAILURE(Found());
    const ui::Window page = Open(9, 3, kAutoPage);
    ASSERT_FALSE(page.IsNull());
    Press(page, kAutoSilicon);
    for (int i = 0; i < 4; ++i) ui::test::ExpectMessageBox(ui::kIdOk);
    const std::size_t before = ui::test::MessageBoxes().size();
    Press(page, kAutoStart);
    const std::vector<ui::test::BoxRecord> boxes = ui::test::MessageBoxes();
    ui::test::ClearScripts();   // the questions the run did not ask
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().text, kConfigured);
    EXPECT_EQ(page.Child(kAutoExcitation).GetText(), "1.101");
    const sim::InstrumentState s = sim_->state();
    EXPECT_EQ(sim::pressure::StoredCalBlock(s, sim::pressure::kExcitationBlock).param2, 53) << "N 1.103";
    const sim::pressure::SensorConfig window = sim::pressure::StoredSensorConfig(s);
    EXPECT_FLOAT_EQ(window.upper, 99.0f);
    EXPECT_FLOAT_EQ(window.lower, -99.0f);
    ExpectAnswered("the automatic configuration");
}

// ---- Bad input on the way ----

// A point file with "abc" among its standard values loads as it stands and
// the download refuses it: nothing sent, the instrument as it was.
TEST_P(LevelFlowPluginRun, APointFileWithATextThatIsNoNumberIsRefusedAtTheDownload) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    ASSERT_NO_FATAL_FAILURE(Found());
    const fs::path file = folder_ / "abc.TXT";
    ini::WriteString(file, "USERDATASTATE", "TRIMPOINT", "3");
    ini::WriteString(file, "USERDATASTATE", "DEMARCATEFLUX00", "10");
    ini::WriteString(file, "USERDATASTATE", "DEMARCATEFLUX01", "abc");
    ini::WriteString(file, "USERDATASTATE", "DEMARCATEFLUX02", "30");
    ini::testing::ClearReadCache();
    const ui::Window page = Open(7, 1, kUserTrimPage);
    ASSERT_FALSE(page.IsNull());
    ui::test::ExpectFileDialog(file.string());
    Press(page, kLoadPoints);
    EXPECT_EQ(page.Child(kStandard[1]).GetText(), "abc");
    for (std::size_t i = 0; i < 3; ++i) TypeInto(page, kCollected[i], std::to_string(i + 1));
    const auto flags = Flags();
    const auto custom = sim_->state().custom;
    sim_->clearRequests();
    AnswerPluginBox(kOnlyButton);
    Press(page, kDownload);
    ASSERT_EQ(pluginBoxes_.size(), 1u);
    EXPECT_EQ(pluginBoxes_[0], GetParam().pointsMissing);
    EXPECT_TRUE(sim_->requestsToUs().empty());
    EXPECT_EQ(Flags(), flags);
    EXPECT_TRUE(sim_->state().custom == custom) << "the instrument's store as it was";
}

// Nalbet's cut-off threshold "abc" on 9.2: the edit takes no letter typed,
// and the empty field is refused; "abc" pasted is refused as well.
TEST_F(LevelFlowRun, NalbetsThresholdOfAbcIsRefused) {
    constexpr int kCutoffChoice = 19018, kThreshold = 19007, kWriteCutoff = 19002;
    ASSERT_NO_FATAL_FAILURE(Start(kNalbet));
    sim_->updateState([](sim::InstrumentState& s) { sim::level::SetCalFlags(s, 0x24, 0x06); });
    ASSERT_NO_FATAL_FAILURE(Found());
    const ui::Window page = Open(9, 2, kSettingsPage);
    ASSERT_FALSE(page.IsNull());
    ASSERT_TRUE(ui::test::Select(page.Child(kCutoffChoice), 0));
    ui::ServePosted();
    ui::Window threshold = page.Child(kThreshold);
    threshold.SetFocus();
    threshold.SetText("");
    ui::test::Type(threshold, "abc");
    EXPECT_EQ(threshold.GetText(), "") << "no letter typed is taken";
    const auto custom = sim_->state().custom;
    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdOk, "请输入数据 ！！！");
    Press(page, kWriteCutoff);
    // The page shows the instrument again: the cut-off chosen anew.
    ASSERT_TRUE(ui::test::Select(page.Child(kCutoffChoice), 0));
    ui::ServePosted();
    threshold.SetText("abc");   // pasted
    ui::test::ExpectMessageBox(ui::kIdOk, "输入数据不合理 ！！！");
    Press(page, kWriteCutoff);
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_TRUE(sim_->requestsToUs().empty()) << ::testing::PrintToString(CommandsSent());
    EXPECT_EQ(Flags(), (std::pair<int, int>{0x24, 0x06}));
    EXPECT_TRUE(sim_->state().custom == custom) << "the instrument's store as it was";
}

// Wendrik's empty liquid density on 8.1.
TEST_F(LevelFlowRun, WendriksEmptyMediumValueIsRefused) {
    constexpr int kProductionPage = 19049, kLiquidDensity = 19011, kWriteProduction = 19000;
    ASSERT_NO_FATAL_FAILURE(Start(kWendrik));
    ASSERT_NO_FATAL_FAILURE(Found());
    const ui::Window page = Open(8, 1, kProductionPage);
    ASSERT_FALSE(page.IsNull());
    ASSERT_TRUE(page.Child(kLiquidDensity).IsEnabled()) << "a liquid";
    const sim::flow::MediumData medium = sim::flow::StoredMedium(sim_->state());
    TypeInto(page, kLiquidDensity, "");
    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdOk, "介质参数不合理!");
    Press(page, kWriteProduction);
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_TRUE(sim_->requestsToUs().empty());
    const sim::flow::MediumData after = sim::flow::StoredMedium(sim_->state());
    EXPECT_EQ(after.mediumType, medium.mediumType);
    EXPECT_EQ(after.liquidDensity, medium.liquidDensity);
    EXPECT_EQ(after.floatDensity, medium.floatDensity);
}

INSTANTIATE_TEST_SUITE_P(Plugins, LevelFlowPluginRun, ::testing::Values(kNalbet, kWendrik), PluginName);

}  // namespace
}  // namespace level_flow_acceptance_test
}  // namespace tvx::window
