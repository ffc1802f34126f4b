// Ulmarin.so loaded with dlopen against its simulated instrument: the
// target-flow room's user flow calibration (7.1), the level room's rows,
// checks and point file with the flows in the PV unit.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "target/target_commands.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace ulmarin::testing {
namespace ulmarin_user_calibration_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using ostrel::testing::kBoxLeft;
using ostrel::testing::kBoxRight;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

constexpr int kFlowUserPage = 19045;
// Row i of the page is entry i here and in kFlowCalibration. The ids jump, as from 19015 to 19058,
// so a row's control must be looked up in the arrays and not counted up from the first id.
constexpr std::array<int, 11> kFlowCollected{19011, 19012, 19013, 19014, 19015, 19058,
                                             19059, 19060, 19061, 19062, 19063};
constexpr std::array<int, 11> kFlowCalibration{19016, 19017, 19050, 19051, 19052, 19069,
                                               19070, 19071, 19072, 19073, 19084};
constexpr std::uint8_t kKgPerHour = 75, kTonnePerHour = 78, kCubicMetrePerHour = 19, kGramPerCm3 = 91;
// The tests compare these with the box text as a whole, so spaces and punctuation count.
constexpr const char* kFlowPointsMissing = "请输入所选各校准点的采集值和标定值 ! ! !";
constexpr const char* kFlowNotMonotonic = "采集值不单调，请重新采集 ! ! !";

// Adds to the level fixture a program folder of its own for each test and helpers that fill the
// simulated instrument and the page. The store helpers act on the instrument, so they come before
// the Show or the read that is to see their values. Enter and Points act on the open page and need
// it shown.
class UlmarinUserCalibrationTest : public LevelFixture<> {
protected:
    UlmarinUserCalibrationTest() : LevelFixture<>(LevelPlugin{"Ulmarin", "ulmarin"}) {}
    void SetUp() override {
        LevelFixture<>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        // The reverse of SetUp: the base fixture is taken down while the folder still exists.
        LevelFixture<>::TearDown();
        folder.reset();
    }

    // Sets both units alike, so a test can't pass or fail by which of the two the page happens to
    // use.
    void SetPvUnit(std::uint8_t unit) {
        host.State().pvUnit = unit;
        host.State().rangeUnit = unit;
    }
    // The density is given in g/cm3. A download is expected to carry 0.998 as 998.0 in record 2.
    void SetLiquid(float density) {
        tvx::sim::target::TargetData data;
        data.densityUnit = kGramPerCm3;
        data.density = density;
        data.medium = 1;
        tvx::sim::target::SetTargetData(host.State(), data);
    }
    // Record 2: the medium, the flow unit of the stored calibration and its density.
    void StoreCalibrationMedium(std::uint8_t medium, std::uint8_t flowUnit, float density) {
        StoreBlock(host.State(), 2, medium, flowUnit, density);
    }
    // A user calibration of `points`: collected 1, 2, ... against 100, 200, ...
    void StoreFlowCalibration(int points) {
        // Block 0 holds the flags, block 3 the number of points and block 5 one point per index.
        StoreBlock(host.State(), 0, 0x04, 0);
        StoreBlock(host.State(), 3, static_cast<std::uint8_t>(points), 0);
        // Fills all sixteen points whatever the count, so that only block 3 limits how many belong
        // to the calibration. Point 1, the second, is 2.0 against 200.0.
        for (int i = 0; i < 16; ++i)
            StoreBlock(host.State(), 5, static_cast<std::uint8_t>(i), 0, static_cast<float>(i + 1), 100.0f * (i + 1));
    }
    static void Enter(int control, const std::string& text) { Page(kFlowUserPage).Child(control).SetText(text); }
    // Chooses the number of points, then fills that many rows. It needs at least two calibration
    // values and no fewer collected ones, as the loop runs over the calibration list and indexes
    // both. A failed assertion leaves only this helper, and the calling test goes on.
    static void Points(const std::vector<std::string>& collected, const std::vector<std::string>& calibration) {
        // The list starts at two points: two select row 0, three row 1, eleven row 9.
        ASSERT_TRUE(ui::test::Select(Page(kFlowUserPage).Child(19018), static_cast<int>(calibration.size()) - 2));
        for (std::size_t i = 0; i < calibration.size(); ++i) {
            Enter(kFlowCollected[i], collected[i]);
            Enter(kFlowCalibration[i], calibration[i]);
        }
    }
    // Gives an empty text when no box came up, so a comparison fails normally instead of reading
    // the back of an empty list.
    std::string LastBox() const { return boxes.empty() ? std::string() : boxes.back().text; }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(UlmarinUserCalibrationTest, ShowingReadsTheRangeTheTargetDataAndRecordTwo) {
    SetPvUnit(kTonnePerHour);
    ASSERT_TRUE(Show(7, 1, kFlowUserPage, true));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}, {144, {}}, {202, Block202(2)}}));
    // One step for each of the three reads.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Shown(kFlowUserPage, 19056), "t/h");
    EXPECT_EQ(Shown(kFlowUserPage, 19009), "100.000");
    EXPECT_EQ(Shown(kFlowUserPage, 19010), "0.000");
    // Showing the page chooses no number of points. That takes a read-back, a file or the user.
    EXPECT_EQ(ui::ComboBox(Page(kFlowUserPage).Child(19018)).GetCurSel(), -1);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(UlmarinUserCalibrationTest, AFailedShowReadStopsAtTheFirstFailureWithOneBox) {
    // Refuses the second of the three reads, so the 202 that would follow must be absent from the
    // commands.
    host.Model().refusals.refuse(144, tvx::sim::rc::kInvalidSelection);
    // Prepared before Show, because the box opens while Show is still running.
    AnswerBox();
    ASSERT_TRUE(Show(7, 1, kFlowUserPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 144}));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Shown(kFlowUserPage, 19056), "kg/h") << "the page is shown with the record as it is";
}

TEST_F(UlmarinUserCalibrationTest, ADownloadRecordsTheMediumUnitAndDensityThenThePoints) {
    struct Case {
        const char* what;
        std::vector<std::string> collected;
        // What `collected` must become on the wire, and the second flag byte of the closing block
        // 0.
        std::vector<float> collectedSent;
        std::uint8_t secondFlags;
    };
    // The direction of the collected values sets bit 0x02 of that byte: 0x10 when they rise, 0x12
    // when they fall.
    const Case cases[] = {
        {"rising", {"3.2", "7.9", "12.4"}, {3.2f, 7.9f, 12.4f}, 0x10},
        {"falling", {"12.4", "7.9", "3.2"}, {12.4f, 7.9f, 3.2f}, 0x12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPvUnit(kKgPerHour);
        SetLiquid(0.998f);
        // Both cases start from the same flags, so each bit can be followed. The first write turns
        // 0x26 into 0x06, dropping 0x20, and leaves 0x12 alone. The second keeps 0x06 and settles
        // 0x02 by direction, so the rising case has to clear a bit that was set.
        StoreBlock(host.State(), 0, 0x26, 0x12);
        ASSERT_TRUE(Show(7, 1, kFlowUserPage));
        // Calibration values falling while the collected ones rise are accepted.
        Points(c.collected, {"500", "250", "12.5"});
        // The left button goes ahead with the download; the right one leaves the question.
        AnswerBox(kBoxLeft);
        ASSERT_TRUE(Press(kFlowUserPage, 19001));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{12})) << "count + 9 for count + 10 transactions";
        // Block 0 is read and written back twice, before and after the points. Between the two,
        // commands 1 and 144 fetch the unit and density for record 2, then the count goes out in
        // block 3 and the points in block 5. Blocks 251 and 255 close the download. That makes 13
        // transactions for three points.
        const std::vector<CommandBytes> expected = {
            {202, Block202(0)},
            {201, Block201Units(0, 0x06, 0x12)},
            {1, {}},
            {144, {}},
            {201, Block201Units(2, 1, kKgPerHour, {{{kGramPerCm3, 998.0f}, {2, 0.0f}, {3, 0.0f}}})},
            {201, Block201Units(3, 3, 0)},
            {201, Block201Units(5, 0, 0, {{{1, c.collectedSent[0]}, {2, 500.0f}, {3, 0.0f}}})},
            {201, Block201Units(5, 1, 0, {{{1, c.collectedSent[1]}, {2, 250.0f}, {3, 0.0f}}})},
            {201, Block201Units(5, 2, 0, {{{1, c.collectedSent[2]}, {2, 12.5f}, {3, 0.0f}}})},
            {202, Block202(0)},
            {201, Block201Units(0, 0x06, c.secondFlags)},
            {201, Block201Units(251)},
            {201, Block201Units(255)},
        };
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(Shown(kFlowUserPage, 19055), "是");
        EXPECT_EQ(Shown(kFlowUserPage, 19057), "3点");
        ASSERT_TRUE(EndAndUnload());
        // The boxes pile up over the cases, so they are emptied by hand for the next one.
        boxes.clear();
    }
}

TEST_F(UlmarinUserCalibrationTest, ReadBackFlowsAreShownInThePresentPvUnit) {
    struct Case {
        const char* what;
        // The unit the page shows now, and the one the calibration was stored in.
        std::uint8_t pvUnit, storedUnit;
        float density;
        const char* shown;   // of the second point, stored as 200
    };
    // The stored 200 becomes 200 x 1000 = 200000 kg/h from t/h, and 200 x 1000 kg/m3 = 200000 kg/h
    // from m3/h. Volume can't be turned into mass without a density, so the last case must leave
    // the field empty instead of showing a wrong flow.
    const Case cases[] = {
        {"same unit", kKgPerHour, kKgPerHour, 998.2f, "200.000"},
        {"t/h read in kg/h", kKgPerHour, kTonnePerHour, 998.2f, "200000.000"},
        {"m3/h with density 1000 read in kg/h", kKgPerHour, kCubicMetrePerHour, 1000.0f, "200000.000"},
        {"m3/h without a density", kKgPerHour, kCubicMetrePerHour, 0.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPvUnit(c.pvUnit);
        StoreCalibrationMedium(1, c.storedUnit, c.density);
        StoreFlowCalibration(3);
        ASSERT_TRUE(Show(7, 1, kFlowUserPage));
        ASSERT_TRUE(Press(kFlowUserPage, 19000));
        EXPECT_EQ(Shown(kFlowUserPage, 19055), "是");
        // Collected values are not flows and are never converted: 2.000 in all four cases.
        EXPECT_EQ(Shown(kFlowUserPage, kFlowCollected[1]), "2.000") << "collected values as read";
        EXPECT_EQ(Shown(kFlowUserPage, kFlowCalibration[1]), c.shown);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(UlmarinUserCalibrationTest, AFlowThatCouldNotBeShownMustBeTypedAgain) {
    SetPvUnit(kKgPerHour);
    // m3/h with no density, shown in kg/h, is the case where the read-back leaves the calibration
    // fields empty.
    StoreCalibrationMedium(1, kCubicMetrePerHour, 0.0f);
    StoreFlowCalibration(3);
    ASSERT_TRUE(Show(7, 1, kFlowUserPage));
    ASSERT_TRUE(Press(kFlowUserPage, 19000));
    // Forgets the read-back, so the empty list below proves that the download stopped before its
    // first command.
    host.ClearRecords();
    AnswerBox();
    ASSERT_TRUE(Press(kFlowUserPage, 19001));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(LastBox(), kFlowPointsMissing);
}

TEST_F(UlmarinUserCalibrationTest, AnUntouchedRowSendsTheStoredFloatAnEditedOneTheTypedValue) {
    SetPvUnit(kKgPerHour);
    StoreCalibrationMedium(1, kKgPerHour, 998.2f);
    StoreFlowCalibration(3);
    // Has more digits than the page shows. Parsing the shown 1234.568 again would send a different
    // float, which is how the test tells the stored value from the text.
    const float odd = 1234.5678f;
    // Must follow StoreFlowCalibration, which writes this point too.
    StoreBlock(host.State(), 5, 1, 0, 2.0f, odd);
    ASSERT_TRUE(Show(7, 1, kFlowUserPage));
    ASSERT_TRUE(Press(kFlowUserPage, 19000));
    EXPECT_EQ(Shown(kFlowUserPage, kFlowCalibration[1]), "1234.568");
    Enter(kFlowCalibration[2], "2000.5");
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kFlowUserPage, 19001));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 13u);
    // Six transactions come before the points, so point i is entry 6 + i.
    EXPECT_EQ(sent[6], (CommandBytes{201, Block201Units(5, 0, 0, {{{1, 1.0f}, {2, 100.0f}, {3, 0.0f}}})}));
    EXPECT_EQ(sent[7], (CommandBytes{201, Block201Units(5, 1, 0, {{{1, 2.0f}, {2, odd}, {3, 0.0f}}})}));
    EXPECT_EQ(sent[8], (CommandBytes{201, Block201Units(5, 2, 0, {{{1, 3.0f}, {2, 2000.5f}, {3, 0.0f}}})}));
}

TEST_F(UlmarinUserCalibrationTest, ADownloadThatCannotGoOutIsRefusedAndSendsNothing) {
    struct Case {
        const char* what;
        std::uint8_t unit;
        std::vector<std::string> collected, calibration;
        const char* text;
    };
    // Each case breaks one rule and is told from the others by its box text. Equal neighbours
    // (500, 500) are refused among the calibration values, and 3.2, 7.9, 5 rises and then falls.
    // Text that is no number gets the same answer as an empty field.
    const Case cases[] = {
        {"special unit", 253, {"1", "2", "3"}, {"0", "5", "10"}, "校准单位不能是Specal,建议更改主变量单位为mm"},
        {"equal calibration values", kKgPerHour, {"1", "2", "3"}, {"0", "500", "500"}, "标定压力不合理，请重新输入 ! ! !"},
        {"collected values not monotonic", kKgPerHour, {"3.2", "7.9", "5"}, {"0", "500", "1000"}, kFlowNotMonotonic},
        {"a value that is no number", kKgPerHour, {"1", "2", "3"}, {"0", "abc", "10"}, kFlowPointsMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPvUnit(c.unit);
        ASSERT_TRUE(Show(7, 1, kFlowUserPage));
        Points(c.collected, c.calibration);
        host.ClearRecords();
        AnswerBox();
        ASSERT_TRUE(Press(kFlowUserPage, 19001));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(LastBox(), c.text);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(UlmarinUserCalibrationTest, LeavingTheQuestionSendsNothing) {
    ASSERT_TRUE(Show(7, 1, kFlowUserPage));
    Points({"1", "2"}, {"0", "10"});
    host.ClearRecords();
    AnswerBox(kBoxRight);
    ASSERT_TRUE(Press(kFlowUserPage, 19001));
    // The question is the only box: declining is not reported as a failure.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(UlmarinUserCalibrationTest, ARefusedThirdPointStopsTheDownloadAndEmptiesTheState) {
    SetPvUnit(kKgPerHour);
    SetLiquid(0.998f);
    StoreFlowCalibration(3);
    ASSERT_TRUE(Show(7, 1, kFlowUserPage));
    ASSERT_TRUE(Press(kFlowUserPage, 19000));
    // Makes sure there is a state to lose, or the empty fields at the end would prove nothing.
    EXPECT_EQ(Shown(kFlowUserPage, 19057), "3点");
    Points({"1", "2", "3"}, {"10", "20", "30"});
    host.ClearRecords();
    // 201: block 0, block 2, block 3, points 0, 1 and 2.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 6);
    // Two boxes are answered in turn: the question, then the report of the failure.
    AnswerBox(kBoxLeft);
    AnswerBox();
    ASSERT_TRUE(Press(kFlowUserPage, 19001));
    // The list ends with the refused point. The closing round with block 0, 251 and 255 must not
    // follow, since it would finish a calibration that lacks a point.
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 1, 144, 201, 201, 201, 201, 201}));
    EXPECT_EQ(LastBox(), "用户校准失败 ! ! !");
    EXPECT_EQ(Shown(kFlowUserPage, 19055), "");
    EXPECT_EQ(Shown(kFlowUserPage, 19057), "");
}

TEST_F(UlmarinUserCalibrationTest, AnAcquisitionTakesDeviceVariableFourAsTheInstrumentSendsIt) {
    SetPvUnit(kTonnePerHour);
    tvx::sim::level::ScriptSensorReadings(host.State(), {12.3456f});
    ASSERT_TRUE(Show(7, 1, kFlowUserPage));
    ASSERT_TRUE(ui::test::Select(Page(kFlowUserPage).Child(19018), 0));
    Enter(kFlowCalibration[0], "5");
    // Registered before the press, which opens the popup and returns only once it is closed. 19063
    // is the popup's id here, though the last collected field bears the same number.
    ui::test::OnModal(19063, [](ui::Dialog& popup) {
        // The OK button is enabled only after a while, so clicking at once could fail.
        ASSERT_TRUE(ui::WaitServing([&] { return popup.GetButton(ui::kIdOk).IsEnabled(); }, 30s));
        // The unit text is not t/h although the PV unit is: the reading is taken over without
        // conversion, 12.3456 shown as 12.346.
        EXPECT_EQ(popup.GetItemText(19021), "Specal");
        ui::test::Click(popup, ui::kIdOk);
    });
    ASSERT_TRUE(Press(kFlowUserPage, 19003));
    EXPECT_EQ(Shown(kFlowUserPage, kFlowCollected[0]), "12.346");
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(Sent().empty());
    for (const CommandBytes& c : Sent()) EXPECT_EQ(c, (CommandBytes{33, Bytes{4, 0, 1, 2}}));
}

TEST_F(UlmarinUserCalibrationTest, ThePointFileKeepsAllElevenFlowsAndACountPastTheListOnlyResets) {
    const fs::path file = fs::path(folder->Path()) / "flows.TXT";
    ASSERT_TRUE(Show(7, 1, kFlowUserPage));
    // Only the flows are filled in; a file can be saved with the collected values still empty.
    Points({"", "", ""}, {"1.5", "2.5", "3.5"});
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kFlowUserPage, 19135));
    // The file was written by the page, so values cached from earlier reads must not answer for
    // it.
    tvx::ini::testing::ClearReadCache();
    EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", "TRIMPOINT", "", 256), "3");
    for (int i = 0; i < 11; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "DEMARCATEFLUX%02d", i);
        // The default "?" tells a missing key from one stored empty. Rows 0 to 2 give 1.5, 2.5 and
        // 3.5, and the other eight keys must exist with no value.
        EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", key, "?", 256), i < 3 ? std::to_string(i + 1) + ".5" : "")
            << key;
    }
    // One more than the eleven rows of the page, so no entry of the list fits it.
    ASSERT_EQ(tvx::ini::WriteString(file, "USERDATASTATE", "TRIMPOINT", "12"), tvx::ini::IniStatus::Ok);
    tvx::ini::testing::ClearReadCache();
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kFlowUserPage, 19134));
    EXPECT_EQ(ui::ComboBox(Page(kFlowUserPage).Child(19018)).GetCurSel(), -1);
    // The three flows typed before are gone too: the file's rows are not loaded under a count that
    // can't be selected.
    for (int id : kFlowCalibration) EXPECT_EQ(Shown(kFlowUserPage, id), "") << id;
}

}  // namespace
}  // namespace ulmarin_user_calibration_test
}  // namespace ulmarin::testing
