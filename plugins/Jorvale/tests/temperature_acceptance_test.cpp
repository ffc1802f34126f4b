// The acceptance run of the temperature plug-ins: Tavrix with Jorvale.so,
// Lorvane.so, Fenrow.so and Tolvane.so in a program folder of their own,
// against the simulated "jorvale" and "lorvane" instruments on a
// pseudo-terminal, driven only as a technician drives it.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin_tests/golden_text.h"
#include "pressure/pressure_commands.h"
#include "temperature/temperature_commands.h"
#include "ui/gtest.h"
#include "window/testing/plugin_acceptance_run.h"

namespace tvx::window::testing {
namespace {

namespace fs = std::filesystem;
namespace st = sim::temperature;

constexpr AcceptancePlugin kJorvale{"Jorvale", "jorvale", 18};
constexpr AcceptancePlugin kLorvane{"Lorvane", "lorvane", 16};
constexpr int kMonitorPoll = 33, kMonitorPeriodMs = 500;
// Page 9.1: the sensor configuration.
constexpr int kSensorPage = 19053, kSensorClass = 19018, kSensorType = 19019, kUpperLimit = 19008,
              kSensorWrite = 19001;
// Both are list positions for Select, not sensor codes. Row 1 is Pt100 in the type list once the
// resistance class is chosen; the instrument's own code for it is st::kPt100.
constexpr int kResistanceClass = 0, kPt100Position = 1;
// The sensor code as the instrument stores it. The type list of page 9.1 shows it as "K".
constexpr std::uint8_t kThermocoupleK = 131;
// Page 7.1: the user calibration.
constexpr int kTrimPage = 19045, kPointCount = 19018, kTrimInfo = 19055, kTrimRead = 19000, kTrimDownload = 19001;
// Indexed by calibration point, like kStandard below: the same index in both tables gives the two
// fields of one point.
constexpr int kCollected[] = {19011, 19012, 19013};
// The ids jump from 19017 to 19050, so the fields are reached through this table and not by adding
// the point to a first id.
constexpr int kStandard[] = {19016, 19017, 19050};
// Page 8.1: the maker's input calibration.
constexpr int kInputTrimPage = 19049, kResistance = 19007, kInputTrimWrite = 19000;
constexpr const char* kInputTrimQuestion = "提示: 确定要进行制造商校准吗?";
constexpr const char* kNoResistanceText = "错误: 请输入校准值!";
// Page 9.2: the data record.
constexpr int kStoragePage = 19054, kRecordSave = 19000;

struct TemperatureWalkCase {
    AcceptancePlugin plugin;
    AcceptanceLanguage language;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case as word and
// language tag; without it a failure would list the raw bytes of the struct.
void PrintTo(const TemperatureWalkCase& c, std::ostream* os) { *os << c.plugin.word << " " << c.language.tag; }

class TemperatureAcceptanceWalk : public PluginAcceptanceRun,
                                  public ::testing::WithParamInterface<TemperatureWalkCase> {};

TEST_P(TemperatureAcceptanceWalk, EveryEntryShowsItsPage) {
    // A fatal failure inside a helper only returns from that helper. The wrapping macro carries it
    // on to the test, which would otherwise go on with a program that did not start.
    ASSERT_NO_FATAL_FAILURE(StartWith(GetParam().plugin.model, GetParam().language.setting));
    ASSERT_NO_FATAL_FAILURE(WalkEveryMenuEntry(GetParam().plugin, GetParam().language));
}

INSTANTIATE_TEST_SUITE_P(Plugins, TemperatureAcceptanceWalk,
                         ::testing::Values(TemperatureWalkCase{kJorvale, kChineseRun},
                                           TemperatureWalkCase{kJorvale, kEnglishRun},
                                           TemperatureWalkCase{kLorvane, kChineseRun},
                                           TemperatureWalkCase{kLorvane, kEnglishRun}),
                         [](const ::testing::TestParamInfo<TemperatureWalkCase>& i) {
                             // Each plug-in runs in two languages, so the word alone would give
                             // the same name twice. GoogleTest demands unique names made of
                             // letters, digits and underscores.
                             return std::string(i.param.plugin.word) + "_" + i.param.language.tag;
                         });

// Adds nothing to the base; it gives the tests without a parameter a suite name of their own,
// since TEST_F and TEST_P cannot share one fixture suite here.
class TemperatureAcceptanceRun : public PluginAcceptanceRun {};

TEST_F(TemperatureAcceptanceRun, OnlineSaveWhileTheMonitorPolls) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kJorvale.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ExpectTheMonitorLeavesTheOnlineSaveAlone(kMonitorPoll, kMonitorPeriodMs));
}

class TemperatureLoopTestClose : public PluginAcceptanceRun, public ::testing::WithParamInterface<AcceptancePlugin> {};

TEST_P(TemperatureLoopTestClose, ClosingDuringALoopTestEndsIt) {
    ASSERT_NO_FATAL_FAILURE(StartWith(GetParam().model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    // The lambda is handed over to script the plug-in's box before it opens, because a modal box
    // holds up the caller until something presses its button.
    ASSERT_NO_FATAL_FAILURE(ExpectClosingEndsTheLoopTest(kLoopTestAtTwelveMilliamps, [] {
        ui::test::OnModal(kPluginBoxTemplate, [](ui::Dialog& box) { ui::test::Click(box, kPluginBoxOnly); });
    }));
    EXPECT_FALSE(program_->App().PortOpen());
    // A script left over means that an expected box never opened, which the closed port alone
    // would not show.
    EXPECT_TRUE(ui::test::ScriptsDone());
}

INSTANTIATE_TEST_SUITE_P(Plugins, TemperatureLoopTestClose, ::testing::Values(kJorvale, kLorvane),
                         [](const ::testing::TestParamInfo<AcceptancePlugin>& i) { return std::string(i.param.word); });

// The version byte 0x50 loads "Ver30_Jorvale" when the program folder has
// it, Jorvale.so otherwise.
class TemperatureVer30Choice : public PluginAcceptanceRun, public ::testing::WithParamInterface<bool> {};

TEST_P(TemperatureVer30Choice, TheVersionByteChoosesVer30WhereItIs) {
    const bool present = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWith(kJorvale.model));
    // The version byte has to be in the instrument before the search, since the search is what
    // identifies it and picks the library to load.
    sim_->updateState([](sim::InstrumentState& s) { sim::pressure::SetFirmwareByte(s, 0x50); });
    // The probe library stands under the Ver30 name, so the test proves which file is chosen and
    // not how a real Ver30 plug-in behaves. It must be in the folder before the search as well.
    if (present) fs::copy_file(fs::path(HOST_FIXTURE_DIR) / "HostProbe.so", folder_ / "Ver30_Jorvale.so");
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    // The loader's own record is compared as a full path, so a library of the right name loaded
    // from another folder would fail too.
    EXPECT_EQ(program_->App().Session().Loader().Record().path,
              (folder_ / (present ? "Ver30_Jorvale.so" : "Jorvale.so")).string());
}

INSTANTIATE_TEST_SUITE_P(Folder, TemperatureVer30Choice, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "WithVer30" : "WithoutVer30"; });

// A K thermocouple made a Pt100 on 9.1: the input and limits stored in the
// instrument, with the reset alarm limits and the unit written after it.
TEST_F(TemperatureAcceptanceRun, TheSensorConfigurationTurnsAThermocoupleIntoAPt100) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kJorvale.model));
    // The instrument is made a K thermocouple, with 1372 as upper and -270 as lower limit, before
    // the search, so that the page opens on these values and both limits have to change.
    sim_->updateState([](sim::InstrumentState& s) {
        st::SetInputConfig(s, {kThermocoupleK, 3, 0, 0.0f});
        st::SetSensorLimitsCelsius(s, 1372.0f, -270.0f);
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ClickEntry(9, 1));
    const ui::Window page = ui::test::FindDialog(kSensorPage);
    ASSERT_TRUE(page.IsShownOnScreen());
    // Shows that the page took its starting choice from the instrument; otherwise the later
    // "Pt100" would prove less.
    EXPECT_EQ(ui::ComboBox(page.Child(kSensorType)).GetText(), "K");
    // The class goes first because kPt100Position counts rows in the type list of the resistance
    // class.
    ASSERT_TRUE(ui::test::Select(page.Child(kSensorClass), kResistanceClass));
    ASSERT_TRUE(ui::test::Select(page.Child(kSensorType), kPt100Position));
    // Nothing has been written yet: choosing the type alone already puts the Pt100 upper limit
    // into the field.
    EXPECT_EQ(page.Child(kUpperLimit).GetText(), "850.0");
    // Drops the requests of the search and of opening the page, so that the list below holds the
    // write alone.
    sim_->clearRequests();
    ASSERT_TRUE(ui::test::Click(page.Child(kSensorWrite)));
    ui::ServePosted();
    // The comparison covers order and count: one command more, one missing or two exchanged fails.
    // The two 201 commands in a row both belong to it.
    EXPECT_EQ(CommandsSent(), (std::vector<int>{145, 201, 201, 139, 44, 14, 15}));
    ExpectModelAnswersEverythingSent("the write");
    // A copy of the state taken after the write. Instrument changes made later would not appear in
    // it, so it must not be taken before the click has been served.
    const sim::InstrumentState s = sim_->state();
    EXPECT_EQ(st::StoredInputConfig(s).sensorCode, st::kPt100);
    EXPECT_NEAR(s.sensorUpperLimit, 850.0f, 0.01f);
    EXPECT_NEAR(s.sensorLowerLimit, -200.0f, 0.01f);
    // The page must agree with the instrument after the write, not merely keep what was selected
    // before it.
    EXPECT_EQ(ui::ComboBox(page.Child(kSensorType)).GetText(), "Pt100");
}

// Three points typed in degF, downloaded after the question, and read back:
// the typed values shown again.
TEST_F(TemperatureAcceptanceRun, AUserCalibrationInDegreesFahrenheitIsDownloadedAndReadBack) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kJorvale.model));
    // The unit is changed before the search, so the page works in degF from the start and the
    // typed numbers below count as degF.
    sim_->updateState([](sim::InstrumentState& s) { st::ChangePvUnit(s, st::kUnitDegF); });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ClickEntry(7, 1));
    const ui::Window page = ui::test::FindDialog(kTrimPage);
    ASSERT_TRUE(page.IsShownOnScreen());
    // The row is the number of points less two, so row 1 stands for three points.
    ASSERT_TRUE(ui::test::Select(page.Child(kPointCount), 1));   // three points
    // The collected values fall while the standards rise. Both rows are still monotonic, which the
    // download requires.
    const char* collected[] = {"3.0", "2.0", "1.0"};
    const char* standard[] = {"32.000", "122.000", "212.000"};
    for (int i = 0; i < 3; ++i) {
        TypeInto(page.Child(kCollected[i]), collected[i]);
        TypeInto(page.Child(kStandard[i]), standard[i]);
    }
    // The answer is arranged before the click, because the question opens during the click and
    // would otherwise wait with nobody to answer it.
    GoOnAtTheNextQuestion();
    ASSERT_TRUE(ui::test::Click(page.Child(kTrimDownload)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_EQ(page.Child(kTrimInfo).GetText(), "已经过3点用户校准");
    // In the instrument in degC: 0, 50 and 100.
    const sim::InstrumentState s = sim_->state();
    // pairs[1] holds the standard value: 122 degF is (122 - 32) * 5 / 9 = 50, and so 32, 122 and
    // 212 become 50 * i for i = 0, 1, 2. The index is printed as an int because a std::uint8_t
    // would be streamed as a character.
    for (std::uint8_t i = 0; i < 3; ++i)
        EXPECT_NEAR(sim::pressure::StoredCalBlock(s, st::kUserPointBlock, i).pairs[1].value, 50.0f * i, 0.01f) << int{i};

    // The fields are emptied first; with the typed text still in them, a read that did nothing
    // would pass.
    for (int i = 0; i < 3; ++i) {
        page.Child(kCollected[i]).SetText("");
        page.Child(kStandard[i]).SetText("");
    }
    ASSERT_TRUE(ui::test::Click(page.Child(kTrimRead)));
    ui::ServePosted();
    EXPECT_EQ(ui::ComboBox(page.Child(kPointCount)).GetCurSel(), 1);
    for (int i = 0; i < 3; ++i) {
        // Compared as numbers, since the page may show other decimals than were typed and the
        // values have been through degC and back as floats.
        EXPECT_NEAR(std::stod(page.Child(kCollected[i]).GetText()), std::stod(collected[i]), 0.001) << i;
        EXPECT_NEAR(std::stod(page.Child(kStandard[i]).GetText()), std::stod(standard[i]), 0.001) << i;
    }
    ExpectModelAnswersEverythingSent("the calibration");
}

// Jorvale's input calibration of 8.1 run to its end: both settings read and
// blocks 26 to 29 stored with the true values, the input a Pt100 again.
TEST_F(TemperatureAcceptanceRun, TheInputCalibrationRunsToItsEnd) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kJorvale.model));
    // The two readings given for each sensor are the true values expected in the blocks below.
    // They differ from one another, so a value stored in the wrong block is noticed.
    sim_->updateState([](sim::InstrumentState& s) {
        st::SetInputConfig(s, {st::kPt100, 3, 0, 0.5f});
        st::SetFactoryReadings(s, st::kPt100, {0.51f, 100.1f});
        st::SetFactoryReadings(s, st::kPt1000, {5.1f, 1001.0f});
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ClickEntry(8, 1));
    const ui::Window page = ui::test::FindDialog(kInputTrimPage);
    ASSERT_TRUE(page.IsShownOnScreen());
    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdYes, kInputTrimQuestion);
    ASSERT_TRUE(ui::test::Click(page.Child(kInputTrimWrite)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    ExpectModelAnswersEverythingSent("the calibration");
    const sim::InstrumentState s = sim_->state();
    // For each sensor the second reading lands in the lower block: 100.1 in 26 and 0.51 in 27 for
    // Pt100, 1001 in 28 and 5.1 in 29 for Pt1000.
    const struct {
        std::uint8_t block;
        float first;
    } stored[] = {{26, 100.1f}, {27, 0.51f}, {28, 1001.0f}, {29, 5.1f}};
    for (const auto& b : stored)
        EXPECT_NEAR(sim::pressure::StoredCalBlock(s, b.block).pairs[0].value, b.first, 0.001f) << int{b.block};
    // Blocks 28 and 29 hold the Pt1000 readings, so the run has to leave the Pt100 setting on its
    // way and put it back at the end.
    EXPECT_EQ(st::StoredInputConfig(s).sensorCode, st::kPt100);
    EXPECT_EQ(CommandsSent().back(), 201);
}

// What a user can mistype on the way: "abc" as a sensor limit on 9.1 and a
// resistance of "0" on 8.1, each refused with its box and nothing sent; the
// instrument as it was.
TEST_F(TemperatureAcceptanceRun, BadInputIsRefusedAndNothingIsSent) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kJorvale.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    // Taken after the search, so that anything the connection itself changes is not blamed on the
    // two refused inputs.
    const sim::InstrumentState before = sim_->state();

    ASSERT_NO_FATAL_FAILURE(ClickEntry(9, 1));
    const ui::Window sensor = ui::test::FindDialog(kSensorPage);
    TypeInto(sensor.Child(kUpperLimit), "abc");
    // Opening the page sends commands of its own; clearing here, after the typing, leaves only
    // what the click causes.
    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理");
    ASSERT_TRUE(ui::test::Click(sensor.Child(kSensorWrite)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_TRUE(CommandsSent().empty()) << ::testing::PrintToString(CommandsSent());

    ASSERT_NO_FATAL_FAILURE(ClickEntry(8, 1));
    const ui::Window input = ui::test::FindDialog(kInputTrimPage);
    // "0" is a proper number, unlike "abc", yet the page answers it with the box that asks for a
    // calibration value.
    TypeInto(input.Child(kResistance), "0");
    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdOk, kNoResistanceText);
    ASSERT_TRUE(ui::test::Click(input.Child(kInputTrimWrite)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_TRUE(CommandsSent().empty()) << ::testing::PrintToString(CommandsSent());

    const sim::InstrumentState after = sim_->state();
    EXPECT_EQ(st::StoredInputConfig(after).sensorCode, st::StoredInputConfig(before).sensorCode);
    // Exact equality is meant here: an untouched float keeps its value, while even a
    // harmless-looking rewrite could round it.
    EXPECT_EQ(after.sensorUpperLimit, before.sensorUpperLimit);
    EXPECT_EQ(after.sensorLowerLimit, before.sensorLowerLimit);
    // The range takes in blocks 26 to 29, which a calibration on 8.1 writes, and the two before
    // them; whole blocks are compared byte by byte.
    for (std::uint8_t b = 24; b <= 29; ++b)
        EXPECT_EQ(sim::pressure::StoredCalBlock(after, b).bytes(), sim::pressure::StoredCalBlock(before, b).bytes()) << int{b};
}

// The data record of Jorvale's 9.2 and Lorvane's 8.2 saved through the
// file dialog: the golden file after its time line.
struct RecordCase {
    AcceptancePlugin plugin;
    // The data record is entry 2 in both plug-ins, but under menu 9 in Jorvale and menu 8 in
    // Lorvane.
    int menu;
    const char* golden;
};
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.plugin.word; }

class TemperatureRecordRun : public PluginAcceptanceRun, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(TemperatureRecordRun, TheDataRecordIsTheGoldenOne) {
    const RecordCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWith(c.plugin.model));
    // Every block gets values of its own: block 24 holds 26.9 and 1.15, block 29 holds 27.4 and
    // 1.65. The golden files depend on these formulas, so a change here needs new ones.
    sim_->updateState([](sim::InstrumentState& s) {
        for (std::uint8_t b = 24; b <= 29; ++b)
            sim::pressure::StoreCalBlock(s, {b, 0, 0, {{{0, b / 10.0f + 24.5f}, {0, b / 10.0f - 1.25f}, {0, 0.0f}}}});
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ClickEntry(c.menu, 2));
    const ui::Window page = ui::test::FindDialog(kStoragePage);
    ASSERT_TRUE(page.IsShownOnScreen());
    // The model in the name keeps the two cases from writing over each other's record.
    const fs::path record = ArtefactFolder() / ("acceptance_" + std::string(c.plugin.model) + "_record.txt");
    // A record left by an earlier run would satisfy the exists check below even if nothing were
    // saved. Removing a file that is not there is no error.
    fs::remove(record);
    ui::test::ExpectFileDialog(record.string());
    ASSERT_TRUE(ui::test::Click(page.Child(kRecordSave)));
    ui::ServePosted();
    ASSERT_TRUE(fs::exists(record));
    ExpectModelAnswersEverythingSent("the record");
    const std::string saved = ReadWholeFile(record);
    const std::string golden = plugin_tests::GoldenText(GOLDEN_DIR, c.golden);
    // The time in the saved record differs from run to run, so it is brought to the golden one
    // before the texts are compared.
    EXPECT_EQ(plugin_tests::AtGoldenTime(saved, golden), golden);
}

INSTANTIATE_TEST_SUITE_P(Plugins, TemperatureRecordRun,
                         ::testing::Values(RecordCase{kJorvale, 9, "jorvale_record_uncalibrated.txt"},
                                           RecordCase{kLorvane, 8, "lorvane_record_uncalibrated.txt"}),
                         [](const ::testing::TestParamInfo<RecordCase>& i) { return std::string(i.param.plugin.word); });

}  // namespace
}  // namespace tvx::window::testing
