// The level family's pages of menu 7 on a plug-in of the family loaded with
// dlopen against its simulated instrument: the user calibration of 2 to 11
// points with its point file (7.1) and the level form of the temperature
// compensation (7.2). Every plug-in of the family runs them
// (TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace level::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;
using tvx::plugin::testing::UnitValue;

constexpr int kUserPage = 19045, kTempPage = 19050;
// PV unit codes. Collected values are not converted by them, calibration values are: 1500 mm shows
// as 1.500 in metres and 12.5 cm goes out as 125 mm.
constexpr std::uint8_t kUserMetre = 45, kUserCentimetre = 48;
using ostrel::testing::kBoxLeft;
using ostrel::testing::kBoxRight;
// Control ids of the eleven rows, with index 0 for row 1. The ids are not consecutive, so a row's
// control has to be taken from these tables and cannot be computed. The calibration and acquire
// tables below use the same index.
constexpr std::array<int, 11> kCollected{19011, 19012, 19013, 19014, 19015, 19058,
                                         19059, 19060, 19061, 19062, 19063};
constexpr std::array<int, 11> kCalibration{19016, 19017, 19050, 19051, 19052, 19069,
                                           19070, 19071, 19072, 19073, 19084};
constexpr std::array<int, 11> kAcquire{19003, 19039, 19040, 19053, 19054, 19074,
                                       19075, 19076, 19077, 19078, 19079};
// In the Quellan layer's form of 7.1 (kQuellanForm) the spread limits are
// preset with the range, a download announces one step fewer than it sends,
// and the popup names the unit of device variable 4.
constexpr const char* kPointsMissing = "请输入所选各校准点的采集值和标定值 ! ! !";
constexpr const char* kNotMonotonic = "采集值不单调，请重新采集 ! ! !";

// Drives page 7.1 from outside: a test prepares blocks and units in the simulated instrument,
// opens the page with Show, presses its buttons and then compares the controls, the boxes and the
// commands that reached the instrument. Answers to modal boxes are set up before the press that
// opens them, because the press does not return until they are closed.
class LevelUserCalibrationTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    LevelUserCalibrationTest() : LevelFixture<>(GetParam()) {}
    // The folder is made after the base set-up and released after the base tear-down, so it still
    // exists while the base class closes down.
    void SetUp() override {
        LevelFixture<>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        LevelFixture<>::TearDown();
        folder.reset();
    }

    // Sets the PV unit and the range unit together, so the instrument does not report two
    // different units. The tests call it before opening the page.
    void SetPvUnit(std::uint8_t unit) {
        host.State().pvUnit = unit;
        host.State().rangeUnit = unit;
    }
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    // Chooses n points and types the rows' collected and calibration values.
    static void Points(const std::vector<std::string>& collected, const std::vector<std::string>& calibration) {
        // The count list starts at 2 points, so the index is the number of values less 2: three
        // values select index 1, shown as "3". The choice comes before the typing because it
        // decides which rows are enabled. A failed assertion leaves only this helper, not the
        // calling test.
        ASSERT_TRUE(Choose(kUserPage, 19018, static_cast<int>(calibration.size()) - 2));
        // The calibration list sets the number of rows; the collected list has to be at least as
        // long.
        for (std::size_t i = 0; i < calibration.size(); ++i) {
            Enter(kUserPage, kCollected[i], collected[i]);
            Enter(kUserPage, kCalibration[i], calibration[i]);
        }
    }
    // A user calibration of `points` in the instrument: collected 1, 2, ...
    // and the calibration values 100, 200, ... mm.
    void StoreUserCalibration(std::uint8_t flags, int points) {
        // The first byte of block 0 carries the state: with 0x04 the page reports a user
        // calibration, with 0x00 none. The first byte of block 3 is the number of points.
        StoreBlock(host.State(), 0, flags, 0);
        StoreBlock(host.State(), 3, static_cast<std::uint8_t>(points), 0);
        // Sixteen rows are filled whatever the count is, so reads past the stated points still
        // find known numbers: row 11 holds 11 and 1100 mm.
        for (int i = 0; i < 16; ++i)
            StoreBlock(host.State(), 5, static_cast<std::uint8_t>(i), 0, static_cast<float>(i + 1), 100.0f * (i + 1));
    }
    // The last plug-in box's text (nothing shown: empty).
    std::string LastBox() const { return boxes.empty() ? std::string() : boxes.back().text; }

    // Holds the files a test makes: the point files of 7.1 and the TrimData.ini of 7.2. It is a
    // new folder for each test, so no test finds the files of another.
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

// ---- 7.1 read-back ----

TEST_P(LevelUserCalibrationTest, AnInstrumentWithoutUserCalibrationReadsBackElevenDisabledPoints) {
    // The count of 4 is stored on purpose: with the state byte at 0 the page must not use it.
    StoreUserCalibration(0x00, 4);
    ASSERT_TRUE(Show(7, 1, kUserPage, true));
    // Opening the page sends this one command. It is then cleared from the record, so the counts
    // below belong to the read-back alone.
    EXPECT_EQ(host.Commands(), (std::vector<int>{15}));
    host.ClearRecords();
    ASSERT_TRUE(Press(kUserPage, 19000));
    // Block 0, block 3 and all eleven rows make 13 reads; with the stored count it would have been
    // 6.
    EXPECT_EQ(Count(202), 13u);
    EXPECT_EQ(Shown(kUserPage, 19055), "否");
    EXPECT_EQ(Shown(kUserPage, 19057), "");
    EXPECT_EQ(Shown(kUserPage, kCollected[10]), "11.000");
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_FALSE(Enabled(kUserPage, kCollected[i])) << i;
        EXPECT_FALSE(Enabled(kUserPage, kCalibration[i])) << i;
    }
}

TEST_P(LevelUserCalibrationTest, AFourPointCalibrationReadsBackInThePvUnit) {
    SetPvUnit(kUserMetre);
    StoreUserCalibration(0x04, 4);
    // Replaces row 2 with values that show the conversion: 1500 mm must appear as 1.500 m, while
    // the collected 7.9 stays as it is.
    StoreBlock(host.State(), 5, 1, 0, 7.9f, 1500.0f);
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(Press(kUserPage, 19000));
    // Blocks 0 and 3 and one read for each of the four points. The progress display announces only
    // the four points.
    EXPECT_EQ(Count(202), 6u);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    EXPECT_EQ(Shown(kUserPage, 19055), "是");
    EXPECT_EQ(Shown(kUserPage, 19057), "4点");
    EXPECT_EQ(Shown(kUserPage, 19018), "4");
    EXPECT_EQ(Shown(kUserPage, 19056), "m");
    // Only the user's choice of a count opens the spread limits.
    EXPECT_FALSE(Enabled(kUserPage, 19009));
    EXPECT_EQ(Shown(kUserPage, kCollected[1]), "7.900");
    EXPECT_EQ(Shown(kUserPage, kCalibration[1]), "1.500");
    for (std::size_t i = 0; i < 11; ++i) {
        // The stored count opens rows 1 to 4, both their values and their acquire buttons, and
        // leaves rows 5 to 11 closed.
        EXPECT_EQ(Enabled(kUserPage, kCalibration[i]), i < 4) << i;
        EXPECT_EQ(Enabled(kUserPage, kAcquire[i]), i < 4) << i;
    }
}

// A read-back empties the state, the count and the table, and leaves the
// spread limits and the acquire buttons as they stand; "否" follows block 0
// whatever block 3 does. A chosen count puts the focus on row 1's value.
TEST_P(LevelUserCalibrationTest, AReadBackKeepsTheLimitsAndButtonsAndSaysNoAfterBlockZero) {
    struct Case {
        const char* what;
        bool block3Refused;
        const char* row11;   // row 11's collected value after the read
    };
    const Case cases[] = {{"block 3 answered", false, "11.000"}, {"block 3 refused", true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreUserCalibration(0x00, 4);
        ASSERT_TRUE(Show(7, 1, kUserPage));
        // Index 2 means 4 points. This opens the limits and acquire buttons 1 to 4, the state that
        // the read-back below must leave alone.
        ASSERT_TRUE(Choose(kUserPage, 19018, 2));
        EXPECT_TRUE(Page(kUserPage).Child(kCalibration[0]).HasFocus());
        // Two typed marks: the limit 80 has to survive the read-back, while the collected 9 has to
        // be gone from a disabled row.
        Enter(kUserPage, 19009, "80");
        Enter(kUserPage, kCollected[0], "9");
        if (c.block3Refused) {
            // Block 3 is the second 202 of a read-back. Block 0 has been answered by then, so the
            // state still reads "否", but no row is loaded and the failure is reported.
            host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection, 2);
            AnswerBox();
        }
        ASSERT_TRUE(Press(kUserPage, 19000));
        EXPECT_EQ(Shown(kUserPage, 19055), "否");
        EXPECT_EQ(Shown(kUserPage, 19057), "");
        // -1 means that no entry is selected; the count chosen before is dropped.
        EXPECT_EQ(ui::ComboBox(Page(kUserPage).Child(19018)).GetCurSel(), -1);
        EXPECT_EQ(Shown(kUserPage, 19009), "80");
        EXPECT_TRUE(Enabled(kUserPage, 19009));
        EXPECT_TRUE(Enabled(kUserPage, kAcquire[3]));
        EXPECT_FALSE(Enabled(kUserPage, kAcquire[4]));
        EXPECT_FALSE(Enabled(kUserPage, kCollected[0]));
        EXPECT_EQ(Shown(kUserPage, kCollected[10]), c.row11);
        if (c.block3Refused) { EXPECT_EQ(LastBox(), "读取数据失败 ! ! !"); }
        // The page is closed and the plug-in unloaded so that the next case does not inherit the
        // limits and buttons just left standing. The box list is emptied because LastBox looks at
        // its newest entry.
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

TEST_P(LevelUserCalibrationTest, ReadBackCountsPastTheRows) {
    struct Case {
        int count;
        std::size_t blockReads;
        bool refused;
    };
    // 17 is refused after blocks 0 and 3, hence two reads. 16 is taken and all its rows are read,
    // 2 + 16 = 18, although the table has only eleven; 12 gives 2 + 12 = 14 in the same way.
    const Case cases[] = {{17, 2, true}, {16, 18, false}, {12, 14, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        StoreUserCalibration(0x04, c.count);
        ASSERT_TRUE(Show(7, 1, kUserPage));
        // This refusal comes through the toolkit's message box and not through the plug-in's own
        // box, so it is registered here and not with AnswerBox.
        if (c.refused) ui::test::ExpectMessageBox(ui::kIdOk, "校准点数不合理!");
        ASSERT_TRUE(Press(kUserPage, 19000));
        EXPECT_EQ(Count(202), c.blockReads);
        // The list ends at 11, so none of these counts can be selected, yet the text beside it
        // still names the count that was read.
        EXPECT_EQ(ui::ComboBox(Page(kUserPage).Child(19018)).GetCurSel(), -1);
        EXPECT_EQ(Shown(kUserPage, 19057), std::to_string(c.count) + "点");
        EXPECT_EQ(Shown(kUserPage, kCollected[10]), c.refused ? "" : "11.000");
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- 7.1 download ----

TEST_P(LevelUserCalibrationTest, ADownloadWritesTheTypeDensitiesAndPointsInMillimetres) {
    struct Case {
        const char* what;
        std::vector<std::string> collected;
        std::vector<float> collectedSent;
        std::uint8_t secondFlags;
    };
    // The same three points in both directions. Only the falling column sets 0x02 in the second
    // flag byte.
    const Case cases[] = {
        {"rising", {"3.2", "7.9", "12.4"}, {3.2f, 7.9f, 12.4f}, 0x00},
        {"falling", {"12.4", "7.9", "3.2"}, {12.4f, 7.9f, 3.2f}, 0x02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPvUnit(kUserCentimetre);
        // Both flag bytes start with bits set to show what the download does to them. The first
        // goes from 0x3A to 0x00 and ends as 0x04. In the second 0x10 survives, while 0x02 is set
        // or cleared by the direction of the collected values.
        StoreBlock(host.State(), 0, 0x3A, 0x12);
        tvx::sim::level::DisplacerRecord displacer;
        // The type and the two densities are kept in the instrument, not typed on the page. They
        // have to come back unchanged in blocks 2 and 23.
        displacer.measureType = 1;
        displacer.densityA = 0.8f;
        displacer.densityB = 1.2f;
        tvx::sim::level::SetDisplacer(host.State(), displacer);
        ASSERT_TRUE(Show(7, 1, kUserPage));
        // Calibration values are typed in centimetres and leave as 125, 500 and 1000 mm; collected
        // values leave as typed.
        Points(c.collected, {"12.5", "50", "100"});
        AnswerBox(kBoxLeft);
        ASSERT_TRUE(Press(kUserPage, 19001));
        // The value 13 equals the number of commands in the list below.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{kQuellanForm ? 12 : 13}));
        // Block 0 is read and written twice. The first write takes the calibrated mark away before
        // the points change, the second sets 0x04 after the last point, so the instrument does not
        // claim a calibration while its points are half written. Blocks 251 and 255 end the
        // sequence.
        const std::vector<CommandBytes> expected = {
            {144, {}},
            {201, Block201Units(2, 1, 0, {{{1, 0.0f}, {2, 0.0f}, {3, 0.0f}}})},
            {201, Block201Units(23, 0, 0, {{{1, 0.8f}, {2, 1.2f}, {3, 0.0f}}})},
            {202, Block202(0)},
            {201, Block201Units(0, 0x00, 0x12)},
            {201, Block201Units(3, 3, 0)},
            {201, Block201Units(5, 0, 0, {{{1, c.collectedSent[0]}, {2, 125.0f}, {3, 0.0f}}})},
            {201, Block201Units(5, 1, 0, {{{1, c.collectedSent[1]}, {2, 500.0f}, {3, 0.0f}}})},
            {201, Block201Units(5, 2, 0, {{{1, c.collectedSent[2]}, {2, 1000.0f}, {3, 0.0f}}})},
            {202, Block202(0)},
            {201, Block201Units(0, 0x04, static_cast<std::uint8_t>(0x10 | c.secondFlags))},
            {201, Block201Units(251)},
            {201, Block201Units(255)},
        };
        // The whole list is compared, so a changed order, a repeated command or an extra one fails
        // as well.
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(Shown(kUserPage, 19055), "是");
        EXPECT_EQ(Shown(kUserPage, 19057), "3点");
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

TEST_P(LevelUserCalibrationTest, UntouchedReadBackValuesGoBackBitForBit) {
    SetPvUnit(kUserCentimetre);
    StoreUserCalibration(0x04, 3);
    // A value with more digits than the page shows: 123.45678 mm reads 12.346 in centimetres. Sent
    // back from that text it would become 123.46, so the page has to keep the value it read for a
    // row nobody edited.
    const float odd = 123.45678f;
    StoreBlock(host.State(), 5, 1, 0, 2.0f, odd);
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(Press(kUserPage, 19000));
    EXPECT_EQ(Shown(kUserPage, kCalibration[1]), "12.346");
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kUserPage, 19001));
    const std::vector<CommandBytes> sent = Sent();
    // Six commands go out before the first point, so index 6 is point 1 and index 7 is point 2.
    // The assertion keeps the index within the list.
    ASSERT_GE(sent.size(), 8u);
    EXPECT_EQ(sent[7], (CommandBytes{201, Block201Units(5, 1, 0, {{{1, 2.0f}, {2, odd}, {3, 0.0f}}})}));
}

TEST_P(LevelUserCalibrationTest, ADownloadThatCannotGoOutIsRefusedAndSendsNothing) {
    struct Case {
        const char* what;
        std::uint8_t unit;
        std::vector<std::string> collected, calibration;
        const char* text;
    };
    // Each case spoils one thing in an input that would otherwise go out. Unit 253 passes the
    // conversion unchanged but is still refused here. Equal neighbours count as not monotonic, and
    // text that is no number is treated like an empty field.
    const Case cases[] = {
        {"special unit", 253, {"1", "2", "3"}, {"0", "5", "10"}, "校准单位不能是Specal,建议更改主变量单位为mm"},
        {"equal calibration values", kUserCentimetre, {"1", "2", "3"}, {"0", "500", "500"}, "标定压力不合理，请重新输入 ! ! !"},
        {"equal collected values", kUserCentimetre, {"3.2", "7.9", "7.9"}, {"0", "500", "1000"}, kNotMonotonic},
        {"an empty collected value", kUserCentimetre, {"3.2", "", "7.9"}, {"0", "500", "1000"}, kPointsMissing},
        {"a calibration value that is no number", kUserCentimetre, {"1", "2", "3"}, {"0", "abc", "10"}, kPointsMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPvUnit(c.unit);
        ASSERT_TRUE(Show(7, 1, kUserPage));
        Points(c.collected, c.calibration);
        AnswerBox();
        ASSERT_TRUE(Press(kUserPage, 19001));
        // The default form of Show leaves the opening's own command out of the record, so an empty
        // list means that the download sent nothing.
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(LastBox(), c.text);
        ASSERT_TRUE(EndAndUnload());
    }
}

// The family's page takes a calibration column that falls as well as one
// that rises (only Corvel's and Elvaro's forms want it rising).
TEST_P(LevelUserCalibrationTest, FallingCalibrationValuesGoOut) {
    SetPvUnit(kUserCentimetre);
    ASSERT_TRUE(Show(7, 1, kUserPage));
    Points({"1", "2", "3"}, {"100", "50", "0"});
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kUserPage, 19001));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    // Block 255 is the last command of a full download, so finding it at the end shows that the
    // sequence was not cut short.
    EXPECT_EQ(sent.back(), (CommandBytes{201, Block201Units(255)}));
    EXPECT_EQ(Shown(kUserPage, 19055), "是");
}

// The calibration values go into the instrument in millimetres: a PV unit
// the family cannot convert is refused before anything is sent, and a
// read-back in it shows its notice once.
TEST_P(LevelUserCalibrationTest, AnUnconvertibleUnitIsRefusedAndNoticedOncePerReadBack) {
    SetPvUnit(44);
    ASSERT_TRUE(Show(7, 1, kUserPage));
    Points({"1", "2", "3"}, {"0", "5", "10"});
    AnswerBox();
    ASSERT_TRUE(Press(kUserPage, 19001));
    EXPECT_TRUE(host.Commands().empty());
    // The download refuses through the plug-in's own box, while the read-back below uses the
    // toolkit's message box with the same text. The two are recorded in different lists.
    EXPECT_EQ(LastBox(), "当前单位为不支持的单位!");

    StoreUserCalibration(0x04, 4);
    ui::test::ExpectMessageBox(ui::kIdOk, "当前单位为不支持的单位!");
    // The number of boxes is taken before the press, so the check measures this read-back alone,
    // whatever was shown earlier.
    const std::size_t before = ui::test::MessageBoxes().size();
    ASSERT_TRUE(Press(kUserPage, 19000));
    EXPECT_EQ(ui::test::MessageBoxes().size(), before + 1) << "four points, one notice";
    // The 200 mm stored for row 2 appear as the plain number.
    EXPECT_EQ(Shown(kUserPage, kCalibration[1]), "200.000") << "shown unconverted";
}

TEST_P(LevelUserCalibrationTest, DecliningOrEscapingTheQuestionSendsNothing) {
    ASSERT_TRUE(Show(7, 1, kUserPage));
    Points({"1", "2"}, {"0", "10"});
    // The left button confirms the download question and the right one declines it. Escape, tried
    // next, has to count as a refusal too.
    AnswerBox(kBoxRight);
    ASSERT_TRUE(Press(kUserPage, 19001));
    EXPECT_EQ(boxes.size(), 1u);
    ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [](ui::Dialog& box) { ui::test::PressKey(box.GetWindow(), ui::Key::Escape); });
    ASSERT_TRUE(Press(kUserPage, 19001));
    // Checked once after both attempts, since neither may have sent a command.
    EXPECT_TRUE(host.Commands().empty());
}

// ---- 7.1 spreading, acquiring, the point file ----

TEST_P(LevelUserCalibrationTest, SpreadingFiveFromThePresetLimits) {
    // The family presets 100 and 0, the Quellan layer the range.
    host.State().upperRange = 100.0f;
    // The instrument's range is set to the same 100 and 0 as the fixed presets, so the test holds
    // for both forms of the page.
    host.State().lowerRange = 0.0f;
    ASSERT_TRUE(Show(7, 1, kUserPage));
    EXPECT_EQ(Shown(kUserPage, 19009), "100.000");
    EXPECT_EQ(Shown(kUserPage, 19010), "0.000");
    // Index 3 stands for 5 points.
    ASSERT_TRUE(Choose(kUserPage, 19018, 3));
    ASSERT_TRUE(Press(kUserPage, 19002));
    // Five points leave four gaps of (100 - 0) / 4 = 25, counted up from the lower limit in row 1
    // to the upper limit in row 5. Row 6 stays empty.
    const char* expected[] = {"0.000", "25.000", "50.000", "75.000", "100.000"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(Shown(kUserPage, kCalibration[i]), expected[i]) << i;
    EXPECT_EQ(Shown(kUserPage, kCalibration[5]), "");
}

TEST_P(LevelUserCalibrationTest, AnAcquisitionTakesDeviceVariableFourUnconverted) {
    SetPvUnit(kUserCentimetre);
    // With centimetres as the PV unit, a reading treated as millimetres would show 1.235. The
    // expected 12.346 is the scripted 12.3456, only rounded.
    tvx::sim::level::ScriptSensorReadings(host.State(), {12.3456f});
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(Choose(kUserPage, 19018, 0));
    // The first press comes before a calibration value is entered: the page must ask for it and
    // must not open the acquisition popup.
    AnswerBox();
    ASSERT_TRUE(Press(kUserPage, kAcquire[0]));
    EXPECT_EQ(LastBox(), "请先输入标准值！");
    EXPECT_FALSE(ui::test::FindDialog(19063));
    Enter(kUserPage, kCalibration[0], "5");
    // The popup is modal, so its handler has to be in place before the press. It waits for OK to
    // become enabled, up to 30 seconds, because the readings have to arrive first.
    ui::test::OnModal(19063, [](ui::Dialog& popup) {
        ASSERT_TRUE(ui::WaitServing([&] { return popup.GetButton(ui::kIdOk).IsEnabled(); }, 30s));
        EXPECT_EQ(popup.GetItemText(19021), kQuellanForm ? "mV" : "Specal");
        ui::test::Click(popup, ui::kIdOk);
    });
    ASSERT_TRUE(Press(kUserPage, kAcquire[0]));
    EXPECT_EQ(Shown(kUserPage, kCollected[0]), "12.346");
    for (const CommandBytes& c : Sent()) {
        // The acquisition may send nothing but command 33, and device variable 4 is the first one
        // it asks for.
        EXPECT_EQ(c.first, 33);
        EXPECT_EQ(c.second, (Bytes{4, 0, 1, 2}));
    }
}

TEST_P(LevelUserCalibrationTest, SavingAndLoadingThePointFile) {
    const fs::path file = fs::path(folder->Path()) / "points.TXT";
    ASSERT_TRUE(Show(7, 1, kUserPage));
    // The collected column is left empty and one calibration value is no number: saving does not
    // check the table, it writes the texts as they stand.
    Points({"", "", ""}, {"1.5", "2.5", "abc"});
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kUserPage, 19135));
    // The page has written the file in the meantime, so cached contents are dropped before it is
    // read here.
    tvx::ini::testing::ClearReadCache();
    EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", "TRIMPOINT", "", 256), "3");
    // The keys count from 00, so 01 is row 2 and 10 is row 11. The default "?" tells an absent key
    // from an empty one: the empty result for 10 proves that unused rows are written too.
    EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", "DEMARCATEFLUX01", "?", 256), "2.5");
    EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", "DEMARCATEFLUX10", "?", 256), "");
    // Unloading clears the table, so the values checked next can only come from the file.
    ASSERT_TRUE(EndAndUnload());

    ASSERT_TRUE(Show(7, 1, kUserPage));
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kUserPage, 19134));
    EXPECT_EQ(Shown(kUserPage, 19018), "3");
    EXPECT_EQ(Shown(kUserPage, kCalibration[0]), "1.5");
    EXPECT_EQ(Shown(kUserPage, kCalibration[2]), "abc");
    EXPECT_EQ(Shown(kUserPage, kCollected[0]), "");
    EXPECT_TRUE(Enabled(kUserPage, kCalibration[2]));
    EXPECT_FALSE(Enabled(kUserPage, kCalibration[3]));
    // Loading a count opens the rows but not the spread limits; those wait for the user's own
    // choice in the list.
    EXPECT_FALSE(Enabled(kUserPage, 19009));
    // The text that is no number is refused at the download.
    for (int i = 0; i < 3; ++i) Enter(kUserPage, kCollected[i], std::to_string(i + 1));
    // The collected values are filled in first, so "abc" in row 3 is the only reason left for the
    // refusal.
    AnswerBox();
    ASSERT_TRUE(Press(kUserPage, 19001));
    EXPECT_EQ(LastBox(), kPointsMissing);
    EXPECT_TRUE(host.Commands().empty());
}

TEST_P(LevelUserCalibrationTest, APointFileThatCannotBeWrittenIsReported) {
    // The parent folder does not exist, so the write must fail, and the page must not create the
    // folder to make it succeed.
    const fs::path file = fs::path(folder->Path()) / "no such folder" / "points.TXT";
    ASSERT_TRUE(Show(7, 1, kUserPage));
    Points({"", ""}, {"1", "2"});
    ui::test::ExpectFileDialog(file.string());
    ui::test::ExpectMessageBox(ui::kIdOk, "文件保存失败!!!");
    ASSERT_TRUE(Press(kUserPage, 19135));
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "文件保存失败!!!");
    EXPECT_FALSE(fs::exists(file));
}

TEST_P(LevelUserCalibrationTest, APointFileWithoutAUsableCountLoadsNoCount) {
    // 0 and 1 lie below the smallest count of 2 and 12 above the largest of 11. The empty text
    // stands for a file without the key.
    for (const char* count : {"0", "1", "12", ""}) {
        SCOPED_TRACE(count);
        const fs::path file = fs::path(folder->Path()) / "count.TXT";
        // All cases use the same file name, so the key of the case before has to go; otherwise the
        // case without a count would find one.
        fs::remove(file);
        if (*count) tvx::ini::WriteString(file, "USERDATASTATE", "TRIMPOINT", count);
        // A value for row 1 that must not appear: it would show that the table was filled despite
        // the count.
        tvx::ini::WriteString(file, "USERDATASTATE", "DEMARCATEFLUX00", "7");
        tvx::ini::testing::ClearReadCache();
        ASSERT_TRUE(Show(7, 1, kUserPage));
        ui::test::ExpectFileDialog(file.string());
        // Without a count at all the file is refused by name.
        if (!*count) AnswerBox();
        ASSERT_TRUE(Press(kUserPage, 19134));
        // A count out of range is passed over without a box, while a file without the key is
        // refused with its name.
        EXPECT_EQ(LastBox(), *count ? "" : "文件 count.TXT 缺少 TRIMPOINT，没有使用该文件的数据。");
        EXPECT_EQ(ui::ComboBox(Page(kUserPage).Child(19018)).GetCurSel(), -1);
        EXPECT_EQ(Shown(kUserPage, kCalibration[0]), "");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelUserCalibrationTest, WriteProtectionLeavesReadBackLoadAndSave) {
    host.State().writeProtect = 1;
    StoreUserCalibration(0x04, 3);
    ASSERT_TRUE(Show(7, 1, kUserPage));
    // The count list, the download and the spreading are closed by the protection. Reading back,
    // loading and saving stay open.
    for (int id : {19018, 19001, 19002}) EXPECT_FALSE(Enabled(kUserPage, id)) << id;
    for (int id : {19000, 19134, 19135}) EXPECT_TRUE(Enabled(kUserPage, id)) << id;
    // The read-back reads, the save and the load work from its count; none
    // of them writes to the instrument.
    ASSERT_TRUE(Press(kUserPage, 19000));
    // Blocks 0 and 3 plus three points. With the count list closed, this read-back is what gives
    // the save its count.
    EXPECT_EQ(Count(202), 5u);
    EXPECT_EQ(Shown(kUserPage, 19018), "3");
    const fs::path file = fs::path(folder->Path()) / "protected.TXT";
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kUserPage, 19135));
    tvx::ini::testing::ClearReadCache();
    EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", "TRIMPOINT", "", 256), "3");
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kUserPage, 19134));
    EXPECT_EQ(Shown(kUserPage, 19018), "3");
    EXPECT_FALSE(Shown(kUserPage, kCalibration[2]).empty()) << "loaded";
    // Loading sets the count in the list, but it must not open the list or the two buttons again.
    for (int id : {19018, 19001, 19002}) EXPECT_FALSE(Enabled(kUserPage, id)) << id;
    EXPECT_EQ(Count(201), 0u);
    // Nothing but block reads may have gone out; the count of 201 above excludes block writes in
    // particular.
    for (int command : host.Commands()) EXPECT_EQ(command, 202);
}

// ---- 7.2 ----

// The standard template's table: rows 1 to 3.
constexpr std::array<int, 3> kCalTemp{19067, 19068, 19069};
// Index 0 is row 1, as in the other tables of this page.
constexpr std::array<int, 3> kSensorOut{19012, 19016, 19052};
// The sensor outputs of rows 4 and 5. With three temperatures they are not part of the table, yet
// the download still checks their range.
constexpr std::array<int, 2> kUnusedSensorOut{19058, 19062};
constexpr std::array<std::array<int, 3>, 3> kReading{{{19013, 19014, 19015}, {19017, 19050, 19051}, {19055, 19056, 19057}}};

// Takes over the helpers and the program folder for page 7.2. The base suite's own cases belong to
// that suite and are not run again here.
class LevelTempCompTest : public LevelUserCalibrationTest {
protected:
    // T = 3 and P = 1 with the calibration value `cal`, the sensor outputs
    // (a fourth and fifth into rows 4 and 5), the readings 1, 2, 3 and the
    // calibration temperatures given.
    static void Table(const std::vector<std::string>& outputs, const std::vector<std::string>& temperatures,
                      const std::string& cal = "10") {
        // The two lists start at different counts: index 1 is 3 temperatures, while index 0 is 1
        // level. Both are chosen before the rows are typed, as they decide which rows are in use.
        ASSERT_TRUE(Choose(kTempPage, 19018, 1));
        ASSERT_TRUE(Choose(kTempPage, 19019, 0));
        Enter(kTempPage, 19009, cal);
        for (std::size_t r = 0; r < 3; ++r) {
            // Both lists need at least three entries; an empty text leaves the field blank. Only
            // the first reading of each row is typed, because there is just one level.
            Enter(kTempPage, kSensorOut[r], outputs[r]);
            Enter(kTempPage, kReading[r][0], std::to_string(r + 1));
            Enter(kTempPage, kCalTemp[r], temperatures[r]);
        }
        // Rows 4 and 5 stay out of the table but their outputs are checked.
        for (std::size_t r = 3; r < outputs.size() && r < 5; ++r) Enter(kTempPage, kUnusedSensorOut[r - 3], outputs[r]);
    }
};

TEST_P(LevelTempCompTest, AnUncompensatedInstrumentReadsBackDisabled) {
    StoreBlock(host.State(), 0, 0x00, 0);
    ASSERT_TRUE(Show(7, 2, kTempPage, true));
    // Opening this page sends three commands, unlike the single one of 7.1.
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 0, 13}));
    ASSERT_TRUE(Press(kTempPage, 19053));
    EXPECT_EQ(Shown(kTempPage, 19008), "没有经过温度补偿校准!");
    for (int id : {19009, 19012, 19013, 19067}) EXPECT_FALSE(Enabled(kTempPage, id)) << id;
}

TEST_P(LevelTempCompTest, ACompensatedInstrumentReadsBackItsLevelsInThePvUnit) {
    SetPvUnit(kUserMetre);
    // The bit 0x02 in block 0 marks a temperature compensation, as 0x04 marks a user calibration
    // on 7.1.
    StoreBlock(host.State(), 0, 0x02, 0);
    // Block 1 holds the number of temperatures first and the number of levels second.
    StoreBlock(host.State(), 1, 3, 2);
    // The levels are stored in millimetres: 1500 and 2500 show as 1.50000 and 2.50000 m.
    StoreBlock(host.State(), 12, 0, 0, 1500.0f, 2500.0f);
    ASSERT_TRUE(Show(7, 2, kTempPage));
    ASSERT_TRUE(Press(kTempPage, 19053));
    EXPECT_EQ(Shown(kTempPage, 19008), "经过3点温度, 2点液位补偿校准!");
    EXPECT_EQ(Shown(kTempPage, 19018), "3");
    EXPECT_EQ(Shown(kTempPage, 19019), "2");
    EXPECT_EQ(Shown(kTempPage, 19009), "1.50000");
    EXPECT_EQ(Shown(kTempPage, 19010), "2.50000");
    EXPECT_EQ(Shown(kTempPage, 19021), "m");
}

// Counts the table cannot hold: no row is read, no record is loaded.
TEST_P(LevelTempCompTest, CountsOutsideTheTableAreRefused) {
    StoreBlock(host.State(), 0, 0x02, 0);
    StoreBlock(host.State(), 1, 7, 1);
    ASSERT_TRUE(Show(7, 2, kTempPage));
    AnswerBox();
    ASSERT_TRUE(Press(kTempPage, 19053));
    // Only blocks 0 and 1 are read: the count of 7 stops the read-back before any row.
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 202}));
    EXPECT_EQ(LastBox(), "读取数据失败 ! ! !");

    const auto& id = host.State().identity.deviceId;
    const fs::path trim = fs::path(folder->Path()) / "TrimData.ini";
    struct Record {
        const char *temperatures, *pressures;
    };
    // Each record is wrong in one way: too many temperatures, a level count that is no number, and
    // one temperature where the list starts at 2.
    for (const Record& r : {Record{"9", "1"}, Record{"2", "x"}, Record{"1", "1"}}) {
        SCOPED_TRACE(std::string(r.temperatures) + " / " + r.pressures);
        // The assertion inside ends only this lambda, so the loop carries on after a failed write.
        const auto put = [&trim](const std::string& key, const std::string& value) {
            ASSERT_EQ(tvx::ini::WriteString(trim, "1", key, value), tvx::ini::IniStatus::Ok);
        };
        ASSERT_EQ(tvx::ini::WriteString(trim, "FILERECORD", "RecordCount", "1"), tvx::ini::IniStatus::Ok);
        // The page finds a record by the instrument's address, the three id bytes joined into one
        // number, highest first: 1, 2, 3 would be 65536 + 512 + 3 = 66051.
        put("IDC_ADDRESS", std::to_string((id[0] << 16) | (id[1] << 8) | id[2]));
        put("IDC_TEMPPOINT", r.temperatures);
        put("IDC_PRESSPOINT", r.pressures);
        // The other fields get usable values, so the counts are the only cause of the refusal.
        for (const char* key : {"IDC_PRESS1", "IDC_DEMTEMP1", "IDC_DEMTEMP2", "IDC_TEMPSENSOR1", "IDC_TEMPSENSOR2",
                                "IDC_PRESS1_1", "IDC_PRESS2_1"})
            put(key, "1");
        boxes.clear();
        AnswerBox();
        ASSERT_TRUE(Press(kTempPage, 19075));
        EXPECT_EQ(LastBox(), "记录数据不合理!");
        EXPECT_EQ(ui::ComboBox(Page(kTempPage).Child(19018)).GetCurSel(), -1);
        // An empty level field shows that the counts are checked before anything is copied into
        // the page.
        EXPECT_EQ(Shown(kTempPage, 19009), "") << "nothing loaded";
    }
}

TEST_P(LevelTempCompTest, AnUnconvertibleUnitIsNoticedOncePerReadBackAndRefusedByTheDownload) {
    SetPvUnit(44);
    StoreBlock(host.State(), 0, 0x02, 0);
    StoreBlock(host.State(), 1, 3, 2);
    StoreBlock(host.State(), 12, 0, 0, 1500.0f, 2500.0f);
    ASSERT_TRUE(Show(7, 2, kTempPage));
    // Only one answer is registered, although the read-back converts several values.
    ui::test::ExpectMessageBox(ui::kIdOk, "当前单位为不支持的单位!");
    const std::size_t before = ui::test::MessageBoxes().size();
    ASSERT_TRUE(Press(kTempPage, 19053));
    EXPECT_EQ(ui::test::MessageBoxes().size(), before + 1) << "one notice for every value of the read";
    EXPECT_EQ(Shown(kTempPage, 19009), "1500.000") << "shown unconverted";
    host.ClearRecords();
    // The instrument is set back to uncompensated and the page opened again, so the download below
    // starts from a typed table and not from the values just read.
    StoreBlock(host.State(), 0, 0x00, 0);
    ASSERT_TRUE(EndAndUnload());
    ASSERT_TRUE(Show(7, 2, kTempPage));
    Table({"100", "200", "300"}, {"", "", ""});
    AnswerBox();
    ASSERT_TRUE(Press(kTempPage, 19054));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(LastBox(), "当前单位为不支持的单位!");
}

TEST_P(LevelTempCompTest, ADownloadSendsLevelsInMillimetresAndKeepsBitTwo) {
    SetPvUnit(kUserCentimetre);
    // All bits are set to show which ones the page clears. 0xC5 is 0xFF without 0x3A, so 0x04, the
    // mark of the user calibration, survives. The second write adds 0x02 and gives 0xC7.
    StoreBlock(host.State(), 0, 0xFF, 0x00);
    ASSERT_TRUE(Show(7, 2, kTempPage));
    Table({"100", "90", "80"}, {"", "", ""});
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kTempPage, 19054));
    // Two blocks for each of the three temperatures and eight more commands make 14, the number
    // sent.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2 * 3 + 8}));
    const std::vector<CommandBytes> sent = Sent();
    // Block 0, 0, 1, three rows of 11, 12, three rows of 13, 0, 0, 249, 255.
    ASSERT_EQ(sent.size(), 14u);
    EXPECT_EQ(sent[0], (CommandBytes{202, Block202(0)}));
    EXPECT_EQ(sent[1], (CommandBytes{201, Block201Units(0, 0xC5, 0x00)}));
    // The level 10 typed in centimetres goes out as 100 mm, and the reading 1 of the first row
    // below as 10 mm.
    EXPECT_EQ(sent[6], (CommandBytes{201, Block201Units(12, 0, 0, {{{12, 100.0f}, {12, 0.0f}, {12, 0.0f}}})}));
    EXPECT_EQ(sent[7], (CommandBytes{201, Block201Units(13, 0, 0, {{{12, 10.0f}, {12, 0.0f}, {12, 0.0f}}})}));
    // Falling sensor outputs: bit 2 of the second flag byte.
    EXPECT_EQ(sent[11], (CommandBytes{201, Block201Units(0, 0xC7, 0x04)}));
    // The outputs fall from 100 to 80, so the flag write above and this status are reached only
    // after the table has passed its checks.
    EXPECT_EQ(Shown(kTempPage, 19008), "已经过3点温度, 1点压力校准!");
}

TEST_P(LevelTempCompTest, TheDownloadsChecks) {
    struct Case {
        const char* what;
        std::vector<std::string> outputs, temperatures;
        const char* refusal;   // null: downloaded
        int progress;
    };
    // 30000 is still allowed and 30000.001 is not, even in row 5, which three temperatures leave
    // unused. The calibration temperatures have to be all empty or all filled; filling them raises
    // the steps from 2 * 3 + 8 = 14 to 2 * 3 + 13 = 19.
    const Case cases[] = {
        {"repeated outputs", {"100", "100", "80"}, {"", "", ""}, "温度传感器输出值不合理!!!", 0},
        {"outputs not monotonic", {"100", "120", "80"}, {"", "", ""}, kNotMonotonic, 0},
        {"an output above 30000", {"30000.001", "90", "80"}, {"", "", ""}, "温度感器值不合理 ! ! !", 0},
        {"some temperatures", {"100", "90", "80"}, {"20", "", "60"}, kPointsMissing, 0},
        {"an output of 30000", {"30000", "90", "80"}, {"", "", ""}, nullptr, 2 * 3 + 8},
        {"an output above 30000 in a row not used", {"100", "90", "80", "", "30000.001"}, {"", "", ""},
         "温度感器值不合理 ! ! !", 0},
        {"every temperature", {"100", "90", "80"}, {"20", "40", "60"}, nullptr, 2 * 3 + 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Show(7, 2, kTempPage));
        Table(c.outputs, c.temperatures);
        // A refusal brings a box that is simply closed, a valid table brings the question, which
        // needs the left button to go on.
        if (c.refusal) {
            AnswerBox();
        } else {
            AnswerBox(kBoxLeft);
        }
        ASSERT_TRUE(Press(kTempPage, 19054));
        if (c.refusal) {
            EXPECT_EQ(LastBox(), c.refusal);
            EXPECT_TRUE(host.Commands().empty());
        } else {
            EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{c.progress}));
            const std::vector<CommandBytes> sent = Sent();
            // Looks for a 201 whose third data byte is 8. It has to appear only when all three
            // temperatures were given, the case with 19 steps. The size is tested first so that a
            // short payload is not indexed past its end.
            const bool channel = std::any_of(sent.begin(), sent.end(), [](const CommandBytes& b) {
                return b.first == 201 && b.second.size() > 2 && b.second[2] == 8;
            });
            EXPECT_EQ(channel, c.progress == 2 * 3 + 13);
        }
        ASSERT_TRUE(EndAndUnload());
        // The cases share one box list, so it is emptied before the next one asks for the last
        // box.
        boxes.clear();
    }
}

// The parameter comes from the build, so the same source serves each plug-in; its word becomes the
// suffix of the test names.
INSTANTIATE_TEST_SUITE_P(Plugin, LevelUserCalibrationTest,
                         ::testing::Values(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });
// A plug-in with a compensation page of its own at 7.2 runs only the
// user calibration's cases (TVX_LEVEL_OWN_COMPENSATION).
#ifndef TVX_LEVEL_OWN_COMPENSATION
INSTANTIATE_TEST_SUITE_P(Plugin, LevelTempCompTest, ::testing::Values(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });
#else
// GoogleTest reports a parameterized suite without an instantiation as a failure. This declares
// that it is intended here.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LevelTempCompTest);
#endif

}  // namespace
}  // namespace level::testing
