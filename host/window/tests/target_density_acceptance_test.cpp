// The acceptance run of the target-flowmeter and density plug-ins: Tavrix
// as a technician uses it, with Ulmarin, Vostrel, Yorvant and Zelvain, the
// device table and Keys.ini in a program folder of their own, against the
// simulated "ulmarin", "vostrel", "yorvant" or "zelvain" instrument on a
// pseudo-terminal. Only the user's roads are taken: the poll menu, the
// left-hand menu, the pages' buttons and lists and the file dialogs; every
// question is answered by script.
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
#include "level/level_commands.h"
#include "plugin_tests/golden_text.h"
#include "plugin_tests/loaded_plugin.h"
#include "pressure/pressure_commands.h"
#include "target/target_commands.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/acceptance_run.h"
#include "window/testing/five_point_report.h"
#include "window/testing/page_steps.h"

namespace tvx::window {
namespace target_density_acceptance_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::MenuEntry;

// The menus of the four plug-ins and the pages they show.
constexpr MenuEntry kUlmarinEntries[] = {
    {1, 1, 19001}, {1, 2, 19002}, {1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19008},
    {2, 3, 19009}, {3, 1, 19011}, {4, 1, 19016}, {4, 2, 19018}, {4, 3, 19019}, {5, 1, 19039},
    {5, 2, 19040}, {6, 1, 19041}, {6, 2, 19042}, {6, 3, 19043}, {7, 1, 19045}, {7, 2, 19047},
    {8, 1, 19049}, {9, 1, 19053}, {9, 2, 19054}, {9, 3, 19056},
};
constexpr MenuEntry kVostrelEntries[] = {
    {1, 1, 19001}, {1, 2, 19002}, {1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19007},
    {2, 3, 19008}, {2, 4, 19009}, {3, 1, 19011}, {4, 1, 19016}, {4, 2, 19017}, {4, 3, 19018},
    {4, 4, 19019}, {5, 1, 19039}, {5, 2, 19040}, {6, 1, 19041}, {6, 2, 19042}, {6, 3, 19043},
    {7, 1, 19045}, {7, 2, 19046}, {7, 3, 19047}, {8, 1, 19049}, {9, 1, 19053}, {9, 2, 19054},
};
// Yorvant's and Zelvain's: 7.2 the sensor compensation, 9.1 the capacitance configuration.
constexpr MenuEntry kCapacitiveEntries[] = {
    {1, 1, 19001}, {1, 2, 19002}, {1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19008},
    {2, 3, 19009}, {3, 1, 19011}, {4, 1, 19016}, {4, 2, 19018}, {4, 3, 19019}, {5, 1, 19039},
    {5, 2, 19040}, {6, 1, 19041}, {6, 2, 19042}, {6, 3, 19043}, {7, 1, 19045}, {7, 2, 19046},
    {7, 3, 19047}, {8, 1, 19049}, {9, 1, 19053}, {9, 2, 19054},
};

// Page 4.1's loop test: into the test, 8 mA, send.
constexpr int kTargetEnterLoopTest = 19003, kTargetEightMilliamps = 19106, kTargetSendLoopTest = 19039;
constexpr const char* kTargetLoopTestLeft = "回路电流测试未退出，系统将自动退出!";
// The buttons of the plug-in's own boxes: a question's go-on, a notice's one.
constexpr int kTargetGoOn = 19000, kTargetOnlyButton = plugin_tests::kPluginBoxOnlyButton;
// The units of the flow and level instruments.
constexpr std::uint8_t kKilogramsPerHour = 75, kCubicMetresPerHour = 19, kTargetCentimetre = 48;
constexpr std::uint8_t kGramsPerCubicCentimetre = 91;

// A plug-in of the run.
struct TargetPlugin {
    const char* word;    // the plug-in's file is word + ".so"
    const char* model;   // its simulated instrument
    std::span<const MenuEntry> entries;
    int menuEntries;     // the entries of the menu the plug-in gives
};
constexpr TargetPlugin kUlmarin{"Ulmarin", "ulmarin", kUlmarinEntries, 22};
constexpr TargetPlugin kVostrel{"Vostrel", "vostrel", kVostrelEntries, 24};
constexpr TargetPlugin kYorvant{"Yorvant", "yorvant", kCapacitiveEntries, 22};
constexpr TargetPlugin kZelvain{"Zelvain", "zelvain", kCapacitiveEntries, 22};

void PrintTo(const TargetPlugin& p, std::ostream* os) { *os << p.word; }

fs::path TargetArtefacts() {
    const fs::path dir = TAVRIX_ARTEFACT_DIR;
    fs::create_directories(dir);
    return dir;
}

class TargetDensityRun : public window::testing::PageSteps<window::testing::AcceptanceRunBase<host::UiPrompts>> {
protected:
    void Start(const TargetPlugin& plugin, const std::string& language = "Simple Chinese") {
        plugin_ = plugin;
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(
            "tavrix-target", {"Ulmarin.so", "Vostrel.so", "Yorvant.so", "Zelvain.so", "DEVICE.CFG"}));
        // The request keys the plug-ins and the instrument share, as installed.
        std::ofstream(folder_ / "Keys.ini") << "[REQUEST KEYS]\r\nRequestGuard=5A 5A\r\nExcitationWriteKey=55\r\n";
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel(plugin.model, 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator), language));
        dlg_->Move(0, 0);
        ui::ServePosted();
    }
    // "查找地址0": the instrument found and its plug-in loaded through DEVICE.CFG.
    void Found() {
        ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
        EXPECT_EQ(program_->App().Session().Loader().Record().path,
                  (folder_ / (std::string(plugin_.word) + ".so")).string());
    }
    void ExpectAnswered(const std::string& where) { ExpectModelAnswersEverythingSent(plugin_.model, where); }
    sim::pressure::CalBlock Record(std::uint8_t number, std::uint8_t index = 0) const {
        return sim::pressure::StoredCalBlock(sim_->state(), number, index);
    }
    // The device data report of 9.2 saved into the artefacts and compared
    // with `golden` after the time line.
    void ExpectTheReportIsTheGoldenFile(const fs::path& golden) {
        const ui::Window page = Open(9, 2, kTargetSettingsPage);
        ASSERT_FALSE(page.IsNull());
        const fs::path report = TargetArtefacts() / (std::string("acceptance_") + plugin_.model + "_report.txt");
        fs::remove(report);
        ui::test::ExpectFileDialog(report.string());
        Press(page, kTargetSaveReport);
        ASSERT_TRUE(fs::exists(report));
        const std::string saved = testing::ReadWholeFile(report);
        const std::string expected = testing::ReadWholeFile(golden);
        ASSERT_FALSE(expected.empty()) << golden;
        EXPECT_EQ(plugin_tests::AtGoldenTime(saved, expected), expected);
        EXPECT_EQ(saved.find('\n') - 1, saved.find("\r\n")) << "CR LF";
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ExpectAnswered("the report");
    }

    static constexpr int kTargetSettingsPage = 19054, kTargetSaveReport = 19001;

    TargetPlugin plugin_{};
};

class TargetDensityPluginRun : public TargetDensityRun, public ::testing::WithParamInterface<TargetPlugin> {};

// ---- Every entry, in both languages ----

struct TargetWalkCase {
    TargetPlugin plugin;
    const char* setting;
    const char* tag;
};
void PrintTo(const TargetWalkCase& c, std::ostream* os) { *os << c.plugin.word << " " << c.tag; }

class TargetDensityWalk : public TargetDensityRun, public ::testing::WithParamInterface<TargetWalkCase> {};

TEST_P(TargetDensityWalk, EveryEntryShowsItsPage) {
    const TargetWalkCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.plugin, c.setting));
    ASSERT_NO_FATAL_FAILURE(WalkEveryEntry(c.plugin.entries, c.plugin.model, c.tag, TargetArtefacts(),
                                           std::string("acceptance_") + c.plugin.model));
    EXPECT_EQ(program_->App().Session().Loader().Record().path,
              (folder_ / (std::string(c.plugin.word) + ".so")).string());
    int shown = 0;
    for (const auto& pane : program_->App().Menu().Panes())
        shown += static_cast<int>(std::count_if(pane.panel.buttons.begin(), pane.panel.buttons.end(),
                                                [](const auto& b) { return b.visible; }));
    EXPECT_EQ(shown, c.plugin.menuEntries);
}

INSTANTIATE_TEST_SUITE_P(PluginsAndLanguages, TargetDensityWalk,
                         ::testing::Values(TargetWalkCase{kUlmarin, "Simple Chinese", "zh"},
                                           TargetWalkCase{kUlmarin, "English", "en"},
                                           TargetWalkCase{kVostrel, "Simple Chinese", "zh"},
                                           TargetWalkCase{kVostrel, "English", "en"},
                                           TargetWalkCase{kYorvant, "Simple Chinese", "zh"},
                                           TargetWalkCase{kYorvant, "English", "en"},
                                           TargetWalkCase{kZelvain, "Simple Chinese", "zh"},
                                           TargetWalkCase{kZelvain, "English", "en"}),
                         [](const ::testing::TestParamInfo<TargetWalkCase>& i) {
                             return std::string(i.param.plugin.word) + "_" + i.param.tag;
                         });

// ---- Closing the program during a loop test ----

// A loop test running on page 4.1 when the main window is closed: the fixed
// current 0 goes to the instrument before the port closes.
TEST_P(TargetDensityPluginRun, ClosingDuringALoopTestEndsIt) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    ASSERT_NO_FATAL_FAILURE(Found());
    ASSERT_NO_FATAL_FAILURE(ExpectClosingEndsTheLoopTest(
        {kTargetEnterLoopTest, kTargetEightMilliamps, kTargetSendLoopTest}, kTargetLoopTestLeft));
}

INSTANTIATE_TEST_SUITE_P(Plugins, TargetDensityPluginRun, ::testing::Values(kUlmarin, kVostrel, kYorvant, kZelvain),
                         [](const ::testing::TestParamInfo<TargetPlugin>& i) { return std::string(i.param.word); });

// ---- Ulmarin ----

// Page 2.2 of the flow room: damping, characteristic and the local display.
constexpr int kFlowDampingPage = 19008, kFlowDampingRead = 19000, kFlowDampingWrite = 19001, kFlowDamping = 19007;
constexpr int kFlowFirstDisplay = 19019, kFlowSecondDecimals = 19043;

// 3.1 polls once a second while the user switches to 2.2: the monitor's
// thread has ended before 2.2 sends its first command, and no answer is
// talked over.
TEST_F(TargetDensityRun, UlmarinsMonitorEndsBeforeTheDampingPageReads) {
    constexpr int kPoll = 33, kDampingRead = 15;
    ASSERT_NO_FATAL_FAILURE(Start(kUlmarin));
    ASSERT_NO_FATAL_FAILURE(Found());
    ASSERT_NO_FATAL_FAILURE(ClickEntry(3, 1));
    ASSERT_TRUE(ui::WaitServing([&] { return TimesSent(kPoll) >= 2; }, 20s));
    sim_->clearRequests();
    ASSERT_NO_FATAL_FAILURE(ClickEntry(2, 2));
    ui::test::AdvanceTime(1000);
    ui::ServePosted();
    const std::vector<int> sent = CommandsSent();
    const auto first = std::find(sent.begin(), sent.end(), kDampingRead);
    ASSERT_NE(first, sent.end()) << ::testing::PrintToString(sent);
    EXPECT_EQ(std::count(first, sent.end(), kPoll), 0) << ::testing::PrintToString(sent);
    EXPECT_EQ(sim_->answersTalkedOver(), 0u) << CommandTrail();
    EXPECT_TRUE(ui::test::FindDialog(kFlowDampingPage).IsShownOnScreen());
    EXPECT_FALSE(ui::test::FindDialog(19011).IsShownOnScreen());
}

// 2.2's damping and first display line written, then shown again after
// "读取" as the instrument holds them.
TEST_F(TargetDensityRun, UlmarinsDampingAndDisplayAreWrittenAndReadAgain) {
    ASSERT_NO_FATAL_FAILURE(Start(kUlmarin));
    ASSERT_NO_FATAL_FAILURE(Found());
    const ui::Window page = Open(2, 2, kFlowDampingPage);
    ASSERT_FALSE(page.IsNull());
    TypeInto(page, kFlowDamping, "2.5");
    Choose(page, kFlowFirstDisplay, 1);      // 百分比
    Choose(page, kFlowSecondDecimals, 3);    // three decimals
    Press(page, kFlowDampingWrite);
    EXPECT_FLOAT_EQ(sim_->state().damping, 2.5f);
    const auto display = sim_->state().custom.at(std::string(sim::pressure::kDisplayKey));
    ASSERT_GE(display.size(), 4u);
    EXPECT_EQ(display[0], 1);
    EXPECT_EQ(display[3], 3);

    // Another page and back; the fields emptied by hand, then "读取".
    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    const ui::Window again = Open(2, 2, kFlowDampingPage);
    TypeInto(again, kFlowDamping, "9");
    Choose(again, kFlowFirstDisplay, 0);
    Press(again, kFlowDampingRead);
    EXPECT_EQ(again.Child(kFlowDamping).GetText(), "2.500");
    EXPECT_EQ(Selection(again, kFlowFirstDisplay), 1);
    EXPECT_EQ(Selection(again, kFlowSecondDecimals), 3);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ExpectAnswered("the damping page");
}

// Page 7.1 of the flow room: the rows, the count, read-back and download.
constexpr int kFlowUserPage = 19045, kFlowPointCount = 19018, kFlowReadBack = 19000, kFlowDownload = 19001;
constexpr std::array<int, 3> kFlowCollected{19011, 19012, 19013};
constexpr std::array<int, 3> kFlowCalibration{19016, 19017, 19050};

// A user calibration of three points in m3/h downloaded, the PV unit
// changed to kg/h on 2.1, and the read-back showing the flows converted
// through the density recorded in record 2.
TEST_F(TargetDensityRun, UlmarinsUserCalibrationIsReadBackInTheNewUnit) {
    constexpr int kFlowRangePage = 19006, kFlowUnitList = 19019;
    ASSERT_NO_FATAL_FAILURE(Start(kUlmarin));
    sim_->updateState([](sim::InstrumentState& s) {
        sim::level::SetCalFlags(s, 0, 0);
        s.pvUnit = s.rangeUnit = kCubicMetresPerHour;
        sim::target::TargetData liquid;
        liquid.densityUnit = kGramsPerCubicCentimetre;
        liquid.density = 0.998f;
        liquid.medium = 1;
        sim::target::SetTargetData(s, liquid);
    });
    ASSERT_NO_FATAL_FAILURE(Found());
    ui::Window page = Open(7, 1, kFlowUserPage);
    ASSERT_FALSE(page.IsNull());
    Choose(page, kFlowPointCount, 1);   // three points
    const std::array<const char*, 3> collected{"3.2", "7.9", "12.4"}, flows{"10", "20", "30"};
    for (std::size_t i = 0; i < 3; ++i) {
        TypeInto(page, kFlowCollected[i], collected[i]);
        TypeInto(page, kFlowCalibration[i], flows[i]);
    }
    AnswerPluginBox(kTargetGoOn);
    Press(page, kFlowDownload);
    ASSERT_EQ(pluginBoxes_.size(), 1u);
    EXPECT_EQ(Record(0).param1 & 0x04, 0x04) << "the user calibration in force";
    EXPECT_EQ(Record(0).param2 & 0x02, 0) << "rising";
    EXPECT_EQ(Record(2).param2, kCubicMetresPerHour) << "the unit of the flows sent";
    EXPECT_FLOAT_EQ(Record(2).pairs[0].value, 998.0f) << "the density recorded";
    EXPECT_EQ(Record(3).param1, 3) << "three points";
    EXPECT_FLOAT_EQ(Record(5, 1).pairs[1].value, 20.0f) << "the flow as typed, in m3/h";

    // kg/h chosen on 2.1 goes out at once.
    const ui::Window range = Open(2, 1, kFlowRangePage);
    ASSERT_FALSE(range.IsNull());
    Choose(range, kFlowUnitList, 0);
    EXPECT_EQ(sim_->state().pvUnit, kKilogramsPerHour);

    page = Open(7, 1, kFlowUserPage);
    Press(page, kFlowReadBack);
    EXPECT_EQ(page.Child(19055).GetText(), "是");
    EXPECT_EQ(page.Child(19057).GetText(), "3点");
    for (std::size_t i = 0; i < 3; ++i) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.3f", 998.0 * std::stod(flows[i]));
        EXPECT_EQ(page.Child(kFlowCalibration[i]).GetText(), shown) << i;
        std::snprintf(shown, sizeof shown, "%.3f", std::stod(collected[i]));
        EXPECT_EQ(page.Child(kFlowCollected[i]).GetText(), shown) << i;
    }
    ExpectAnswered("the user calibration");
}

// Page 8.1: the production information with the target data.
constexpr int kProductionPage = 19049, kProductionWrite = 19001, kTargetDensity = 19016, kTargetMedium = 19045;

// 8.1's target data switched from liquid to gas and written: the
// instrument holds the gas and the density in kg/m3, and a new show gives
// the same fields again.
TEST_F(TargetDensityRun, UlmarinsTargetDataIsSwitchedToGasAndShownAgain) {
    ASSERT_NO_FATAL_FAILURE(Start(kUlmarin));
    sim_->updateState([](sim::InstrumentState& s) {
        sim::target::TargetData liquid;
        liquid.densityUnit = kGramsPerCubicCentimetre;
        liquid.density = 1.0f;
        liquid.medium = 1;
        sim::target::SetTargetData(s, liquid);
    });
    ASSERT_NO_FATAL_FAILURE(Found());
    ui::Window page = Open(8, 1, kProductionPage);
    ASSERT_FALSE(page.IsNull());
    EXPECT_EQ(page.Child(kTargetDensity).GetText(), "1.000");
    Choose(page, kTargetMedium, 0);   // gas
    EXPECT_EQ(page.Child(kTargetDensity).GetText(), "1000.000");
    const std::vector<int> shownIds{kTargetDensity, 19131, 19052, 19051};
    std::vector<std::string> shown;
    for (int id : shownIds) shown.push_back(page.Child(id).GetText());
    Press(page, kProductionWrite);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    const sim::target::TargetData stored = sim::target::StoredTargetData(sim_->state());
    EXPECT_EQ(stored.medium, 0);
    EXPECT_FLOAT_EQ(stored.density, 1000.0f);

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(8, 1, kProductionPage);
    EXPECT_EQ(Selection(page, kTargetMedium), 0);
    for (std::size_t i = 0; i < shownIds.size(); ++i)
        EXPECT_EQ(page.Child(shownIds[i]).GetText(), shown[i]) << shownIds[i];
    ExpectAnswered("the production page");
}

// "abc" as 8.1's density: refused with its message, nothing sent, the
// instrument's target data as it was.
TEST_F(TargetDensityRun, UlmarinsDensityOfAbcIsRefused) {
    ASSERT_NO_FATAL_FAILURE(Start(kUlmarin));
    ASSERT_NO_FATAL_FAILURE(Found());
    const ui::Window page = Open(8, 1, kProductionPage);
    ASSERT_FALSE(page.IsNull());
    const sim::target::TargetData before = sim::target::StoredTargetData(sim_->state());
    page.Child(kTargetDensity).SetText("abc");   // pasted
    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理 ! ! !");
    Press(page, kProductionWrite);
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_TRUE(sim_->requestsToUs().empty()) << ::testing::PrintToString(CommandsSent());
    const sim::target::TargetData after = sim::target::StoredTargetData(sim_->state());
    EXPECT_EQ(after.medium, before.medium);
    EXPECT_EQ(after.density, before.density);
    EXPECT_EQ(after.beta, before.beta);
}

// 9.2's report of an uncalibrated instrument saved into the artefacts is
// the golden file but for its time line.
TEST_F(TargetDensityRun, UlmarinsDeviceReportIsTheGoldenFile) {
    ASSERT_NO_FATAL_FAILURE(Start(kUlmarin));
    sim_->updateState([](sim::InstrumentState& s) {
        sim::pressure::SetFirmwareByte(s, 0x10);
        sim::level::SetCalFlags(s, 0, 0);
        plugin::testing::StoreBlock(s, 2, 0, kKilogramsPerHour, 1.205f);
        sim::pressure::CalBlock excitation = sim::pressure::StoredCalBlock(s, 14);
        excitation.pairs[0].unit = 0xFE;
        sim::pressure::StoreCalBlock(s, excitation);
    });
    ASSERT_NO_FATAL_FAILURE(Found());
    ASSERT_NO_FATAL_FAILURE(ExpectTheReportIsTheGoldenFile(ULMARIN_GOLDEN_DIR "/ulmarin_record_uncalibrated.txt"));
}

// 9.1 switched to the 4700 mV constant-voltage drive and a constant-voltage
// range written; then 9.3's constant-voltage search run to its end against
// the scripted signal: the narrowest window that holds it, no box.
TEST_F(TargetDensityRun, UlmarinsConstantVoltageDriveIsWrittenAndSearched) {
    constexpr int kSensorPage = 19053, kReference = 19044, kSelectRange = 19099, kPolarity = 19042, kRanges = 19043;
    constexpr int kSensorWrite = 19001, kWindowUpper = 19011;
    constexpr int kAutoPage = 19056, kAutoVoltage = 19104, kAutoPolarity = 19018, kAutoStart = 19001;
    constexpr int kAutoLower = 19008, kAutoUpper = 19009;
    ASSERT_NO_FATAL_FAILURE(Start(kUlmarin));
    sim_->updateState([](sim::InstrumentState& s) {
        const std::uint8_t lead = 0x5A;   // the first byte of the request guard in Keys.ini
        sim::pressure::SetSensorConfig(s, {{lead, 0x5B, 0x40, 0x0C, 0x00, 0x00, 0x00}, 1250.0f, -1250.0f});
        sim::pressure::CalBlock excitation = sim::pressure::StoredCalBlock(s, 14);
        excitation.pairs[0].unit = 48;
        sim::pressure::StoreCalBlock(s, excitation);
        sim::level::ScriptSensorReadings(s, {100.0f});   // mV of the bridge
    });
    ASSERT_NO_FATAL_FAILURE(Found());
    ui::Window page = Open(9, 1, kSensorPage);
    ASSERT_FALSE(page.IsNull());
    ui::test::ExpectMessageBox(ui::kIdYes, "传感器驱动为4700mV恒压驱动,ADC测量范围为0 ～ 4700 mV,是否需要改动?");
    Choose(page, kReference, 1);
    Press(page, kSensorWrite);
    EXPECT_TRUE(ui::test::ScriptsDone());
    sim::pressure::SensorConfig held = sim::pressure::StoredSensorConfig(sim_->state());
    EXPECT_EQ(held.pattern[5] & 0x01, 0x01) << "constant voltage";
    EXPECT_FLOAT_EQ(held.upper, 4700.0f);
    EXPECT_FLOAT_EQ(held.lower, 0.0f);
    EXPECT_EQ(Record(14).pairs[0].unit, 254) << "the current off";

    // The constant-voltage range -75 to 75 mV.
    Press(page, kSelectRange);
    Choose(page, kPolarity, 1);
    Choose(page, kRanges, 4);
    Press(page, kSensorWrite);
    held = sim::pressure::StoredSensorConfig(sim_->state());
    EXPECT_FLOAT_EQ(held.upper, 75.0f);
    EXPECT_FLOAT_EQ(held.lower, -75.0f);
    EXPECT_EQ(held.pattern[5] & 0x01, 0x01) << "still the constant voltage";
    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(9, 1, kSensorPage);
    EXPECT_EQ(page.Child(kReference).GetText(), "4700mV");
    EXPECT_EQ(page.Child(kWindowUpper).GetText(), "75.000");

    // 9.3: the bipolar constant-voltage search on a signal of 100 mV.
    const ui::Window automatic = Open(9, 3, kAutoPage);
    ASSERT_FALSE(automatic.IsNull());
    Press(automatic, kAutoVoltage);
    Choose(automatic, kAutoPolarity, 0);
    const std::size_t boxes = ui::test::MessageBoxes().size();
    Press(automatic, kAutoStart);
    EXPECT_EQ(ui::test::MessageBoxes().size(), boxes) << "no box";
    EXPECT_EQ(automatic.Child(kAutoLower).GetText(), "-112");
    EXPECT_EQ(automatic.Child(kAutoUpper).GetText(), "112");
    held = sim::pressure::StoredSensorConfig(sim_->state());
    EXPECT_FLOAT_EQ(held.upper, 112.0f);
    EXPECT_FLOAT_EQ(held.lower, -112.0f);
    ExpectAnswered("the sensor configuration");
}

// ---- Page 5.1 printed to a PDF ----

constexpr int kHeaderPage = 19040, kWriteHeader = 19000;
const std::pair<int, std::string> kTargetHeaderTyped[] = {{19017, "校准报告"}, {19007, "仪表厂"}, {19008, "TF-100"},
                                                          {19009, "0.5"},     {19010, "张三"},   {19011, "李四"}};
constexpr int kLinearityPage = 19039, kPrintReport = 19054;
constexpr std::array<int, 5> kPercentEdits{19012, 19013, 19014, 19015, 19016};
constexpr std::array<int, 5> kAcquireButtons{19000, 19001, 19002, 19003, 19039};
constexpr std::array<int, 5> kErrorEdits{19091, 19092, 19093, 19094, 19095};

struct LinearityCase {
    TargetPlugin plugin;
    const char* actualHead;
    const char* measuredHead;
    bool interface;   // a level instrument measuring the interface
};
void PrintTo(const LinearityCase& c, std::ostream* os) { *os << c.plugin.word; }

class TargetDensityLinearityRun : public TargetDensityRun, public ::testing::WithParamInterface<LinearityCase> {};

// Five rows acquired from the instrument, the report printed from the
// preview into a PDF, which shows the frame, the table with the plug-in's
// heads, the curve, the red diamond and the verdict.
TEST_P(TargetDensityLinearityRun, TheLinearityReportIsPrintedToAPdf) {
    const LinearityCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.plugin));
    // Errors 0, 0.1, 0.25, -0.1, 0 (% of span): a pass at 0.5 %.
    sim_->updateState([&c](sim::InstrumentState& s) {
        s.lowerRange = 0.0f;
        s.upperRange = 800.0f;
        if (c.interface) {
            sim::level::DisplacerRecord interface;
            interface.measureType = 1;
            sim::level::SetDisplacer(s, interface);
        }
        sim::pressure::ScriptLoopReadings(
            s, {{0.0f, 4.0f}, {200.0f, 8.016f}, {400.0f, 12.04f}, {600.0f, 15.984f}, {800.0f, 20.0f}});
    });
    ASSERT_NO_FATAL_FAILURE(Found());
    const ui::Window header = Open(5, 2, kHeaderPage);
    ASSERT_FALSE(header.IsNull());
    for (const auto& [id, text] : kTargetHeaderTyped) TypeInto(header, id, text);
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
        (TargetArtefacts() / (std::string("acceptance_") + c.plugin.model + "_calibration_report")).string();
    const std::string pdf = stem + ".pdf";
    fs::remove(pdf);
    ui::test::ExpectPrintPreviewToPdf(pdf);
    Press(page, kPrintReport);
    EXPECT_TRUE(dlg_->IsVisible());
    ASSERT_TRUE(fs::exists(pdf));
    ExpectAnswered("the linearity test");
    if (!testing::ExpectTheFivePointReport(pdf, stem, {"校准报告", c.actualHead, c.measuredHead, "核验员：李四"}))
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are needed to look into the PDF";
}

INSTANTIATE_TEST_SUITE_P(Plugins, TargetDensityLinearityRun,
                         ::testing::Values(LinearityCase{kUlmarin, "实际流量", "测量流量", false},
                                           LinearityCase{kVostrel, "实际界位", "测量界位", true}),
                         [](const ::testing::TestParamInfo<LinearityCase>& i) {
                             return std::string(i.param.plugin.word);
                         });

// ---- Vostrel ----

// 7.1 in cm: three points downloaded (kept in mm) and read back as typed.
TEST_F(TargetDensityRun, VostrelsUserCalibrationInCentimetresIsReadBack) {
    constexpr int kLevelUserPage = 19045, kLevelCount = 19018, kLevelReadBack = 19000, kLevelDownload = 19001;
    constexpr std::array<int, 3> kLevelCollected{19011, 19012, 19013};
    constexpr std::array<int, 3> kLevelStandard{19016, 19017, 19050};
    ASSERT_NO_FATAL_FAILURE(Start(kVostrel));
    sim_->updateState([](sim::InstrumentState& s) {
        sim::level::SetCalFlags(s, 0, 0);
        s.pvUnit = s.rangeUnit = kTargetCentimetre;
    });
    ASSERT_NO_FATAL_FAILURE(Found());
    const std::array<const char*, 3> standard{"12.5", "50", "100"}, collected{"3.2", "7.9", "12.4"};
    ui::Window page = Open(7, 1, kLevelUserPage);
    ASSERT_FALSE(page.IsNull());
    Choose(page, kLevelCount, 1);
    for (std::size_t i = 0; i < 3; ++i) {
        TypeInto(page, kLevelStandard[i], standard[i]);
        TypeInto(page, kLevelCollected[i], collected[i]);
    }
    AnswerPluginBox(kTargetGoOn);
    Press(page, kLevelDownload);
    ASSERT_EQ(pluginBoxes_.size(), 1u);
    EXPECT_EQ(Record(0).param1 & 0x04, 0x04) << "the user calibration in force";
    EXPECT_EQ(Record(3).param1, 3) << "three points";
    EXPECT_FLOAT_EQ(Record(5, 2).pairs[1].value, 1000.0f) << "100 cm in mm";

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(7, 1, kLevelUserPage);
    Press(page, kLevelReadBack);
    EXPECT_EQ(page.Child(19055).GetText(), "是");
    EXPECT_EQ(page.Child(19057).GetText(), "3点");
    for (std::size_t i = 0; i < 3; ++i) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.3f", std::stod(standard[i]));
        EXPECT_EQ(page.Child(kLevelStandard[i]).GetText(), shown) << i;
    }
    ExpectAnswered("the user calibration");
}

// Vostrel's 9.1: the displacer sensor configuration.
constexpr int kDisplacerPage = 19053, kDisplacerWrite = 19000, kDisplacerCustom = 19097;
constexpr int kDisplacerCurrent = 19008, kDisplacerLower = 19009, kDisplacerUpper = 19010;
constexpr int kDisplacerPolarity = 19042, kDisplacerRange = 19018;

// The small-signal configuration written after its question, and the
// window read back on a new show.
TEST_F(TargetDensityRun, VostrelsSmallSignalConfigurationIsWrittenAndReadBack) {
    ASSERT_NO_FATAL_FAILURE(Start(kVostrel));
    ASSERT_NO_FATAL_FAILURE(Found());
    ui::Window page = Open(9, 1, kDisplacerPage);
    ASSERT_FALSE(page.IsNull());
    ui::test::ExpectMessageBox(ui::kIdYes, "确定要进行浮筒配置操作吗？");
    Press(page, kDisplacerWrite);
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u) << "the question alone";
    const sim::pressure::SensorConfig held = sim::pressure::StoredSensorConfig(sim_->state());
    EXPECT_FLOAT_EQ(held.upper, 12.5f);
    EXPECT_FLOAT_EQ(held.lower, -12.5f);
    EXPECT_EQ(Record(14).pairs[0].unit, 60) << "1.247 mA";
    EXPECT_EQ(page.Child(kDisplacerLower).GetText(), "-12.500");
    EXPECT_EQ(page.Child(kDisplacerUpper).GetText(), "12.500");

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(9, 1, kDisplacerPage);
    EXPECT_EQ(page.Child(kDisplacerLower).GetText(), "-12.500");
    EXPECT_EQ(page.Child(kDisplacerUpper).GetText(), "12.500");
    EXPECT_EQ(page.Child(kDisplacerCurrent).GetText(), "1.247");
    ExpectAnswered("the displacer configuration");
}

// "6" as the custom excitation (a code past 253): refused, nothing sent,
// the instrument's window and excitation as they were.
TEST_F(TargetDensityRun, VostrelsCustomExcitationOfSixIsRefused) {
    ASSERT_NO_FATAL_FAILURE(Start(kVostrel));
    ASSERT_NO_FATAL_FAILURE(Found());
    const ui::Window page = Open(9, 1, kDisplacerPage);
    ASSERT_FALSE(page.IsNull());
    Press(page, kDisplacerCustom);
    Choose(page, kDisplacerPolarity, 1);
    Choose(page, kDisplacerRange, 2);
    TypeInto(page, kDisplacerCurrent, "6");
    const auto custom = sim_->state().custom;
    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理");
    Press(page, kDisplacerWrite);
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_TRUE(sim_->requestsToUs().empty()) << ::testing::PrintToString(CommandsSent());
    EXPECT_TRUE(sim_->state().custom == custom) << "the instrument's store as it was";
}

// ---- Yorvant ----

// 9.1's capacitance configuration run to its end (the 2000 ms wait scaled):
// "提示: 操作完成!" and the state "已配置" read again.
TEST_F(TargetDensityRun, YorvantsCapacitanceConfigurationRunsToItsEnd) {
    constexpr int kCapacitancePage = 19053, kConfigure = 19000, kState = 19007, kCommon = 19008,
                  kDifferential = 19009;
    ASSERT_NO_FATAL_FAILURE(Start(kYorvant));
    ASSERT_NO_FATAL_FAILURE(Found());
    const ui::Window page = Open(9, 1, kCapacitancePage);
    ASSERT_FALSE(page.IsNull());
    EXPECT_EQ(page.Child(kState).GetText(), "未配置");
    ui::test::ExpectMessageBox(ui::kIdYes, "提示: 是否要进行'传感器电容自动配置'操作?");
    ui::test::ExpectMessageBox(ui::kIdOk, "提示: 操作完成!");
    Press(page, kConfigure);
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_EQ(TimesSent(248), 1u);
    EXPECT_EQ(page.Child(kState).GetText(), "已配置");
    EXPECT_EQ(page.Child(kCommon).GetText(), "100.000000");
    EXPECT_EQ(page.Child(kDifferential).GetText(), "10.000000");
    ExpectAnswered("the capacitance configuration");
}

// 8.1 with K1 written into record 20 and shown again on a new show.
TEST_F(TargetDensityRun, YorvantsCoefficientK1IsWrittenAndShownAgain) {
    constexpr int kK1 = 19011;
    ASSERT_NO_FATAL_FAILURE(Start(kYorvant));
    ASSERT_NO_FATAL_FAILURE(Found());
    ui::Window page = Open(8, 1, kProductionPage);
    ASSERT_FALSE(page.IsNull());
    TypeInto(page, kK1, "1.25");
    Press(page, kProductionWrite);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_FLOAT_EQ(Record(20).pairs[0].value, 1.25f);
    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(8, 1, kProductionPage);
    EXPECT_EQ(page.Child(kK1).GetText(), "1.250");
    ExpectAnswered("the production page");
}

// 9.2's report of a calibrated instrument has the K1 line and no ADC
// section: the golden file but for its time line.
TEST_F(TargetDensityRun, YorvantsDeviceReportIsTheGoldenFile) {
    ASSERT_NO_FATAL_FAILURE(Start(kYorvant));
    sim_->updateState([](sim::InstrumentState& s) {
        sim::pressure::SetFirmwareByte(s, 0x10);
        sim::level::SetCalFlags(s, 0x26, 0);
        plugin::testing::StoreBlock(s, 2, 1, kKilogramsPerHour, 998.2f);
        plugin::testing::StoreBlock(s, 9, 0, 0, 1.25f, 0.0f);
        plugin::testing::StoreBlock(s, 3, 2, 0);
        plugin::testing::StoreBlock(s, 5, 0, 0, 12.5f, 0.0f);
        plugin::testing::StoreBlock(s, 5, 1, 0, 250.125f, 2500.0f);
        plugin::testing::StoreBlock(s, 4, 3, 0);
        plugin::testing::StoreBlock(s, 11, 0, 0, -20.0f, 81.25f);
        plugin::testing::StoreBlock(s, 11, 1, 0, 20.0f, 95.5f);
        plugin::testing::StoreBlock(s, 11, 2, 0, 70.0f, 120.75f);
        plugin::testing::StoreBlock(s, 20, 0, 0, 1.25f);
    });
    ASSERT_NO_FATAL_FAILURE(Found());
    ASSERT_NO_FATAL_FAILURE(ExpectTheReportIsTheGoldenFile(ZELVAIN_GOLDEN_DIR "/capacitive_record_calibrated.txt"));
    const std::string saved = testing::ReadWholeFile(TargetArtefacts() / "acceptance_yorvant_report.txt");
    EXPECT_NE(saved.find("比例系数K1：               1.250"), std::string::npos);
    EXPECT_EQ(saved.find("ADC配置信息"), std::string::npos);
}

// ---- Page 7.2: the compensation table ----

// Its rows (temperature, then the sensor value or the heavy density), the
// count, its buttons, the capacitive plug-ins' capture popup.
constexpr int kCompPage = 19046, kCompRead = 19000, kCompDownload = 19001,
              kCompLoad = 19002, kCompCount = 19042;
constexpr std::array<int, 2> kCompTemperatures{19143, 19144};
constexpr std::array<int, 2> kCompValues{19153, 19018};
constexpr std::array<int, 2> kCompAcquire{19040, 19041};
constexpr int kPointCapture = 19090;

// Two rows captured through the point capture popup (the instrument's
// temperature and sensor value of the moment) and downloaded into record
// 11, then read back equal.
TEST_F(TargetDensityRun, YorvantsTwoCapturedRowsAreDownloadedAndReadBack) {
    ASSERT_NO_FATAL_FAILURE(Start(kYorvant));
    ASSERT_NO_FATAL_FAILURE(Found());
    ui::Window page = Open(7, 2, kCompPage);
    ASSERT_FALSE(page.IsNull());
    Choose(page, kCompCount, 0);   // two points
    struct Captured {
        float temperature, sensor;
        const char *temperatureShown, *sensorShown;
    };
    const std::array<Captured, 2> rows{{{30.0f, 81.25f, "30.000", "81.250"}, {20.0f, 95.5f, "20.000", "95.500"}}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Captured& row = rows[r];
        sim_->updateState([&row](sim::InstrumentState& s) {
            s.live.temperature = row.temperature;
            sim::level::ScriptSensorReadings(s, {row.sensor});
        });
        ui::test::OnModal(kPointCapture, [&row](ui::Dialog& popup) {
            // OK once the worker has shown the instrument's values.
            ASSERT_TRUE(ui::WaitServing(
                [&] {
                    return popup.GetItemText(19007) == row.temperatureShown &&
                           popup.GetItemText(19008) == row.sensorShown && popup.GetButton(ui::kIdOk).IsEnabled();
                },
                20s));
            ui::test::Click(popup, ui::kIdOk);
        });
        Press(page, kCompAcquire[r]);
        EXPECT_TRUE(ui::test::ScriptsDone());
        EXPECT_EQ(page.Child(kCompTemperatures[r]).GetText(), row.temperatureShown) << r;
        EXPECT_EQ(page.Child(kCompValues[r]).GetText(), row.sensorShown) << r;
    }
    const std::size_t polls = TimesSent(33);
    ui::ServePosted();
    EXPECT_EQ(TimesSent(33), polls) << "the capture ended with its popup";
    AnswerPluginBox(kTargetGoOn);
    Press(page, kCompDownload);
    ASSERT_EQ(pluginBoxes_.size(), 1u);
    EXPECT_EQ(Record(0).param1 & 0x02, 0x02) << "compensation in force";
    EXPECT_FLOAT_EQ(Record(11, 1).pairs[0].value, 20.0f);
    EXPECT_FLOAT_EQ(Record(11, 1).pairs[1].value, 95.5f);

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(7, 2, kCompPage);
    Press(page, kCompRead);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(page.Child(kCompTemperatures[r]).GetText(), rows[r].temperatureShown) << r;
        EXPECT_EQ(page.Child(kCompValues[r]).GetText(), rows[r].sensorShown) << r;
    }
    ExpectAnswered("the sensor compensation");
}

// The compensation pages of 7.2: Yorvant's sensor value, Vostrel's heavy
// and light densities of an interface instrument.
struct CompensationCase {
    TargetPlugin plugin;
    bool interface;     // Vostrel's third column in use
    int emptiedField;   // left empty in the second row
};
void PrintTo(const CompensationCase& c, std::ostream* os) { *os << c.plugin.word; }

class TargetDensityCompensationRun : public TargetDensityRun,
                                     public ::testing::WithParamInterface<CompensationCase> {
protected:
    void StartCompensation() {
        ASSERT_NO_FATAL_FAILURE(Start(GetParam().plugin));
        if (GetParam().interface) {
            sim_->updateState([](sim::InstrumentState& s) {
                sim::level::DisplacerRecord interface;
                interface.measureType = 1;
                sim::level::SetDisplacer(s, interface);
            });
        }
        ASSERT_NO_FATAL_FAILURE(Found());
    }
};

// A compensation file whose "TRIMPOINT" is 12 resets the page: no count,
// no value, and nothing sent; the sensor-value form keeps row 0 open (no
// count counts as one row there), the density form opens none.
TEST_P(TargetDensityCompensationRun, AFileOfTwelvePointsResetsThePage) {
    ASSERT_NO_FATAL_FAILURE(StartCompensation());
    const fs::path file = folder_ / "twelve.TXT";
    ini::WriteString(file, "TEMPTRIM", "TRIMPOINT", "12");
    for (int row = 0; row < 12; ++row) {
        char key[32];
        std::snprintf(key, sizeof key, "%02d", row);
        ini::WriteString(file, "TEMPTRIM", std::string("temperature") + key, std::to_string(10 * row));
    }
    ini::testing::ClearReadCache();
    const ui::Window page = Open(7, 2, kCompPage);
    ASSERT_FALSE(page.IsNull());
    Choose(page, kCompCount, 1);
    TypeInto(page, kCompTemperatures[0], "5");
    const auto custom = sim_->state().custom;
    sim_->clearRequests();
    ui::test::ExpectFileDialog(file.string());
    Press(page, kCompLoad);
    EXPECT_EQ(Selection(page, kCompCount), -1);
    EXPECT_EQ(page.Child(kCompTemperatures[0]).GetText(), "");
    EXPECT_EQ(page.Child(kCompTemperatures[0]).IsEnabled(), std::string(GetParam().plugin.word) == kYorvant.word);
    EXPECT_FALSE(page.Child(kCompTemperatures[1]).IsEnabled());
    EXPECT_TRUE(sim_->requestsToUs().empty());
    Press(page, kCompDownload);   // no count: nothing to send
    EXPECT_TRUE(sim_->requestsToUs().empty());
    EXPECT_TRUE(sim_->state().custom == custom) << "the instrument's store as it was";
}

// An empty value in a used row of 7.2: refused with its message, nothing
// sent, the instrument's table as it was.
TEST_P(TargetDensityCompensationRun, AnEmptyValueInAUsedRowIsRefused) {
    constexpr std::array<int, 2> kThirdColumn{19027, 19028};
    ASSERT_NO_FATAL_FAILURE(StartCompensation());
    const ui::Window page = Open(7, 2, kCompPage);
    ASSERT_FALSE(page.IsNull());
    Choose(page, kCompCount, 0);   // two points
    const std::array<const char*, 2> temperatures{"30", "20"}, values{"0.998", "0.997"}, light{"0.8", "0.81"};
    for (std::size_t r = 0; r < 2; ++r) {
        TypeInto(page, kCompTemperatures[r], temperatures[r]);
        TypeInto(page, kCompValues[r], values[r]);
        if (GetParam().interface) TypeInto(page, kThirdColumn[r], light[r]);
    }
    TypeInto(page, GetParam().emptiedField, "");
    const auto custom = sim_->state().custom;
    sim_->clearRequests();
    AnswerPluginBox(kTargetOnlyButton);
    Press(page, kCompDownload);
    ASSERT_EQ(pluginBoxes_.size(), 1u);
    EXPECT_EQ(pluginBoxes_[0], "请输入所选各校准点的采集值和标定值 ! ! !");
    EXPECT_TRUE(sim_->requestsToUs().empty()) << ::testing::PrintToString(CommandsSent());
    EXPECT_TRUE(sim_->state().custom == custom) << "the instrument's store as it was";
}

INSTANTIATE_TEST_SUITE_P(Plugins, TargetDensityCompensationRun,
                         ::testing::Values(CompensationCase{kYorvant, false, kCompValues[1]},
                                           CompensationCase{kVostrel, true, 19028}),
                         [](const ::testing::TestParamInfo<CompensationCase>& i) {
                             return std::string(i.param.plugin.word);
                         });

// Vostrel's 7.2 with an interface instrument: three points typed, saved to
// a compensation file, the page reset by a new show, the file loaded and
// the table downloaded, then read back equal.
TEST_F(TargetDensityRun, VostrelsCompensationTableGoesThroughItsFileAndIsReadBack) {
    constexpr int kCompSave = 19003;
    constexpr std::array<int, 3> kTemperature{19143, 19144, 19145}, kHeavy{19153, 19018, 19019},
        kLight{19027, 19028, 19029};
    ASSERT_NO_FATAL_FAILURE(Start(kVostrel));
    sim_->updateState([](sim::InstrumentState& s) {
        sim::level::DisplacerRecord interface;
        interface.measureType = 1;
        sim::level::SetDisplacer(s, interface);
        sim::level::SetCalFlags(s, 0, 0);
    });
    ASSERT_NO_FATAL_FAILURE(Found());
    ui::Window page = Open(7, 2, kCompPage);
    ASSERT_FALSE(page.IsNull());
    EXPECT_EQ(page.Child(19012).GetText(), "界位");
    Choose(page, kCompCount, 1);   // three points
    const std::array<std::array<const char*, 3>, 3> typed{
        {{"20", "30", "40"}, {"0.998", "0.997", "0.996"}, {"0.8", "0.81", "0.82"}}};
    const std::array<const std::array<int, 3>*, 3> columns{&kTemperature, &kHeavy, &kLight};
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t r = 0; r < 3; ++r) TypeInto(page, (*columns[c])[r], typed[c][r]);
    const fs::path file = folder_ / "interface.TXT";
    sim_->clearRequests();
    ui::test::ExpectFileDialog(file.string());
    Press(page, kCompSave);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(sim_->requestsToUs().empty()) << "a file, not the instrument";

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(7, 2, kCompPage);
    EXPECT_EQ(page.Child(kHeavy[1]).GetText(), "") << "a new show empties the table";
    ui::test::ExpectFileDialog(file.string());
    Press(page, kCompLoad);
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(page.Child((*columns[c])[r]).GetText(), typed[c][r]) << c << r;
    AnswerPluginBox(kTargetGoOn);
    Press(page, kCompDownload);
    ASSERT_EQ(pluginBoxes_.size(), 1u);
    EXPECT_EQ(Record(0).param1 & 0x02, 0x02) << "compensation in force";
    EXPECT_FLOAT_EQ(Record(11, 2).pairs[2].value, 0.82f);

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(7, 2, kCompPage);
    Press(page, kCompRead);
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t r = 0; r < 3; ++r)
            EXPECT_DOUBLE_EQ(std::stod(page.Child((*columns[c])[r]).GetText()), std::stod(typed[c][r])) << c << r;
    ExpectAnswered("the density compensation");
}

// ---- Zelvain ----

// Zelvain's 2.2 offers three display items and writes code 2.
TEST_F(TargetDensityRun, ZelvainsDisplayOffersThreeItemsAndWritesCodeTwo) {
    ASSERT_NO_FATAL_FAILURE(Start(kZelvain));
    ASSERT_NO_FATAL_FAILURE(Found());
    const ui::Window page = Open(2, 2, kFlowDampingPage);
    ASSERT_FALSE(page.IsNull());
    const ui::ComboBox items(page.Child(kFlowFirstDisplay));
    std::vector<std::string> texts;
    for (int i = 0; i < items.GetCount(); ++i) texts.push_back(items.GetItemText(i));
    EXPECT_EQ(texts, (std::vector<std::string>{"电流值", "百分比", "主变量值"}));
    Choose(page, kFlowFirstDisplay, 2);
    Press(page, kFlowDampingWrite);
    const auto display = sim_->state().custom.at(std::string(sim::pressure::kDisplayKey));
    ASSERT_GE(display.size(), 1u);
    EXPECT_EQ(display[0], 2);
    ExpectAnswered("the display");
}

// Zelvain's 5.2 writes "ZelvainPRINT" of Data.tva and leaves Yorvant's
// section as it was.
TEST_F(TargetDensityRun, ZelvainsPrintHeaderLeavesYorvantsAlone) {
    ASSERT_NO_FATAL_FAILURE(Start(kZelvain));
    const fs::path data = folder_ / "Data.tva";
    ini::WriteString(data, "YorvantPRINT", "Title", "Yorvant report");
    ini::WriteString(data, "YorvantPRINT", "People", "王五");
    ini::testing::ClearReadCache();
    ASSERT_NO_FATAL_FAILURE(Found());
    const ui::Window header = Open(5, 2, kHeaderPage);
    ASSERT_FALSE(header.IsNull());
    for (const auto& [id, text] : kTargetHeaderTyped) TypeInto(header, id, text);
    sim_->clearRequests();
    Press(header, kWriteHeader);
    EXPECT_TRUE(sim_->requestsToUs().empty()) << "a file, not the instrument";
    ini::testing::ClearReadCache();
    EXPECT_EQ(ini::ReadString(data, "ZelvainPRINT", "Title", "?", ini::kNoCut), "校准报告");
    EXPECT_EQ(ini::ReadString(data, "ZelvainPRINT", "People", "?", ini::kNoCut), "张三");
    EXPECT_EQ(ini::ReadString(data, "YorvantPRINT", "Title", "?", ini::kNoCut), "Yorvant report");
    EXPECT_EQ(ini::ReadString(data, "YorvantPRINT", "People", "?", ini::kNoCut), "王五");
}

}  // namespace
}  // namespace target_density_acceptance_test
}  // namespace tvx::window
