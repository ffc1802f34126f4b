// The acceptance run of the displacer-level, target-flow and line-flow
// plug-ins: Tavrix as a technician uses it, with Corvel, Elvaro, Brevant,
// Dalvine, Xarvel and Ambrel, the device table and Keys.ini in a program
// folder of their own, against the simulated "corvel", "elvaro", "brevant",
// "dalvine", "xarvel" or "ambrel" instrument on a pseudo-terminal. Only the
// user's roads are taken: the poll menu, the left-hand menu and the pages'
// buttons; every question is answered by script.
//
// The pictures of the run are kept in the build's artefacts folder and
// checked there.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/ui_prompts.h"
#include "flow/flow_commands.h"
#include "level/displacer_models.h"
#include "level/level_commands.h"
#include "plugin_tests/golden_text.h"
#include "pressure/pressure_commands.h"
#include "tvx/ini/ini.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/five_point_report.h"
#include "window/testing/page_steps.h"
#include "window/testing/plugin_acceptance_run.h"

namespace tvx::window::testing {
namespace displacer_flow_acceptance_test {
namespace {

constexpr AcceptancePlugin kCorvel{"Corvel", "corvel", 21};
constexpr AcceptancePlugin kElvaro{"Elvaro", "elvaro", 22};
constexpr AcceptancePlugin kBrevant{"Brevant", "brevant", 20};
constexpr AcceptancePlugin kDalvine{"Dalvine", "dalvine", 21};
constexpr AcceptancePlugin kXarvel{"Xarvel", "xarvel", 20};
constexpr AcceptancePlugin kAmbrel{"Ambrel", "ambrel", 19};

namespace fs = std::filesystem;

// The buttons of the plug-in's own boxes: a question's go-on.
constexpr int kGoOn = 19000;
// Page 5.2: the header edits and what is typed into them, its write button.
const std::pair<int, std::string> kHeaderTyped[] = {{19017, "校准报告"}, {19007, "仪表厂"}, {19008, "XV-200"},
                                                    {19009, "0.5"},     {19010, "张三"},   {19011, "李四"}};
constexpr int kHeaderPage = 19040, kWriteHeader = 19000;
// Page 7.1 of the flow room: the rows' collected and standard values, the
// count, the buttons and what the read shows.
constexpr int kUserTrimPage = 19045, kPointCount = 19018, kReadBack = 19000, kDownload = 19001;
constexpr int kCalibrated = 19055, kCalibratedPoints = 19057;
constexpr std::array<int, 16> kCollected{19011, 19012, 19013, 19014, 19015, 19058, 19059, 19060,
                                         19061, 19062, 19063, 19064, 19065, 19066, 19067, 19068};
constexpr std::array<int, 16> kStandard{19016, 19017, 19050, 19051, 19052, 19069, 19070, 19071,
                                        19072, 19073, 19084, 19085, 19086, 19087, 19088, 19089};
constexpr std::uint8_t kCubicMetresPerHour = 19;
// Corvel's page 8.1: the displacer, its material and measurement type.
constexpr int kDisplacerPage = 19049, kDisplacerWrite = 19000, kDisplacerRead = 19001;
constexpr int kDisplacerHeight = 19008, kMeasurementType = 19047, kMaterial = 19018;
constexpr std::uint8_t kMaterialBlock = 20, kDesignDensityBlock = 23;

std::string Fixed3(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

class DisplacerFlowRun : public PageSteps<PluginAcceptanceRun> {
protected:
    // The six plug-ins in the program folder, `plugin`'s instrument on the
    // line.
    void Start(const AcceptancePlugin& plugin, const std::string& language = kChineseRun.setting,
               const std::string& folderPrefix = "tavrix-") {
        model_ = plugin.model;
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(folderPrefix + plugin.model,
                                                  {"Corvel.so", "Elvaro.so", "Brevant.so", "Dalvine.so", "Xarvel.so",
                                                   "Ambrel.so", "DEVICE.CFG"}));
        // The request keys the plug-ins and the instrument share, as installed.
        std::ofstream(folder_ / "Keys.ini") << "[REQUEST KEYS]\r\nRequestGuard=5A 5A\r\nExcitationWriteKey=55\r\n";
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel(plugin.model, 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator), language));
        dlg_->Move(0, 0);
        ui::ServePosted();
    }
    // The main window closed with the close box, and the program started
    // again on the same folder with `plugin`'s instrument on the line.
    void RestartWith(const AcceptancePlugin& plugin) {
        ASSERT_TRUE(ui::test::Click(*dlg_, kCloseButton));
        ui::ServePosted();
        EXPECT_FALSE(program_->App().PortOpen());
        dlg_.reset();
        link_.reset();
        program_.reset();
        sim_.reset();
        ini::testing::ClearReadCache();
        model_ = plugin.model;
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel(plugin.model, 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator), kChineseRun.setting));
        dlg_->Move(0, 0);
        ui::ServePosted();
    }
    // The header typed into 5.2 and written.
    void WriteTheHeader() {
        const ui::Window header = Open(5, 2, kHeaderPage);
        ASSERT_FALSE(header.IsNull());
        for (const auto& [id, text] : kHeaderTyped) TypeInto(header, id, text);
        Press(header, kWriteHeader);
        ini::testing::ClearReadCache();
    }
    std::string DataEntry(const std::string& section, const std::string& key) const {
        return ini::ReadString(folder_ / "Data.tva", section, key, "?", ini::kNoCut);
    }
    // The items of a list the run last looked at.
    std::vector<std::string> items_;
    // Closes the main window while `page` polls `poll` (at least three seen
    // since `sim_->clearRequests()`): the window ends, the port is closed, the
    // page is gone, and the instrument saw nothing after the polls and no
    // faulty frame. `notice` is the one box the close may show.
    void ExpectTheCloseEndsThePolls(int page, int poll, const char* notice) {
        ASSERT_TRUE(ui::WaitServing([&] { return TimesSent(poll) >= 3; }, std::chrono::seconds(20)));
        if (notice != nullptr) ui::test::ExpectMessageBox(ui::kIdOk, notice);
        ASSERT_TRUE(ui::test::Click(*dlg_, kCloseButton));
        ui::ServePosted();
        EXPECT_TRUE(ui::test::ScriptsDone());
        if (notice == nullptr) { EXPECT_TRUE(ui::test::MessageBoxes().empty()); }
        EXPECT_EQ(dlg_->EndResult(), ui::kIdCancel);
        EXPECT_FALSE(program_->App().PortOpen());
        EXPECT_TRUE(ui::test::FindDialog(page).IsNull());
        const std::vector<sim::RequestRecord> seen = sim_->requestsToUs();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().command, poll) << "nothing but the polls";
        for (const sim::RequestRecord& r : seen) EXPECT_EQ(r.fault, sim::Fault::None) << int{r.command};
    }
};

// ---- Every entry of the six menus, in both languages ----

struct DisplacerFlowWalkCase {
    AcceptancePlugin plugin;
    AcceptanceLanguage language;
    // The pages whose template captions stay Chinese in either language
    // (no section of their own in the language file).
    std::vector<std::pair<int, int>> chineseCaptions = {};
};
void PrintTo(const DisplacerFlowWalkCase& c, std::ostream* os) { *os << c.plugin.word << " " << c.language.tag; }

class DisplacerFlowWalk : public DisplacerFlowRun, public ::testing::WithParamInterface<DisplacerFlowWalkCase> {};

TEST_P(DisplacerFlowWalk, EveryEntryShowsItsPage) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().plugin, GetParam().language.setting));
    ASSERT_NO_FATAL_FAILURE(WalkEveryMenuEntry(GetParam().plugin, GetParam().language));
    if (GetParam().chineseCaptions.empty()) return;
    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    const std::string english = FirstCaption(ThePage());
    EXPECT_FALSE(HasNonAscii(english)) << "1.1 in the chosen language: " << english;
    for (const auto& [menu, sub] : GetParam().chineseCaptions) {
        SCOPED_TRACE(std::to_string(menu) + "." + std::to_string(sub));
        ASSERT_NO_FATAL_FAILURE(ClickEntry(menu, sub));
        const std::string caption = FirstCaption(ThePage());
        EXPECT_TRUE(HasNonAscii(caption)) << caption;
    }
}

INSTANTIATE_TEST_SUITE_P(Plugins, DisplacerFlowWalk,
                         ::testing::Values(DisplacerFlowWalkCase{kCorvel, kChineseRun},
                                           DisplacerFlowWalkCase{kCorvel, kEnglishRun, {{8, 1}}},
                                           DisplacerFlowWalkCase{kElvaro, kChineseRun},
                                           DisplacerFlowWalkCase{kElvaro, kEnglishRun, {{6, 1}, {8, 1}, {8, 2}}},
                                           DisplacerFlowWalkCase{kBrevant, kChineseRun},
                                           DisplacerFlowWalkCase{kBrevant, kEnglishRun},
                                           DisplacerFlowWalkCase{kDalvine, kChineseRun},
                                           DisplacerFlowWalkCase{kDalvine, kEnglishRun},
                                           DisplacerFlowWalkCase{kXarvel, kChineseRun},
                                           DisplacerFlowWalkCase{kXarvel, kEnglishRun},
                                           DisplacerFlowWalkCase{kAmbrel, kChineseRun},
                                           DisplacerFlowWalkCase{kAmbrel, kEnglishRun}),
                         [](const ::testing::TestParamInfo<DisplacerFlowWalkCase>& i) {
                             return std::string(i.param.plugin.word) + "_" + i.param.language.tag;
                         });

// ---- Closing the program during a loop test ----

class DisplacerFlowPluginRun : public DisplacerFlowRun, public ::testing::WithParamInterface<AcceptancePlugin> {};

// A loop test running on page 4.1 when the main window is closed: its
// notice, then 40 with 0 to the instrument before the port closes.
TEST_P(DisplacerFlowPluginRun, ClosingDuringALoopTestEndsIt) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ExpectClosingEndsTheLoopTest(kLoopTestAtTwelveMilliamps, "回路电流测试未退出"));
    EXPECT_FALSE(program_->App().PortOpen());
}

INSTANTIATE_TEST_SUITE_P(Plugins, DisplacerFlowPluginRun,
                         ::testing::Values(kCorvel, kElvaro, kBrevant, kDalvine, kXarvel, kAmbrel),
                         [](const ::testing::TestParamInfo<AcceptancePlugin>& i) { return std::string(i.param.word); });

// A monitor polling on Elvaro's 3.1 when the main window is closed: its
// thread ends before the port closes, the page goes with the plug-in and
// the last frame the instrument saw is a whole poll.
TEST_F(DisplacerFlowRun, ClosingDuringElvarosMonitorEndsIt) {
    constexpr int kMonitorPage = 19011, kPoll = 33;
    ASSERT_NO_FATAL_FAILURE(Start(kElvaro));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    sim_->clearRequests();
    ASSERT_NO_FATAL_FAILURE(ClickEntry(3, 1));
    ASSERT_EQ(ThePage().Id(), kMonitorPage);
    ExpectTheCloseEndsThePolls(kMonitorPage, kPoll, nullptr);
}

// The same for a key test: started on Corvel's 6.3, the close box ends its
// polls before the port closes, after the key test's one notice.
TEST_F(DisplacerFlowRun, ClosingDuringCorvelsKeyTestEndsIt) {
    constexpr int kKeyPage = 19043, kStartButton = 19000, kKeyPoll = 244;
    ASSERT_NO_FATAL_FAILURE(Start(kCorvel));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ClickEntry(6, 3));
    ASSERT_EQ(ThePage().Id(), kKeyPage);
    sim_->clearRequests();
    ASSERT_TRUE(ui::test::Click(ThePage().Child(kStartButton)));
    ExpectTheCloseEndsThePolls(kKeyPage, kKeyPoll, "未退出按键检测，系统将自动退出!");
}

// ---- Corvel ----

// 8.1's material and measurement type written at once, and shown again
// after "读取" as the instrument holds them.
TEST_F(DisplacerFlowRun, CorvelsMaterialAndMeasurementTypeAreWrittenAndShownAgain) {
    ASSERT_NO_FATAL_FAILURE(Start(kCorvel));
    sim_->updateState([](sim::InstrumentState& s) {
        sim::level::DisplacerRecord d = sim::level::StoredDisplacer(s);
        d.measureType = 0;
        d.densityA = 0.8f;
        d.densityB = 1.2f;
        sim::level::SetDisplacer(s, d);
        sim::pressure::CalBlock material = sim::pressure::StoredCalBlock(s, kMaterialBlock);
        material.blockNumber = kMaterialBlock;
        material.param1 = 1;
        sim::pressure::StoreCalBlock(s, material);
        // The design densities of an interface: light and heavy.
        sim::pressure::CalBlock design = sim::pressure::StoredCalBlock(s, kDesignDensityBlock);
        design.blockNumber = kDesignDensityBlock;
        design.pairs[0].value = 0.7f;
        design.pairs[1].value = 1.0f;
        sim::pressure::StoreCalBlock(s, design);
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ui::Window page = Open(8, 1, kDisplacerPage);
    ASSERT_FALSE(page.IsNull());
    EXPECT_EQ(Selection(page, kMeasurementType), 0);
    EXPECT_EQ(Selection(page, kMaterial), 0);
    ASSERT_NO_FATAL_FAILURE(Choose(page, kMaterial, 2));
    ASSERT_NO_FATAL_FAILURE(Choose(page, kMeasurementType, 1));   // the interface
    Press(page, kDisplacerWrite);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(sim::level::StoredDisplacer(sim_->state()).measureType, 1);
    EXPECT_EQ(sim::pressure::StoredCalBlock(sim_->state(), kMaterialBlock).param1, 3);

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(8, 1, kDisplacerPage);
    ASSERT_FALSE(page.IsNull());
    Press(page, kDisplacerRead);
    EXPECT_EQ(Selection(page, kMeasurementType), 1);
    EXPECT_EQ(Selection(page, kMaterial), 2);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ExpectModelAnswersEverythingSent("the displacer page");
}

// 9.1's text file of an uncalibrated instrument is the golden file but for
// its time line, in CR LF.
TEST_F(DisplacerFlowRun, CorvelsRecordIsTheGoldenFile) {
    constexpr int kSaveRecord = 19001;
    ASSERT_NO_FATAL_FAILURE(Start(kCorvel));
    // The instrument of the golden file: its message; the displacer of 80 cm
    // it holds from the start.
    sim_->updateState([](sim::InstrumentState& s) {
        sim::level::SetCalFlags(s, 0, 0);
        s.message = "LT 0042";
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ClickEntry(9, 1));
    const ui::Window page = ThePage();
    ASSERT_FALSE(page.IsNull());
    const fs::path record = ArtefactFolder() / "acceptance_corvel_record.txt";
    fs::remove(record);
    ui::test::ExpectFileDialog(record.string());
    Press(page, kSaveRecord);
    ASSERT_TRUE(fs::exists(record));
    const std::string saved = ReadWholeFile(record);
    const std::string golden = ReadWholeFile(CORVEL_GOLDEN_DIR "/corvel_record_uncalibrated.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(plugin_tests::AtGoldenTime(saved, golden), golden);
    EXPECT_EQ(saved.find('\n') - 1, saved.find("\r\n")) << "CR LF";
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ExpectModelAnswersEverythingSent("the record");
}

// "abc" as the displacer height: refused with its warning, nothing sent,
// the instrument's record as it was.
TEST_F(DisplacerFlowRun, CorvelsDisplacerHeightOfAbcIsRefused) {
    ASSERT_NO_FATAL_FAILURE(Start(kCorvel));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const sim::level::DisplacerRecord before = sim::level::StoredDisplacer(sim_->state());
    const ui::Window page = Open(8, 1, kDisplacerPage);
    ASSERT_FALSE(page.IsNull());
    TypeInto(page, kDisplacerHeight, "abc");
    sim_->clearRequests();
    const char* refusal = "数据不合理：浮筒高度不能小于等于0！";
    ui::test::ExpectMessageBox(ui::kIdOk, refusal);
    Press(page, kDisplacerWrite);
    EXPECT_TRUE(ui::test::ScriptsDone());
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, refusal);
    EXPECT_TRUE(CommandsSent().empty());
    const sim::level::DisplacerRecord after = sim::level::StoredDisplacer(sim_->state());
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(after.measureType, before.measureType);
}

// Corvel's 7.1 in percent: three points downloaded behind the G step (the
// working G asked with 33 and kept in block 19), then read back equal.
TEST_F(DisplacerFlowRun, CorvelsUserCalibrationGoesOutWithTheGStepAndIsReadBack) {
    constexpr float kWorkingG = 1.25f;
    ASSERT_NO_FATAL_FAILURE(Start(kCorvel));
    sim_->updateState([](sim::InstrumentState& s) {
        sim::level::SetCalFlags(s, 0, 0);
        sim::level::SetDeviceVariable(s, {sim::level::kWorkingGVariable, sim::code::kUnitNone, kWorkingG});
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ui::Window page = Open(7, 1, kUserTrimPage);
    ASSERT_FALSE(page.IsNull());
    const std::array<const char*, 3> collected{"1.5", "3", "4.5"}, standard{"0", "50", "100"};
    ASSERT_NO_FATAL_FAILURE(Choose(page, kPointCount, 1));
    for (std::size_t i = 0; i < standard.size(); ++i) {
        TypeInto(page, kCollected[i], collected[i]);
        TypeInto(page, kStandard[i], standard[i]);
    }
    sim_->clearRequests();
    AnswerPluginBox(kGoOn);
    Press(page, kDownload);
    ASSERT_EQ(pluginBoxes_.size(), 1u);
    const std::vector<sim::RequestRecord> sent = sim_->requestsToUs();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().command, 33);
    EXPECT_EQ(sent.front().data, (std::vector<std::uint8_t>{8, 8, 8, 8})) << "the working G asked first";
    EXPECT_FLOAT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 19).pairs[0].value, kWorkingG);
    EXPECT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 0).param1 & 0x04, 0x04) << "the user calibration in force";
    EXPECT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 3).param1, 3);
    for (std::size_t i = 0; i < standard.size(); ++i) {
        const sim::pressure::CalBlock point = sim::pressure::StoredCalBlock(sim_->state(), 5, static_cast<std::uint8_t>(i));
        EXPECT_FLOAT_EQ(point.pairs[0].value, std::stof(collected[i])) << i;
        EXPECT_FLOAT_EQ(point.pairs[1].value, std::stof(standard[i])) << "percent as typed " << i;
    }

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(7, 1, kUserTrimPage);
    Press(page, kReadBack);
    EXPECT_EQ(page.Child(kCalibrated).GetText(), "是");
    EXPECT_EQ(page.Child(kCalibratedPoints).GetText(), "3点");
    for (std::size_t i = 0; i < standard.size(); ++i) {
        EXPECT_EQ(page.Child(kCollected[i]).GetText(), Fixed3(std::stod(collected[i]))) << i;
        EXPECT_EQ(page.Child(kStandard[i]).GetText(), Fixed3(std::stod(standard[i]))) << i;
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ExpectModelAnswersEverythingSent("the user calibration");
}

// Corvel's 4.3: the present value taken through the popup, which polls in
// mode 3, and the pair written with the fixed point marked in force.
TEST_F(DisplacerFlowRun, CorvelsFixedPointIsTakenThroughThePopupInModeThree) {
    constexpr int kFixedPointPage = 19018, kTrimPopup = 19076, kPresent = 19007, kTarget = 19008;
    constexpr int kCapture = 19003, kFixedWrite = 19002, kFixedState = 19011;
    ASSERT_NO_FATAL_FAILURE(Start(kCorvel));
    sim_->updateState([](sim::InstrumentState& s) {
        sim::level::SetCalFlags(s, 0x18, 0x04);
        sim::level::ScriptModeReadings(s, sim::level::kFixedPointCaptureMode, {12.5f});
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window page = Open(4, 3, kFixedPointPage);
    ASSERT_FALSE(page.IsNull());
    TypeInto(page, kTarget, "10");
    sim_->clearRequests();
    bool taken = false;
    ui::test::OnModal(kTrimPopup, [&taken](ui::Dialog& popup) {
        taken = ui::WaitServing([&] { return !popup.GetItemText(19007).empty(); }, std::chrono::seconds(20));
        ui::test::Click(popup, ui::kIdOk);
    });
    Press(page, kCapture);
    ASSERT_TRUE(taken) << "the popup showed a reading";
    EXPECT_EQ(page.Child(kPresent).GetText(), "12.500");
    ASSERT_FALSE(sim_->requestsToUs().empty());
    for (const sim::RequestRecord& r : sim_->requestsToUs())
        EXPECT_EQ(r.data, (std::vector<std::uint8_t>{sim::level::kFixedPointCaptureMode})) << int{r.command};

    Press(page, kFixedWrite);
    const sim::pressure::CalBlock pair = sim::pressure::StoredCalBlock(sim_->state(), 9);
    EXPECT_FLOAT_EQ(pair.pairs[0].value, 12.5f);
    EXPECT_FLOAT_EQ(pair.pairs[1].value, 10.0f);
    EXPECT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 0).param1, 0x38) << "the fixed point in force";
    EXPECT_EQ(page.Child(kFixedState).GetText(), "已校准");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ExpectModelAnswersEverythingSent("the fixed point");
}

// Corvel's 4.4: the upper limit cancelled, the fixed point that rests on it
// ticked with it and cancelled too.
TEST_F(DisplacerFlowRun, CorvelsUpperLimitIsCancelledWithTheFixedPoint) {
    constexpr int kCancelPage = 19019, kUpperBox = 19098, kFixedBox = 19099, kLowerBox = 19100, kCancelWrite = 19001;
    ASSERT_NO_FATAL_FAILURE(Start(kCorvel));
    sim_->updateState([](sim::InstrumentState& s) { sim::level::SetCalFlags(s, 0x38, 0x02); });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window page = Open(4, 4, kCancelPage);
    ASSERT_FALSE(page.IsNull());
    const auto ticked = [&page](int box) { return ui::Button(page.Child(box)).GetCheck() == 1; };
    Press(page, kUpperBox);
    EXPECT_TRUE(ticked(kFixedBox));
    EXPECT_FALSE(ticked(kLowerBox));
    Press(page, kCancelWrite);
    EXPECT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 0).param1, 0x10) << "only the lower limit left";
    EXPECT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 0).param2, 0x02);
    for (int box : {kUpperBox, kFixedBox, kLowerBox}) EXPECT_FALSE(ticked(box)) << box;
    EXPECT_EQ(page.Child(19007).GetText(), "未校准");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ExpectModelAnswersEverythingSent("the cancel page");
}

// ---- Brevant ----

// Brevant's 9.1 report after a user calibration made on 7.1: no ADC
// configuration, the temperature compensation right after the user points.
TEST_F(DisplacerFlowRun, BrevantsReportFollowsTheUserCalibrationWithTheCompensation) {
    constexpr int kSettingsPage = 19054, kSaveRecord = 19001;
    constexpr std::uint8_t kKgPerHour = 75;
    ASSERT_NO_FATAL_FAILURE(Start(kBrevant));
    sim_->updateState([](sim::InstrumentState& s) {
        s.pvUnit = s.rangeUnit = kKgPerHour;
        // Three compensation points in force.
        sim::level::SetCalFlags(s, 0x02, 0);
        const auto store = [&s](std::uint8_t block, std::uint8_t p1, float v1, float v2) {
            sim::pressure::CalBlock b;
            b.blockNumber = block;
            b.param1 = p1;
            b.pairs[0].value = v1;
            b.pairs[1].value = v2;
            sim::pressure::StoreCalBlock(s, b);
        };
        store(4, 3, 0, 0);
        store(11, 0, -20.0f, 998.2f);
        store(11, 1, 20.0f, 995.5f);
        store(11, 2, 70.0f, 977.75f);
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window trim = Open(7, 1, kUserTrimPage);
    ASSERT_FALSE(trim.IsNull());
    ASSERT_NO_FATAL_FAILURE(Choose(trim, kPointCount, 1));
    const std::array<const char*, 3> collected{"3.2", "7.9", "12.4"}, standard{"12.5", "250", "500"};
    for (std::size_t i = 0; i < standard.size(); ++i) {
        TypeInto(trim, kCollected[i], collected[i]);
        TypeInto(trim, kStandard[i], standard[i]);
    }
    AnswerPluginBox(kGoOn);
    Press(trim, kDownload);
    ASSERT_EQ(pluginBoxes_.size(), 1u);
    EXPECT_EQ(trim.Child(kCalibrated).GetText(), "是");

    const ui::Window page = Open(9, 1, kSettingsPage);
    ASSERT_FALSE(page.IsNull());
    const fs::path record = ArtefactFolder() / "acceptance_brevant_record.txt";
    fs::remove(record);
    ui::test::ExpectFileDialog(record.string());
    Press(page, kSaveRecord);
    ASSERT_TRUE(fs::exists(record));
    const std::string saved = ReadWholeFile(record);
    EXPECT_EQ(saved.find("ADC配置信息"), std::string::npos) << saved;
    const std::string lastPoint = "500.00000\r\n";
    const std::size_t user = saved.find(lastPoint);
    ASSERT_NE(user, std::string::npos) << saved;
    EXPECT_EQ(saved.find("        ----------- 温度补偿"), user + lastPoint.size()) << saved;
    EXPECT_NE(saved.find("0.97775"), std::string::npos) << "the compensation's points in g/cm3";
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ExpectModelAnswersEverythingSent("the report");
}

// ---- Dalvine ----

// Dalvine's 7.2 with a liquid instrument: three rows typed, saved to a
// compensation file, the page reset by a new show, the file loaded and the
// table downloaded, then read back equal.
TEST_F(DisplacerFlowRun, DalvinesCompensationTableGoesThroughItsFileAndIsReadBack) {
    constexpr int kCompPage = 19046, kCompRead = 19000, kCompDownload = 19001, kCompLoad = 19002,
                  kCompSave = 19003, kCompCount = 19042;
    constexpr std::array<int, 3> kTemperature{19143, 19144, 19145}, kDensity{19153, 19018, 19019};
    ASSERT_NO_FATAL_FAILURE(Start(kDalvine));
    sim_->updateState([](sim::InstrumentState& s) {
        sim::level::DisplacerRecord liquid;
        liquid.measureType = 0;
        sim::level::SetDisplacer(s, liquid);
        sim::level::SetCalFlags(s, 0, 0);
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ui::Window page = Open(7, 2, kCompPage);
    ASSERT_FALSE(page.IsNull());
    ASSERT_NO_FATAL_FAILURE(Choose(page, kCompCount, 1));   // three points
    const std::array<std::array<const char*, 3>, 2> typed{{{"20", "30", "40"}, {"0.998", "0.997", "0.996"}}};
    const std::array<const std::array<int, 3>*, 2> columns{&kTemperature, &kDensity};
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (std::size_t r = 0; r < 3; ++r) TypeInto(page, (*columns[c])[r], typed[c][r]);
    const fs::path file = folder_ / "liquid.TXT";
    sim_->clearRequests();
    ui::test::ExpectFileDialog(file.string());
    Press(page, kCompSave);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(sim_->requestsToUs().empty()) << "a file, not the instrument";

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(7, 2, kCompPage);
    EXPECT_EQ(page.Child(kDensity[1]).GetText(), "") << "a new show empties the table";
    ui::test::ExpectFileDialog(file.string());
    Press(page, kCompLoad);
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(page.Child((*columns[c])[r]).GetText(), typed[c][r]) << c << r;
    AnswerPluginBox(kGoOn);
    Press(page, kCompDownload);
    ASSERT_EQ(pluginBoxes_.size(), 1u);
    EXPECT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 0).param1 & 0x02, 0x02) << "compensation in force";

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(7, 2, kCompPage);
    Press(page, kCompRead);
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (std::size_t r = 0; r < 3; ++r)
            EXPECT_DOUBLE_EQ(std::stod(page.Child((*columns[c])[r]).GetText()), std::stod(typed[c][r])) << c << r;
    ExpectModelAnswersEverythingSent("the density compensation");
}

// ---- Elvaro ----

// Elvaro's page 9.1: the reference of the temperature sensor's correction,
// the user unit and its factor, their write buttons.
constexpr int kElvaroReference = 19010, kElvaroCalibrate = 19040;
constexpr int kElvaroUnit = 19008, kElvaroFactor = 19009, kElvaroWriteUnit = 19039;

class ElvaroSettingsRun : public DisplacerFlowRun {
protected:
    // Elvaro of version 3.6 with its temperature sensor connected; page 9.1
    // shown.
    ui::Window StartOnSettings() {
        Start(kElvaro);
        if (::testing::Test::HasFatalFailure()) return {};
        sim_->updateState([](sim::InstrumentState& s) {
            sim::pressure::SetFirmwareByte(s, 0x36);
            sim::level::SetCalFlags(s, 0, 0xC0);
        });
        SearchAddressZero();
        if (::testing::Test::HasFatalFailure()) return {};
        ClickEntry(9, 1);
        return ThePage();
    }
};

// The temperature calibration at 25 runs to its end (the settle wait
// scaled) and says so.
TEST_F(ElvaroSettingsRun, TheTemperatureCalibrationEndsWithItsSuccess) {
    const ui::Window page = StartOnSettings();
    ASSERT_FALSE(page.IsNull());
    TypeInto(page, kElvaroReference, "25");
    ui::test::ExpectMessageBox(ui::kIdOk, "提示: 温度传感器校准成功!");
    Press(page, kElvaroCalibrate);
    EXPECT_TRUE(ui::test::ScriptsDone());
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "提示: 温度传感器校准成功!");
    ExpectModelAnswersEverythingSent("the temperature calibration");
}

// An empty reference: refused with its message, nothing sent, the
// instrument's store as it was.
TEST_F(ElvaroSettingsRun, AnEmptyReferenceIsRefused) {
    const ui::Window page = StartOnSettings();
    ASSERT_FALSE(page.IsNull());
    TypeInto(page, kElvaroReference, "");
    const auto custom = sim_->state().custom;
    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdOk, "错误: 数据输入不合理!");
    Press(page, kElvaroCalibrate);
    EXPECT_TRUE(ui::test::ScriptsDone());
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "错误: 数据输入不合理!");
    EXPECT_TRUE(sim_->requestsToUs().empty());
    EXPECT_TRUE(sim_->state().custom == custom) << "the instrument's store as it was";
}

// The user unit written from version 3.6 and shown again at the next show.
TEST_F(ElvaroSettingsRun, TheUserUnitIsWrittenAndShownAgain) {
    ui::Window page = StartOnSettings();
    ASSERT_FALSE(page.IsNull());
    TypeInto(page, kElvaroUnit, "M3/H");
    TypeInto(page, kElvaroFactor, "1.5");
    Press(page, kElvaroWriteUnit);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    ASSERT_NO_FATAL_FAILURE(ClickEntry(9, 1));
    page = ThePage();
    ASSERT_FALSE(page.IsNull());
    EXPECT_EQ(page.Child(kElvaroUnit).GetText(), "M3/H");
    EXPECT_EQ(page.Child(kElvaroFactor).GetText(), "1.500");
    ExpectModelAnswersEverythingSent("the user unit");
}

// Elvaro's 7.1 with the PV unit in cm: three points downloaded, kept in mm
// on the instrument, and read back as typed.
TEST_F(DisplacerFlowRun, ElvarosUserCalibrationInCentimetresIsKeptInMillimetresAndReadBack) {
    constexpr std::uint8_t kCentimetres = 48;
    ASSERT_NO_FATAL_FAILURE(Start(kElvaro));
    sim_->updateState([](sim::InstrumentState& s) {
        sim::level::SetCalFlags(s, 0, 0);
        s.pvUnit = s.rangeUnit = kCentimetres;
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ui::Window page = Open(7, 1, kUserTrimPage);
    ASSERT_FALSE(page.IsNull());
    const std::array<const char*, 3> collected{"1.5", "3", "4.5"}, standard{"10", "20", "30"};
    ASSERT_NO_FATAL_FAILURE(Choose(page, kPointCount, 1));
    for (std::size_t i = 0; i < standard.size(); ++i) {
        TypeInto(page, kCollected[i], collected[i]);
        TypeInto(page, kStandard[i], standard[i]);
    }
    AnswerPluginBox(kGoOn);
    Press(page, kDownload);
    ASSERT_EQ(pluginBoxes_.size(), 1u);
    EXPECT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 0).param1 & 0x04, 0x04) << "the user calibration in force";
    EXPECT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 3).param1, 3);
    for (std::size_t i = 0; i < standard.size(); ++i) {
        const sim::pressure::CalBlock point = sim::pressure::StoredCalBlock(sim_->state(), 5, static_cast<std::uint8_t>(i));
        EXPECT_FLOAT_EQ(point.pairs[0].value, 10.0f * std::stof(collected[i])) << i;
        EXPECT_FLOAT_EQ(point.pairs[1].value, 10.0f * std::stof(standard[i])) << i;
    }

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(7, 1, kUserTrimPage);
    Press(page, kReadBack);
    EXPECT_EQ(page.Child(kCalibrated).GetText(), "是");
    for (std::size_t i = 0; i < standard.size(); ++i) {
        EXPECT_EQ(page.Child(kCollected[i]).GetText(), Fixed3(std::stod(collected[i]))) << i;
        EXPECT_EQ(page.Child(kStandard[i]).GetText(), Fixed3(std::stod(standard[i]))) << i;
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ExpectModelAnswersEverythingSent("the user calibration");
}

// PV unit 12 on Elvaro's 4.2: the notice at the show and at the write,
// nothing sent, the instrument as it was.
TEST_F(DisplacerFlowRun, ElvarosLimitPageInAUnitItCannotConvertSendsNothing) {
    constexpr int kLimitPage = 19017, kLimitChoice = 19018, kLimitValue = 19007, kLimitWrite = 19000;
    constexpr const char* kUnsupported = "当前单位为不支持的单位!";
    ASSERT_NO_FATAL_FAILURE(Start(kElvaro));
    sim_->updateState([](sim::InstrumentState& s) { s.pvUnit = s.rangeUnit = 12; });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ui::test::ExpectMessageBox(ui::kIdOk, kUnsupported);
    const ui::Window page = Open(4, 2, kLimitPage);
    ASSERT_FALSE(page.IsNull());
    EXPECT_TRUE(ui::test::ScriptsDone());
    ASSERT_NO_FATAL_FAILURE(Choose(page, kLimitChoice, 0));
    TypeInto(page, kLimitValue, "12.5");
    const auto custom = sim_->state().custom;
    const float upper = sim_->state().upperRange, lower = sim_->state().lowerRange;
    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdOk, kUnsupported);
    Press(page, kLimitWrite);
    EXPECT_TRUE(ui::test::ScriptsDone());
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, kUnsupported);
    EXPECT_TRUE(CommandsSent().empty());
    EXPECT_TRUE(sim_->state().custom == custom) << "the instrument's store as it was";
    EXPECT_EQ(sim_->state().upperRange, upper);
    EXPECT_EQ(sim_->state().lowerRange, lower);
}

// Elvaro's second float switched off on 8.2 and on again: the monitor's
// lists on 3.1 follow at its next show.
TEST_F(DisplacerFlowRun, ElvarosSecondFloatSwitchedOffAndOnIsFollowedByTheMonitorsLists) {
    constexpr int kFloatPage = 19050, kConnection = 19018, kFloatWrite = 19001, kNotConnected = 1, kConnected = 0;
    static constexpr int kMonitorPage = 19011, kRowThree = 19032;
    ASSERT_NO_FATAL_FAILURE(Start(kElvaro));
    sim_->updateState([](sim::InstrumentState& s) { sim::level::SetCalFlags(s, 0, 0xC0); });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const auto rowThree = [this] {
        ASSERT_NO_FATAL_FAILURE(ClickEntry(3, 1));
        const ui::Window monitor = ThePage();
        ASSERT_EQ(monitor.Id(), kMonitorPage);
        const ui::ComboBox list(monitor.Child(kRowThree));
        items_.clear();
        for (int i = 0; i < list.GetCount(); ++i) items_.push_back(list.GetItemText(i));
    };
    const std::vector<std::string> withFloat{"百分比", "传感器", "温度值", "第2浮子电流值", "第2浮子百分比",
                                             "第2浮子液位值", "第2浮子传感器"};
    const std::vector<std::string> withoutFloat{"百分比", "传感器", "温度值"};
    ASSERT_NO_FATAL_FAILURE(rowThree());
    EXPECT_EQ(items_, withFloat);
    for (const auto& [choice, items, flag] : {std::tuple{kNotConnected, &withoutFloat, 0},
                                              std::tuple{kConnected, &withFloat, 0x40}}) {
        SCOPED_TRACE(choice);
        const ui::Window page = Open(8, 2, kFloatPage);
        ASSERT_FALSE(page.IsNull());
        ASSERT_NO_FATAL_FAILURE(Choose(page, kConnection, choice));
        Press(page, kFloatWrite);
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        EXPECT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 0).param2 & 0x40, flag);
        ASSERT_NO_FATAL_FAILURE(rowThree());
        EXPECT_EQ(items_, *items);
    }
    ExpectModelAnswersEverythingSent("the second float");
}

// Xarvel's 8.1 starts its auxiliary program from a program folder whose
// path has a blank; the page goes on after it.
TEST_F(DisplacerFlowRun, XarvelsAuxiliaryProgramStartsFromAFolderWithABlank) {
    constexpr int kProductionPage = 19049, kHelper = 19003, kProductionRead = 19001;
    ASSERT_NO_FATAL_FAILURE(Start(kXarvel, kChineseRun.setting, "tavrix program "));
    ASSERT_NE(folder_.string().find(' '), std::string::npos);
    // The stub adds a line to a marker beside its folder, found from its own
    // path.
    const fs::path program = folder_ / "AssistantTool" / "XarvelTool1.exe", marker = folder_ / "marker";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\necho started >> \"$(dirname \"$0\")/../marker\"\n";
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window page = Open(8, 1, kProductionPage);
    ASSERT_FALSE(page.IsNull());
    sim_->clearRequests();
    Press(page, kHelper);
    EXPECT_TRUE(ui::WaitServing([&] { return ReadWholeFile(marker) == "started\n"; }, std::chrono::seconds(20)))
        << ReadWholeFile(marker);
    EXPECT_TRUE(CommandsSent().empty()) << "a program, not the instrument";
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    Press(page, kProductionRead);
    EXPECT_FALSE(CommandsSent().empty()) << "the page goes on";
    ExpectModelAnswersEverythingSent("the production page");
}

// ---- The print headers ----

// Xarvel's 5.2 writes the flow room's shared "PRINT" section; Ambrel's 5.2,
// in the same program folder, shows it again.
TEST_F(DisplacerFlowRun, XarvelsPrintHeaderIsShownOnAmbrels) {
    ASSERT_NO_FATAL_FAILURE(Start(kXarvel));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(WriteTheHeader());
    EXPECT_EQ(DataEntry("PRINT", "Title"), "校准报告");
    EXPECT_EQ(DataEntry("PRINT", "Precision"), "0.5");
    EXPECT_EQ(DataEntry("PRINT", "People"), "张三");

    ASSERT_NO_FATAL_FAILURE(RestartWith(kAmbrel));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    EXPECT_EQ(program_->App().Session().Loader().Record().path, (folder_ / "Ambrel.so").string());
    const ui::Window header = Open(5, 2, kHeaderPage);
    ASSERT_FALSE(header.IsNull());
    for (const auto& [id, text] : kHeaderTyped) EXPECT_EQ(header.Child(id).GetText(), text) << id;
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// Brevant's 5.2 writes its own section; another plug-in's section of the
// same file stays as it was.
TEST_F(DisplacerFlowRun, BrevantsPrintHeaderLeavesAnotherSectionAlone) {
    ASSERT_NO_FATAL_FAILURE(Start(kBrevant));
    const std::string other = "[CorvelPRINT]\r\nTitle=液位报告\r\nPrecision=1.0\r\nPeople=王五\r\n";
    {
        std::ofstream data(folder_ / "Data.tva", std::ios::binary);
        data << other;
    }
    ini::testing::ClearReadCache();
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(WriteTheHeader());
    EXPECT_EQ(DataEntry("BrevantPRINT", "Title"), "校准报告");
    EXPECT_EQ(DataEntry("BrevantPRINT", "Precision"), "0.5");
    EXPECT_EQ(DataEntry("BrevantPRINT", "People"), "张三");
    EXPECT_EQ(DataEntry("CorvelPRINT", "Title"), "液位报告");
    EXPECT_EQ(DataEntry("CorvelPRINT", "Precision"), "1.0");
    EXPECT_EQ(DataEntry("CorvelPRINT", "People"), "王五");
    EXPECT_EQ(DataEntry("PRINT", "Title"), "?") << "no shared section written";
    EXPECT_EQ(ReadWholeFile(folder_ / "Data.tva").find(other), 0u) << "the other section untouched";
}

// ---- The flow room's user calibration downloaded and read back ----

struct UserTrimCase {
    AcceptancePlugin plugin;
    std::vector<std::string> standard;
    bool gas;
};
void PrintTo(const UserTrimCase& c, std::ostream* os) { *os << c.plugin.word << " " << c.standard.size(); }

class DisplacerFlowUserTrim : public DisplacerFlowRun, public ::testing::WithParamInterface<UserTrimCase> {};

TEST_P(DisplacerFlowUserTrim, IsDownloadedAndReadBack) {
    const UserTrimCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.plugin));
    sim_->updateState([gas = c.gas](sim::InstrumentState& s) {
        sim::level::SetCalFlags(s, 0, 0);
        s.pvUnit = s.rangeUnit = kCubicMetresPerHour;
        if (gas) {
            sim::flow::MediumData medium;
            medium.mediumType = sim::flow::kGas;
            sim::flow::SetMedium(s, medium);
        }
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ui::Window page = Open(7, 1, kUserTrimPage);
    ASSERT_FALSE(page.IsNull());
    ASSERT_NO_FATAL_FAILURE(Choose(page, kPointCount, static_cast<int>(c.standard.size()) - 2));
    for (std::size_t i = 0; i < c.standard.size(); ++i) {
        TypeInto(page, kStandard[i], c.standard[i]);
        TypeInto(page, kCollected[i], Fixed3(1.5 * static_cast<double>(i + 1)));
    }
    AnswerPluginBox(kGoOn);
    Press(page, kDownload);
    ASSERT_EQ(pluginBoxes_.size(), 1u);
    EXPECT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 0).param1 & 0x04, 0x04) << "the user calibration in force";
    EXPECT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 3).param1, static_cast<int>(c.standard.size()));

    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    page = Open(7, 1, kUserTrimPage);
    Press(page, kReadBack);
    EXPECT_EQ(page.Child(kCalibrated).GetText(), "是");
    EXPECT_EQ(page.Child(kCalibratedPoints).GetText(), std::to_string(c.standard.size()) + "点");
    for (std::size_t i = 0; i < c.standard.size(); ++i)
        EXPECT_EQ(page.Child(kStandard[i]).GetText(), Fixed3(std::stod(c.standard[i]))) << i;
    ExpectModelAnswersEverythingSent("the user calibration");
}

INSTANTIATE_TEST_SUITE_P(
    Plugins, DisplacerFlowUserTrim,
    ::testing::Values(UserTrimCase{kXarvel, {"10", "20", "30"}, true},
                      UserTrimCase{kAmbrel, {"5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55"}, false}),
    [](const ::testing::TestParamInfo<UserTrimCase>& i) { return std::string(i.param.plugin.word); });

// A point file with "1e40" among its standard values (no float of the
// instrument) loads as it stands and the download refuses it: nothing
// sent, the instrument as it was.
TEST_F(DisplacerFlowRun, XarvelsPointFileWithAValueBeyondAFloatIsRefused) {
    constexpr int kLoadPoints = 19134, kOnlyButton = kPluginBoxOnly;
    ASSERT_NO_FATAL_FAILURE(Start(kXarvel));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const fs::path file = folder_ / "huge.TXT";
    ini::WriteString(file, "USERDATASTATE", "TRIMPOINT", "3");
    ini::WriteString(file, "USERDATASTATE", "DEMARCATEFLUX00", "10");
    ini::WriteString(file, "USERDATASTATE", "DEMARCATEFLUX01", "1e40");
    ini::WriteString(file, "USERDATASTATE", "DEMARCATEFLUX02", "30");
    ini::testing::ClearReadCache();
    const ui::Window page = Open(7, 1, kUserTrimPage);
    ASSERT_FALSE(page.IsNull());
    ui::test::ExpectFileDialog(file.string());
    Press(page, kLoadPoints);
    EXPECT_EQ(page.Child(kStandard[1]).GetText(), "1e40");
    for (std::size_t i = 0; i < 3; ++i) TypeInto(page, kCollected[i], std::to_string(i + 1));
    const auto block = sim::pressure::StoredCalBlock(sim_->state(), 0);
    const auto custom = sim_->state().custom;
    sim_->clearRequests();
    AnswerPluginBox(kOnlyButton);
    Press(page, kDownload);
    ASSERT_EQ(pluginBoxes_.size(), 1u);
    EXPECT_EQ(pluginBoxes_[0], "请输入所选各校准点的采集值和标定流量值 ! ! !");
    EXPECT_TRUE(sim_->requestsToUs().empty());
    EXPECT_EQ(sim::pressure::StoredCalBlock(sim_->state(), 0).param1, block.param1);
    EXPECT_TRUE(sim_->state().custom == custom) << "the instrument's store as it was";
}

// ---- The linearity report printed to a PDF ----

struct LinearityCase {
    AcceptancePlugin plugin;
    const char* actualHead;
    const char* measuredHead;
};
void PrintTo(const LinearityCase& c, std::ostream* os) { *os << c.plugin.word; }

class DisplacerFlowLinearity : public DisplacerFlowRun, public ::testing::WithParamInterface<LinearityCase> {};

// Five rows acquired from the instrument on 5.1 and printed from the
// preview into a PDF, which shows the frame, the table with the plug-in's
// heads, the curve, the red diamond and the verdict.
TEST_P(DisplacerFlowLinearity, TheReportIsPrintedToAPdf) {
    constexpr int kLinearityPage = 19039, kPrintReport = 19054;
    constexpr std::array<int, 5> kPercentEdits{19012, 19013, 19014, 19015, 19016};
    constexpr std::array<int, 5> kAcquireButtons{19000, 19001, 19002, 19003, 19039};
    constexpr std::array<int, 5> kErrorEdits{19091, 19092, 19093, 19094, 19095};
    const LinearityCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.plugin));
    // Errors 0, 0.1, 0.25, -0.1, 0 (% of span): a pass at 0.5 %.
    sim_->updateState([](sim::InstrumentState& s) {
        s.lowerRange = 0.0f;
        s.upperRange = 800.0f;
        sim::pressure::ScriptLoopReadings(
            s, {{0.0f, 4.0f}, {200.0f, 8.016f}, {400.0f, 12.04f}, {600.0f, 15.984f}, {800.0f, 20.0f}});
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(WriteTheHeader());

    const ui::Window page = Open(5, 1, kLinearityPage);
    ASSERT_FALSE(page.IsNull());
    const std::array<const char*, 5> percents{"0", "25", "50", "75", "100"};
    for (std::size_t i = 0; i < percents.size(); ++i) {
        TypeInto(page, kPercentEdits[i], percents[i]);
        Press(page, kAcquireButtons[i]);
    }
    EXPECT_EQ(page.Child(kErrorEdits[2]).GetText(), "0.250");
    const std::string stem =
        (ArtefactFolder() / (std::string("acceptance_") + c.plugin.model + "_calibration_report")).string();
    const std::string pdf = stem + ".pdf";
    fs::remove(pdf);
    ui::test::ExpectPrintPreviewToPdf(pdf);
    Press(page, kPrintReport);
    EXPECT_TRUE(dlg_->IsVisible());
    ASSERT_TRUE(fs::exists(pdf));
    ExpectModelAnswersEverythingSent("the linearity test");
    if (!ExpectTheFivePointReport(pdf, stem, {"校准报告", c.actualHead, c.measuredHead, "核验员：李四"}))
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are needed to look into the PDF";
}

INSTANTIATE_TEST_SUITE_P(Plugins, DisplacerFlowLinearity,
                         ::testing::Values(LinearityCase{kCorvel, "实际液位", "测量液位"},
                                           LinearityCase{kXarvel, "实际流量", "测量流量"}),
                         [](const ::testing::TestParamInfo<LinearityCase>& i) { return std::string(i.param.plugin.word); });

}  // namespace
}  // namespace displacer_flow_acceptance_test
}  // namespace tvx::window::testing
