// Brevant.so and Dalvine.so loaded with dlopen against their simulated
// instruments: the user flow calibration (7.1), the key test (6.3), the
// calibration cancel (4.3) of both, and Dalvine's density and temperature
// compensation (7.2): its show, read, download with its checks and its
// table file in a folder of the test's own.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "level_key_checks.h"
#include "pressure/pressure_commands.h"
#include "target/target_commands.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"
#include "ui/test.h"

namespace brevant_dalvine_pages_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using level::testing::CommandBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using ostrel::testing::kBoxLeft;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;
using tvx::plugin::testing::UnitValue;

// Unit codes as the instrument holds them: 75 for the flow unit, 91 for the density unit of a
// liquid.
constexpr std::uint8_t kKgPerHour = 75, kGramPerCm3 = 91;
// The response code with which a test has the instrument refuse command 144.
constexpr std::uint8_t kBusy = 32;

const LevelPlugin kBrevant{"Brevant", "brevant"};
const LevelPlugin kDalvine{"Dalvine", "dalvine"};

// The suffix tells which plug-in a failing case ran on; gtest takes letters, digits and
// underscores here.
std::string PluginName(const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; }

// Reads the stored target data, changes three fields and writes it back, so the other fields
// survive. Medium 1 gets unit 91, any other value 92. The density is stored as given, without
// conversion to that unit.
void SetTarget(tvx::sim::InstrumentState& s, std::uint8_t medium, float density) {
    tvx::sim::target::TargetData data = tvx::sim::target::StoredTargetData(s);
    data.densityUnit = medium == 1 ? kGramPerCm3 : 92;
    data.density = density;
    data.medium = medium;
    tvx::sim::target::SetTargetData(s, data);
}

// The parameter goes on to the base fixture, so a test body written once runs against both
// plug-ins and must hold for both.
class TargetFlowPagesTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    TargetFlowPagesTest() : LevelFixture<>(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Plugins, TargetFlowPagesTest, ::testing::Values(kBrevant, kDalvine), PluginName);

// ---- 7.1 ----

constexpr int kUserPage = 19045;
// Index i is the same calibration point in both tables. The ids do not run on (19017 is followed
// by 19050), so a row's field has to be looked up here, not computed.
constexpr std::array<int, 3> kCollected{19011, 19012, 19013};
constexpr std::array<int, 3> kCalibration{19016, 19017, 19050};

// Shows the page, fills three points, downloads and compares the complete command sequence.
TEST_P(TargetFlowPagesTest, TheUserCalibrationRecordsTheMediumAndItsDensityBeforeThePoints) {
    host.State().pvUnit = host.State().rangeUnit = kKgPerHour;
    SetTarget(host.State(), 1, 0.998f);
    // Bit 0x20 is set so that the download has something to clear: 0x26 without 0x20 is 0x06, the
    // first byte in both writes of record 0 below.
    StoreBlock(host.State(), 0, 0x26, 0x00);
    ASSERT_TRUE(Show(7, 1, kUserPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 144, 202}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    // Drops the three commands of the show, so that the list compared below holds the download
    // alone.
    host.ClearRecords();
    const ui::Window page = Page(kUserPage);
    // The count list starts at two points, so entry 1 means three; the "3点" at the end confirms
    // it.
    ASSERT_TRUE(ui::test::Select(page.Child(19018), 1));
    const char* collected[] = {"3.2", "7.9", "12.4"};
    const char* calibration[] = {"12.5", "250", "500"};
    for (std::size_t i = 0; i < 3; ++i) {
        page.Child(kCollected[i]).SetText(collected[i]);
        page.Child(kCalibration[i]).SetText(calibration[i]);
    }
    // The answer is set up before the press, because the press is what raises the question.
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kUserPage, 19001));
    // Nine fixed steps and one for each point: 12 for three points, though 13 commands go out.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3 + 9}));
    // Commands 1 and 144 are read just before record 2 is written with the unit and the density.
    // Then come the count (record 3, value 3) and one block of record 5 for each point, with the
    // collected value in slot 1 and the calibration value in slot 2.
    const std::vector<CommandBytes> expected = {
        {202, Block202(0)},
        {201, Block201Units(0, 0x06, 0x00)},
        {1, {}},
        {144, {}},
        // The liquid's density of 144 in kg/m3 (0.998 g/cm3 times 1000).
        {201, Block201Units(2, 1, kKgPerHour, {{{kGramPerCm3, 998.0f}, {2, 0.0f}, {3, 0.0f}}})},
        {201, Block201Units(3, 3, 0)},
        {201, Block201Units(5, 0, 0, {{{1, 3.2f}, {2, 12.5f}, {3, 0.0f}}})},
        {201, Block201Units(5, 1, 0, {{{1, 7.9f}, {2, 250.0f}, {3, 0.0f}}})},
        {201, Block201Units(5, 2, 0, {{{1, 12.4f}, {2, 500.0f}, {3, 0.0f}}})},
        {202, Block202(0)},
        {201, Block201Units(0, 0x06, 0x00)},
        {201, Block201Units(251)},
        {201, Block201Units(255)},
    };
    // Comparing whole lists also catches an extra, a missing or a reordered command.
    EXPECT_EQ(Sent(), expected);
    // The page updates these two texts without another read: the sequence above ends with a write.
    EXPECT_EQ(Shown(kUserPage, 19055), "是");
    EXPECT_EQ(Shown(kUserPage, 19057), "3点");
}

// ---- 6.3 ----

TEST_P(TargetFlowPagesTest, EachKeyShowsItsBit) {
    struct Case {
        std::uint8_t keys;                // byte 0 of the answer: a cleared bit is held down
        std::vector<std::string> shown;   // ZERO, SPAN, MODE
    };
    const std::string up = level::testing::kKeyReleasedText, down = level::testing::kKeyPressedText;
    // 0x16 has the three key bits set, so nothing is pressed. 0x12 lacks 0x04 (SPAN), 0x06 lacks
    // 0x10 (MODE) and 0x14 lacks 0x02 (ZERO).
    const Case cases[] = {{0x16, {up, up, up}}, {0x12, {up, down, up}}, {0x06, {up, up, down}}, {0x14, {down, up, up}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.keys});
        tvx::sim::pressure::SetKeyScript(host.State(), {{c.keys, 0, 0}});
        ASSERT_TRUE(Show(6, 3, level::testing::kThreeKeyPage));
        ASSERT_TRUE(Press(level::testing::kThreeKeyPage, 19000));
        // A second 244 shows that the page goes on polling after the first answer. The posted work
        // is then served so that the texts are up to date when they are read.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= 2; }, 10s));
        ui::ServePosted();
        EXPECT_EQ(level::testing::ThreeKeyTexts(), c.shown);
        EXPECT_EQ(level::testing::ThreeKeyPictures(), c.shown);
        // Stopping the test must make the start button usable again.
        ASSERT_TRUE(Press(level::testing::kThreeKeyPage, 19001));
        ui::ServePosted();
        EXPECT_TRUE(Enabled(level::testing::kThreeKeyPage, 19000));
        // Unloading inside the loop gives the next key pattern a newly opened page.
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- 4.3 ----

TEST_P(TargetFlowPagesTest, TheCancelClearsTheTickedCalibrationAndReadsTheStateAgain) {
    constexpr int kCancelPage = 19019;
    // Both calibrations start as done, so the test can tell the ticked one from the one that must
    // stay.
    StoreBlock(host.State(), 0, 0x26, 0x04);
    ASSERT_TRUE(Show(4, 3, kCancelPage, true));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}}));
    EXPECT_EQ(Shown(kCancelPage, 19009), "已校准");
    EXPECT_EQ(Shown(kCancelPage, 19010), "已校准");
    host.ClearRecords();
    // One box alone is ticked; the other calibration has to survive.
    ui::Button(Page(kCancelPage).Child(19099)).SetCheck(1);
    ASSERT_TRUE(Press(kCancelPage, 19001));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    // Record 0 is read first and written back with just 0x20 cleared: 0x26 becomes 0x06, and the
    // second byte 0x04 goes back unchanged. The last read makes the page show the instrument's
    // state, not what was ticked.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                 {201, Block201Units(0, 0x06, 0x04)},
                                                 {201, Block201Units(255)},
                                                 {202, Block202(0)}}));
    EXPECT_EQ(Shown(kCancelPage, 19009), "未校准");
    EXPECT_EQ(Shown(kCancelPage, 19010), "已校准");
}

// ---- Dalvine's 7.2 ----

constexpr int kCompPage = 19046;
// The four buttons of the page and its list of point counts.
constexpr int kRead = 19000, kDownload = 19001, kLoad = 19002, kSave = 19003, kCount = 19042;
constexpr int kMedium = 19012, kState = 19007, kPointCount = 19008, kUnitLabel = 19119, kUpper = 19010,
              kLower = 19011;
// Index i is the same table row in both arrays. The density ids start at 19153 and go on at 19018,
// so they cannot be derived from the row number.
constexpr std::array<int, 10> kTemperatures{19143, 19144, 19145, 19146, 19147, 19148, 19149, 19150, 19151, 19152};
constexpr std::array<int, 10> kDensities{19153, 19018, 19019, 19020, 19021, 19022, 19023, 19024, 19025, 19026};

// The expected write of one table point: record 11, the row as index, the temperature in slot 1
// and the density in slot 2. The density is the value on the wire, so callers pass it already
// converted.
CommandBytes Point201(std::uint8_t index, float temperature, float density) {
    return {201, Block201Units(11, index, 0, {UnitValue{1, temperature}, UnitValue{2, density}, UnitValue{3, 0.0f}})};
}

// Fixture for Dalvine's compensation page. A test stores the instrument's data first, then shows
// the page, then acts on its fields and compares the commands sent.
class DalvineCompTest : public LevelFixture<> {
protected:
    DalvineCompTest() : LevelFixture<>(kDalvine) {}
    void SetUp() override {
        LevelFixture<>::SetUp();
        // Clears what an interrupted earlier run may have left, so that the test starts with an
        // empty folder.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        LevelFixture<>::TearDown();
        // With an error code the removal does not throw, so a leftover folder cannot fail a test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The page shown on an instrument of `medium`; the show's commands kept.
    ui::Window ShowComp(std::uint8_t medium, float density = 998.2f) {
        // The target data has to be stored before the show, which reads it with command 144.
        SetTarget(host.State(), medium, density);
        return Show(7, 2, kCompPage, true);
    }
    // Finds the page anew at every call, so no window is held across an unload or a second show.
    static ui::Window Field(int id) { return Page(kCompPage).Child(id); }
    static std::string Text(int id) { return Field(id).GetText(); }
    // Returns -1 when no count is chosen; otherwise entry n stands for n + 2 points.
    static int Selection() { return ui::ComboBox(Field(kCount)).GetCurSel(); }
    // The list starts at two points, so a count of 3 is entry 1. A failed ASSERT leaves just this
    // helper, not the test that called it.
    static void Choose(int count) { ASSERT_TRUE(ui::test::Select(Field(kCount), count - 2)); }
    // Rows count from 0. The texts are set even in a disabled row, which the table file test uses
    // for a row beyond the count.
    static void Row(int row, const std::string& t, const std::string& d) {
        Field(kTemperatures[static_cast<std::size_t>(row)]).SetText(t);
        Field(kDensities[static_cast<std::size_t>(row)]).SetText(d);
    }
    // Record 0 with the compensation, record 4's count and `points` points.
    void Table(std::uint8_t count, const std::vector<std::array<float, 2>>& points) {
        // Bit 0x02 of record 0 marks the compensation as active. The count is stored apart from
        // the points, so a test can store a count that does not match them.
        StoreBlock(host.State(), 0, 0x02, 0);
        StoreBlock(host.State(), 4, count, 0);
        for (std::size_t i = 0; i < points.size(); ++i)
            StoreBlock(host.State(), 11, static_cast<std::uint8_t>(i), 0, points[i][0], points[i][1]);
    }
    // The boxes pile up until a test clears them, so clear the list before the step under test.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : boxes) texts.push_back(b.text);
        return texts;
    }
    // The texts of "IDD_TRIMWARN" in the plug-in's Chinese file.
    static std::string Warning(int n) {
        // 1 is for missing or unreadable values, 2 for temperatures that are not monotonic, and
        // anything else gives the question asked before a download.
        switch (n) {
            case 1: return "请输入所选各校准点的采集值和标定值 ! ! !";
            case 2: return "采集值不单调，请重新采集 ! ! !";
            default: return "下载将替换仪表中的校准数据，是否继续？";
        }
    }
    // The download with its question answered "确定".
    void Download() {
        AnswerBox(kBoxLeft);
        ASSERT_TRUE(Press(kCompPage, kDownload));
    }

    // Named after the running test, so tests do not share a folder.
    fs::path dir = tvx::plugin::testing::CaseFolder(
        "tvx_dalvine_comp_", ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

// Runs the show for a liquid, a gas and an unknown medium, then checks that leaving and returning
// resets the page.
TEST_F(DalvineCompTest, TheShowReadsTheTargetDataAndResetsThePage) {
    struct Case {
        std::uint8_t medium;
        const char *name, *unit;
    };
    // Medium 5 stands for a value that is neither liquid nor gas: its name is "未知" and the unit
    // stays empty.
    const Case cases[] = {{1, "液体", "g/cm3"}, {0, "气体", "kg/m3"}, {5, "未知", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.medium});
        ASSERT_TRUE(ShowComp(c.medium));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{144, {}}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        EXPECT_EQ(Text(kMedium), c.name);
        EXPECT_EQ(Text(kUnitLabel), c.unit);
        EXPECT_EQ(Text(kUpper), "70");
        EXPECT_EQ(Text(kLower), "-20");
        EXPECT_EQ(Selection(), -1);
        EXPECT_EQ(Text(kState), "");
        // Without a chosen count no row is open for input.
        for (int id : kTemperatures) EXPECT_FALSE(Field(id).IsEnabled()) << id;
        EXPECT_TRUE(boxes.empty());
        // Typed rows and a count are gone at the next show.
        Choose(3);
        Row(0, "20", "1");
        // Going to 7.1 and back makes 7.2 show again without unloading the plug-in.
        library->setBtnDown(7, 1);
        library->setBtnDown(7, 2);
        EXPECT_EQ(Selection(), -1);
        EXPECT_EQ(Text(kTemperatures[0]), "");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(DalvineCompTest, ARefusedTargetDataReadShowsNoBoxAndNoMediumHeldFromBefore) {
    ASSERT_TRUE(ShowComp(1));
    ASSERT_EQ(Text(kMedium), "液体");
    // Leave for 7.1 before setting the refusal: the show of 7.1 sends command 144 too and would
    // meet the refusal in place of 7.2.
    library->setBtnDown(7, 1);
    host.Model().refusals.refuse(144, kBusy);
    host.ClearRecords();
    library->setBtnDown(7, 2);
    EXPECT_EQ(host.Commands(), (std::vector<int>{144}));
    // Neither the boxes recorded by the fixture nor those of the ui layer may hold one.
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_TRUE(Page(kCompPage).IsVisible());
    // The "液体" of the first show must not remain after a failed read, since the medium decides how
    // densities are converted.
    EXPECT_EQ(Text(kMedium), "未知");
    EXPECT_EQ(Text(kUnitLabel), "");
    // The densities then go as typed, in the instrument's kg/m3.
    host.ClearRecords();
    Choose(2);
    Row(0, "20", "998.2");
    Row(1, "30", "995");
    Download();
    const std::vector<CommandBytes> sent = Sent();
    // A download of n points takes n + 7 commands. The first three are the read of record 0, its
    // write and the count, so the points start at index 3.
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[3], Point201(0, 20.0f, 998.2f));
    // A good read at the next show knows the liquid again.
    library->setBtnDown(7, 1);
    // Nothing lifts the refusal here, so this relies on the earlier show having used it up.
    library->setBtnDown(7, 2);
    EXPECT_EQ(Text(kMedium), "液体");
    EXPECT_EQ(Text(kUnitLabel), "g/cm3");
}

// 998.2 kg/m3 is shown rounded as 0.998 g/cm3. Converting that text back would send 998.0, so an
// untouched row must go out with the value that was read. The edited row is converted: 1.05 times
// 1000 is 1050.
TEST_F(DalvineCompTest, AnUntouchedLiquidRowGoesBackAsReadATypedOneTimesAThousand) {
    Table(2, {{20.0f, 998.2f}, {30.0f, 995.1f}});
    ASSERT_TRUE(ShowComp(1));
    host.ClearRecords();
    ASSERT_TRUE(Press(kCompPage, kRead));
    EXPECT_EQ(Text(kState), "是");
    EXPECT_EQ(Text(kPointCount), "2");
    EXPECT_EQ(Selection(), 0);
    EXPECT_EQ(Text(kDensities[0]), "0.998");
    EXPECT_EQ(Text(kDensities[1]), "0.995");
    Field(kDensities[1]).SetText("1.05");
    host.ClearRecords();
    Download();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2 + 7}));
    // Bit 0x02 of record 0 is cleared before the count and the points are written and set again
    // after them, so the compensation is off while its table is incomplete.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                 {201, Block201Units(0, 0x00, 0x00)},
                                                 {201, Block201Units(4, 2, 0)},
                                                 Point201(0, 20.0f, 998.2f),
                                                 Point201(1, 30.0f, 1050.0f),
                                                 {202, Block202(0)},
                                                 {201, Block201Units(0, 0x02, 0x00)},
                                                 {201, Block201Units(249)},
                                                 {201, Block201Units(255)}}));
    EXPECT_EQ(Text(kState), "是");
    // A read shows the bare number "2", a download the number with "点".
    EXPECT_EQ(Text(kPointCount), "2点");
}

// A gas has no factor of 1000: 1.205 is shown and sent as it is, and the typed 1.2 goes out as
// 1.2.
TEST_F(DalvineCompTest, AGasTableIsShownAndWrittenInKilogramsPerCubicMetre) {
    Table(2, {{20.0f, 1.205f}, {30.0f, 1.165f}});
    ASSERT_TRUE(ShowComp(0, 1.205f));
    ASSERT_TRUE(Press(kCompPage, kRead));
    EXPECT_EQ(Text(kDensities[0]), "1.205");
    Field(kDensities[1]).SetText("1.2");
    host.ClearRecords();
    Download();
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[3], Point201(0, 20.0f, 1.205f));
    EXPECT_EQ(sent[4], Point201(1, 30.0f, 1.2f));
}

TEST_F(DalvineCompTest, TheTemperaturesSetTheDirectionOrRefuseTheTable) {
    struct Case {
        std::array<const char*, 3> temperatures;
        const char* density;    // of row 1
        int warning;            // 0: the whole sequence goes out
        std::uint8_t second;    // record 0's second byte at the end
    };
    // Two equal temperatures count as not monotonic. A falling table ends with 0x04 set in the
    // second byte (0x05), a rising one with it cleared (0x01); bit 0x01 stays in both. Text that
    // is no number gets the same warning as an empty field.
    const Case cases[] = {{{"-20", "25", "25"}, "1", 2, 0},
                          {{"70", "25", "-20"}, "1", 0, 0x05},
                          {{"-20", "25", "70"}, "1", 0, 0x01},
                          {{"-20", "25", "70"}, "abc", 1, 0},
                          {{"-20", "25", "70"}, "", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.temperatures[0]) + " " + c.temperatures[1] + " " + c.temperatures[2] + " " +
                     c.density);
        // The second byte starts as 0x05, so the rising case has to clear a bit that is really
        // set.
        StoreBlock(host.State(), 0, 0x20, 0x05);
        ASSERT_TRUE(ShowComp(1));
        Choose(3);
        for (int i = 0; i < 3; ++i) Row(i, c.temperatures[static_cast<std::size_t>(i)], i == 1 ? c.density : "0.99");
        host.ClearRecords();
        boxes.clear();
        // A refused table raises its warning alone: the download question does not follow and
        // nothing is sent.
        if (c.warning != 0) {
            AnswerBox();
            ASSERT_TRUE(Press(kCompPage, kDownload));
            EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Warning(c.warning)}));
            EXPECT_TRUE(host.Commands().empty());
        } else {
            Download();
            EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Warning(3)}));
            const std::vector<CommandBytes> sent = Sent();
            // Three points and seven other commands. Index 6 is the second read of record 0 and
            // index 7 the write that carries the direction; until then the second byte goes back
            // unchanged.
            ASSERT_EQ(sent.size(), 10u);
            EXPECT_EQ(sent[1], (CommandBytes{201, Block201Units(0, 0x00, 0x05)})) << "0x20 and 0x02 cleared";
            EXPECT_EQ(sent[6], (CommandBytes{202, Block202(0)}));
            EXPECT_EQ(sent[7], (CommandBytes{201, Block201Units(0, 0x02, c.second)}));
            EXPECT_EQ(sent[9], (CommandBytes{201, Block201Units(255)}));
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

// The stored count exceeds the ten rows of the page, so the read has to stop at ten and must not
// ask for point index 10.
TEST_F(DalvineCompTest, ACountOfTwelveReadsAndShowsTen) {
    std::vector<std::array<float, 2>> points;
    for (int i = 0; i < 10; ++i) points.push_back({10.0f * i, 990.0f + i});
    Table(12, points);
    ASSERT_TRUE(ShowComp(1));
    host.ClearRecords();
    ASSERT_TRUE(Press(kCompPage, kRead));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{10}));
    const std::vector<CommandBytes> sent = Sent();
    // Records 0 and 4 take one read each and the points ten, which makes 12; the last one asks for
    // index 9.
    ASSERT_EQ(sent.size(), 12u);
    EXPECT_EQ(sent.back(), (CommandBytes{202, Block202(11, 9)}));
    EXPECT_EQ(Text(kPointCount), "10");
    // Ten points are entry 8, as the list starts at two. Row 9 holds 10 times 9, shown with three
    // decimals.
    EXPECT_EQ(Selection(), 8);
    EXPECT_EQ(Text(kTemperatures[9]), "90.000");
    EXPECT_TRUE(Field(kDensities[9]).IsEnabled());
}

TEST_F(DalvineCompTest, TheTableFileKeepsAllTenRowsAndABadCountLoadsNothing) {
    ASSERT_TRUE(ShowComp(1));
    Choose(2);
    Row(0, "20", "0.998");
    Row(1, "30", "0.995");
    // This row is disabled and holds no numbers, yet it must reach the file as typed: saving does
    // not check the values.
    Row(5, "typed beyond the count", "x");
    const fs::path file = dir / "table.TXT";
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kCompPage, kSave));
    const std::optional<tvx::ini::IniDocument> doc = tvx::ini::IniDocument::Load(file);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Get("TEMPTRIM", "TRIMPOINT"), "2");
    EXPECT_EQ(doc->Get("TEMPTRIM", "WeightDensity00"), "0.998") << "as shown, in g/cm3";
    EXPECT_EQ(doc->Get("TEMPTRIM", "temperature05"), "typed beyond the count");
    EXPECT_EQ(doc->Get("TEMPTRIM", "WeightDensity09"), "");
    // Counting the raw lines shows that empty rows get their keys too: one count, ten temperatures
    // and ten densities make 21.
    std::ifstream in(file);
    std::size_t keys = 0;
    for (std::string line; std::getline(in, line);) keys += line.find('=') != std::string::npos ? 1 : 0;
    EXPECT_EQ(keys, 21u);

    struct Case {
        const char* count;
        const char* box;   // nullptr: none
    };
    // 11 is a readable number above the ten rows and is dropped without a box. 1e40 is beyond the
    // range of a float, and the box names the file and the key.
    const Case cases[] = {{"11", nullptr},
                          {"1e40", "文件 table.TXT 中的 TRIMPOINT 不是完整的数值，没有使用该文件的数据。"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Just the count changes; the rows in the file stay as saved, so an empty page afterwards
        // means that the count alone stopped the load.
        tvx::ini::WriteString(file, "TEMPTRIM", "TRIMPOINT", c.count);
        // The file was changed outside the page, so cached contents must be dropped before the
        // load.
        tvx::ini::testing::ClearReadCache();
        // Fills the page first, to show that a rejected file also clears what was there.
        Choose(3);
        Row(0, "typed", "typed");
        boxes.clear();
        if (c.box) AnswerBox();
        ui::test::ExpectFileDialog(file.string());
        host.ClearRecords();
        ASSERT_TRUE(Press(kCompPage, kLoad));
        EXPECT_EQ(BoxTexts(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        EXPECT_EQ(Selection(), -1);
        EXPECT_EQ(Text(kTemperatures[0]), "");
        for (int id : kTemperatures) EXPECT_FALSE(Field(id).IsEnabled()) << id;
        // With no count chosen, a download ends without sending a command.
        ASSERT_TRUE(Press(kCompPage, kDownload));
        EXPECT_TRUE(host.Commands().empty());
    }
}

}  // namespace
}  // namespace brevant_dalvine_pages_test
