// Fenrow.so's pages of menus 2 to 4 against the simulated Fenrow instrument:
// the range page with the sensor limits of command 175, the fail-safe page,
// the monitor's polls and display, the range-point trims read back with
// command 220 and the PV zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "fenrow/fenrow_commands.h"
#include "fenrow_page_fixture.h"
#include "ostrel_fixture.h"
#include "ui/app.h"

namespace fenrow::testing {
namespace fenrow_setup_pages_test {
namespace {

namespace sf = tvx::sim::fenrow;
using namespace std::chrono_literals;
using ostrel::testing::Bytes;
using ostrel::testing::CommandBytes;
using ostrel::testing::FloatBytes;

constexpr std::uint8_t kPsi = 6, kMpa = 237, kMh2o = 240, kSpecial = 253;
constexpr const char* kUnreasonable = "数据不合理 ! ! !";

// 175 as the page sends it: guard, unit, upper, unit, lower.
Bytes Limits175(std::uint8_t unit, float upper, float lower) {
    // The unit is repeated before each limit and the upper limit comes first. After the guard that
    // makes 1 + 4 + 1 + 4 = 10 bytes.
    return Cat(Cat(Cat(sf::GuardBytes(), {unit}), FloatBytes(upper)), Cat({unit}, FloatBytes(lower)));
}
Bytes Unit(std::uint8_t unit, float value) { return Cat({unit}, FloatBytes(value)); }

class FenrowPagesTest : public FenrowPageFixture {
protected:
    // The range is set in the constructor, before any test loads the plug-in, so the first read
    // already finds 0 to 100.
    FenrowPagesTest() {
        host.State().upperRange = 100.0f;
        host.State().lowerRange = 0.0f;
    }
};

// ---- 2.1 ----

constexpr int kRangePage = 19006;
// Control numbers are unique within one page only: 19007 is the serial number here and the trim
// value on page 4.2. The helpers therefore take the page together with the control.
constexpr int kSerial = 19007, kSensorUpper = 19008, kSensorLower = 19012, kLimitUnit = 19011;
constexpr int kUpperRange = 19009, kLowerRange = 19010, kUnitList = 19019, kWrite = 19001;

TEST_F(FenrowPagesTest, RangePageReadsThreeCommandsAndListsFenrowsEighteenUnits) {
    host.State().pvUnit = kMh2o;
    host.State().rangeUnit = kMh2o;
    ASSERT_TRUE(Show(2, 1, kRangePage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{14, 15, 128}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    const ui::ComboBox units(Page(kRangePage).Child(kUnitList));
    EXPECT_EQ(units.Items(), (std::vector<std::string>{"InH20", "InHg", "FtH20", "mmH20", "mmHg", "psi", "bar", "mbar",
                                                        "g_SqCm", "kg_SqCm", "Pa", "kPa", "torr", "atm", "MPa", "m",
                                                        "mm", "mH20"}));
    // List positions count from 0, so 17 is the last of the eighteen units. The list is in its own
    // order, and a position is not the unit's code: mH20 is code 240.
    EXPECT_EQ(units.GetCurSel(), 17);
    EXPECT_EQ(units.ShownText(), "mH20");
    EXPECT_EQ(Shown(kRangePage, kSensorUpper), "2000.000");
    EXPECT_EQ(Shown(kRangePage, kLimitUnit), "kPa");
    EXPECT_EQ(Shown(kRangePage, kWrite), "写入");
}

TEST_F(FenrowPagesTest, ALowerLimitJustBelowZeroShowsAsZero) {
    // Printed with three decimals, -0.0001 would come out as "-0.000"; the field has to show it
    // without the sign.
    host.State().sensorLowerLimit = -0.0001f;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    EXPECT_EQ(Shown(kRangePage, kSensorLower), "0.000");
}

TEST_F(FenrowPagesTest, OnlyTheLowerLimitSendsOneSeventyFiveWithBothLimits) {
    ASSERT_TRUE(Show(2, 1, kRangePage));
    Type(kRangePage, kSensorLower, "-100");
    ASSERT_TRUE(Press(kRangePage, kWrite));
    // Command 175 has no form for a single limit, so the untouched upper limit of 2000 goes along
    // with the typed -100. A write that left it out or sent 0 would change the sensor's upper
    // limit too.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{175, Limits175(kKpa, 2000.0f, -100.0f)}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_FLOAT_EQ(host.State().sensorLowerLimit, -100.0f);
    EXPECT_EQ(Shown(kRangePage, kSensorLower), "-100.000");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(FenrowPagesTest, AllThreeGroupsGoOutInOrderAndALostRangeStopsNone) {
    for (bool rangeLost : {false, true}) {
        SCOPED_TRACE(rangeLost);
        host.State().sensorSerial = 1;
        ASSERT_TRUE(Show(2, 1, kRangePage));
        if (rangeLost) {
            // The silence starts after the page has been read, so it strikes the write. Command 35
            // then gets no answer and causes the one box, while 175 and 49 still have to follow.
            host.SetSilent({35});
            AnswerBox();
        }
        Type(kRangePage, kUpperRange, "80");
        Type(kRangePage, kSensorUpper, "1500");
        Type(kRangePage, kSerial, "123456");
        ASSERT_TRUE(Press(kRangePage, kWrite));
        EXPECT_EQ(host.Commands(), (std::vector<int>{35, 175, 49}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
        // As with the limits, the range goes out as a pair: the typed 80 together with the lower
        // value 0 that was read. In the next line the lower limit of -150 is likewise the
        // instrument's own.
        EXPECT_EQ(Sent()[0].second, Cat(Unit(kKpa, 80.0f), FloatBytes(0.0f)));
        EXPECT_EQ(Sent()[1].second, Limits175(kKpa, 1500.0f, -150.0f));
        // The serial number takes three bytes with the highest first: 123456 is 0x01E240.
        EXPECT_EQ(Sent()[2].second, (Bytes{0x01, 0xE2, 0x40}));
        EXPECT_EQ(boxes.size(), rangeLost ? 1u : 0u);
        // The simulated instrument outlives the plug-in in this loop, so its silence and the
        // collected boxes are reset before the next round.
        host.SetSilent({});
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(FenrowPagesTest, ChoosingMpaWritesTheUnitAtOnceAndReadsBack) {
    ASSERT_TRUE(Show(2, 1, kRangePage));
    ASSERT_TRUE(Choose(kRangePage, kUnitList, 14));
    // Choosing a unit sends 44 without the write button being pressed. The read after it goes 15
    // then 14, the other way round from the show, and brings back values expressed in the new
    // unit.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{44, {kMpa}}, {15, {}}, {14, {}}}));
    EXPECT_EQ(Selected(kRangePage, kUnitList), 14);
}

TEST_F(FenrowPagesTest, LimitsShownInPsiGoOutInThePvUnitAndComeBackInPsi) {
    host.State().sensorUnit = kPsi;
    host.State().sensorUpperLimit = 290.0f;
    host.State().sensorLowerLimit = 0.0f;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    EXPECT_EQ(Shown(kRangePage, kLimitUnit), "psi");
    Type(kRangePage, kSensorUpper, "300");
    ASSERT_TRUE(Press(kRangePage, kWrite));
    // psi: 0.145038 per kPa.
    const float upperKpa = static_cast<float>(300.0 * (1.0 / 0.145038));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{175, Limits175(kKpa, upperKpa, 0.0f)}}));
    EXPECT_NEAR(host.State().sensorUpperLimit, 2068.43f, 0.01f);
    // The instrument now holds kPa, but the page converts back and goes on showing the limit in
    // the unit it was typed in.
    EXPECT_EQ(Shown(kRangePage, kSensorUpper), "300.000");
    EXPECT_EQ(Shown(kRangePage, kLimitUnit), "psi");
}

TEST_F(FenrowPagesTest, LimitsInAUnitWithoutAFactorAreRefusedAndTheOtherGroupsStillGo) {
    host.State().sensorUnit = 32;   // degC: no pressure factor
    ASSERT_TRUE(Show(2, 1, kRangePage));
    ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonable);
    Type(kRangePage, kSensorUpper, "1500");
    Type(kRangePage, kSerial, "77");
    ASSERT_TRUE(Press(kRangePage, kWrite));
    // Only the limits depend on the conversion. Command 175 is dropped after its box, and the
    // serial number still goes out.
    EXPECT_EQ(host.Commands(), (std::vector<int>{49}));
    EXPECT_EQ(BoxesWith(kUnreasonable), 1u);
    EXPECT_TRUE(boxes.empty()) << "no read-failure box besides";
}

TEST_F(FenrowPagesTest, AnEmptyOrNonNumericLimitOrSerialIsRefusedBeforeAnything) {
    struct Case {
        int control;
        const char* typed;
    };
    for (const Case& c : {Case{kSensorUpper, ""}, Case{kSensorLower, "abc"}, Case{kSerial, "12x"}, Case{kUpperRange, ""}}) {
        SCOPED_TRACE(std::to_string(c.control) + " '" + c.typed + "'");
        ASSERT_TRUE(Show(2, 1, kRangePage));
        ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonable);
        Type(kRangePage, c.control, c.typed);
        // A second field gets a valid entry: the serial number, or the upper sensor limit when the
        // serial number is the bad one. If the page checked group by group while sending, that
        // valid entry would go out and the empty command list below would catch it.
        Type(kRangePage, kSerial == c.control ? kSensorUpper : kSerial, kSerial == c.control ? "1800" : "99");
        ASSERT_TRUE(Press(kRangePage, kWrite));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
        EXPECT_EQ(BoxesWith(kUnreasonable), 1u);
        EXPECT_EQ(Shown(kRangePage, c.control), c.typed) << "the entry stays as typed";
        ASSERT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

TEST_F(FenrowPagesTest, AProtectedInstrumentLocksTheRangePageWriteControls) {
    for (std::uint8_t protect : {0, 1}) {
        SCOPED_TRACE(int{protect});
        // The protection is read with the page, so it is set before Show. The control 19000,
        // checked after the loop, has to stay usable in both rounds.
        host.State().writeProtect = protect;
        ASSERT_TRUE(Show(2, 1, kRangePage));
        for (int control : {kSerial, kSensorUpper, kUpperRange, kLowerRange, kSensorLower, kUnitList, kWrite})
            EXPECT_EQ(Enabled(kRangePage, control), protect == 0) << control;
        EXPECT_TRUE(Enabled(kRangePage, 19000));
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- 2.4 ----

constexpr int kFailSafePage = 19009, kFailSafeList = 19019, kFailSafeWrite = 19000, kFailSafeRead = 19001;

TEST_F(FenrowPagesTest, FailSafePageReadsAndShowsTheSelection) {
    struct Case {
        std::uint8_t selection;
        int shown;
    };
    // The list has two items at positions 0 and 1. The selection 7 matches neither and has to show
    // as -1, nothing selected, rather than as the nearest item.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{7, -1}}) {
        SCOPED_TRACE(int{c.selection});
        host.State().alarmSelect = c.selection;
        ASSERT_TRUE(Show(2, 4, kFailSafePage, true));
        EXPECT_EQ(host.Commands(), (std::vector<int>{162, 15}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(Selected(kFailSafePage, kFailSafeList), c.shown);
        EXPECT_EQ(ui::ComboBox(Page(kFailSafePage).Child(kFailSafeList)).Items(),
                  (std::vector<std::string>{"输出最小值", "输出最大值"}));
        host.ClearRecords();
        // The write is pressed with the list as it was read. This also covers the selection 7,
        // where the empty list must not be sent as a value.
        ASSERT_TRUE(Press(kFailSafePage, kFailSafeWrite));
        EXPECT_TRUE(host.Commands().empty()) << "nothing changed, nothing sent";
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(FenrowPagesTest, ChoosingTheMaximumSendsTheGuardedOneSixtyThree) {
    ASSERT_TRUE(Show(2, 4, kFailSafePage));
    ASSERT_TRUE(Choose(kFailSafePage, kFailSafeList, 1));
    ASSERT_TRUE(Press(kFailSafePage, kFailSafeWrite));
    // Unlike the unit list of page 2.1, choosing here sends nothing by itself; the write button
    // sends 163 with the guard bytes before the selection.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{163, Cat(sf::GuardBytes(), {1})}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(host.State().alarmSelect, 1);
    EXPECT_EQ(Selected(kFailSafePage, kFailSafeList), 1);
}

TEST_F(FenrowPagesTest, ARefusedOneSixtyThreeShowsTheBoxAndTheInstrumentsSelection) {
    ASSERT_TRUE(Show(2, 4, kFailSafePage));
    host.Model().refusals.refuse(163, tvx::sim::rc::kBusy);
    AnswerBox();
    ASSERT_TRUE(Choose(kFailSafePage, kFailSafeList, 1));
    ASSERT_TRUE(Press(kFailSafePage, kFailSafeWrite));
    EXPECT_EQ(host.Commands(), (std::vector<int>{163}));
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with start position 0 finds the text only at the very beginning, so this tests that
    // the box starts with the failure text and leaves the rest of it open.
    EXPECT_EQ(boxes[0].text.rfind(ostrel::testing::kReadFailure, 0), 0u) << boxes[0].text;
    // The list returns to 0 although no new read was made, as the single 163 above shows. The page
    // falls back on the selection it already held.
    EXPECT_EQ(Selected(kFailSafePage, kFailSafeList), 0);
}

TEST_F(FenrowPagesTest, AProtectedInstrumentLocksTheFailSafeListAndWriteButNotRead) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 4, kFailSafePage));
    EXPECT_FALSE(Enabled(kFailSafePage, kFailSafeList));
    EXPECT_FALSE(Enabled(kFailSafePage, kFailSafeWrite));
    EXPECT_TRUE(Enabled(kFailSafePage, kFailSafeRead));
    ASSERT_TRUE(Press(kFailSafePage, kFailSafeRead));
    EXPECT_EQ(host.Commands(), (std::vector<int>{162, 15}));
}

// ---- 3.1 ----

constexpr int kMonitorPage = 19011;
// In these three arrays index i is the same line of the monitor. The first two lines have a single
// choice each; the last two let the user pick.
constexpr int kRowLists[4] = {19018, 19019, 19032, 19042};
constexpr int kValues[4] = {19028, 19029, 19030, 19031};
constexpr int kUnits[4] = {19108, 19109, 19118, 19119};

class FenrowMonitorTest : public FenrowPagesTest {
protected:
    std::vector<std::vector<std::uint8_t>> Polls() const {
        std::vector<std::vector<std::uint8_t>> polls;
        const std::vector<int> commands = host.Commands();
        const auto requests = host.Requests();
        // The two lists run side by side, one entry for each request, and the loop stops at the
        // end of the shorter. What is kept is the data of the polls, the four bytes that name the
        // wanted values.
        for (std::size_t i = 0; i < commands.size() && i < requests.size(); ++i)
            if (commands[i] == 33) polls.push_back(requests[i]);
        return polls;
    }
    bool WaitForPolls(std::size_t n) {
        return ui::WaitServing([&] { return Polls().size() >= n; }, 30s);
    }
};

TEST_F(FenrowMonitorTest, TheFirstShowPollsPercentAndSensorTemperatureWithFenrowsLists) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(WaitForPolls(2));
    // One byte goes to each line. The last two depend on the lists, whose positions 0 to 3 stand
    // for the codes 1, 3, 4 and 5: percent is 1 here and the sensor temperature is 3.
    EXPECT_EQ(Polls()[0], (std::vector<std::uint8_t>{2, 0, 1, 3}));
    const ui::Window page = Page(kMonitorPage);
    EXPECT_EQ(ui::ComboBox(page.Child(kRowLists[0])).Items(), (std::vector<std::string>{"主变量"}));
    EXPECT_EQ(ui::ComboBox(page.Child(kRowLists[1])).Items(), (std::vector<std::string>{"电流值"}));
    const std::vector<std::string> choices = {"百分比", "传感器温度", "传感器值", "模块温度"};
    EXPECT_EQ(ui::ComboBox(page.Child(kRowLists[2])).Items(), choices);
    EXPECT_EQ(ui::ComboBox(page.Child(kRowLists[3])).Items(), choices);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(Selected(kMonitorPage, kRowLists[row]), row == 3 ? 1 : 0) << row;
}

TEST_F(FenrowMonitorTest, ModuleTemperatureInRowThreeAsksForCodeFiveAndSurvivesANewShow) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(Choose(kMonitorPage, kRowLists[2], 3));
    ASSERT_TRUE(Choose(kMonitorPage, kRowLists[3], 2));
    // The records are cleared after both choices, so the first poll counted cannot be one sent
    // while only one of the lists had been changed.
    host.ClearRecords();
    ASSERT_TRUE(WaitForPolls(1));
    EXPECT_EQ(Polls()[0], (std::vector<std::uint8_t>{2, 0, 5, 4}));
    // Leaving for 2.3 and returning must keep both choices, in the lists and in what the next poll
    // asks for. A page that filled its lists anew would ask for 1 and 3 again.
    library->setBtnDown(2, 3);
    library->setBtnDown(3, 1);
    EXPECT_EQ(Selected(kMonitorPage, kRowLists[2]), 3);
    EXPECT_EQ(Selected(kMonitorPage, kRowLists[3]), 2);
    host.ClearRecords();
    ASSERT_TRUE(WaitForPolls(1));
    EXPECT_EQ(Polls()[0], (std::vector<std::uint8_t>{2, 0, 5, 4}));
}

TEST_F(FenrowMonitorTest, EachUnitLabelNamesItsAnswerSlotsUnit) {
    host.State().pvUnit = kMpa;
    host.State().pv = 0.0123f;
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(WaitForPolls(2));
    ASSERT_TRUE(ui::WaitServing([&] { return !Shown(kMonitorPage, kValues[0]).empty(); }, 10s));
    EXPECT_EQ(Shown(kMonitorPage, kUnits[0]), "MPa");
    EXPECT_EQ(Shown(kMonitorPage, kUnits[1]), "mA");
    EXPECT_EQ(Shown(kMonitorPage, kUnits[2]), "%");
    EXPECT_EQ(Shown(kMonitorPage, kUnits[3]), "degC");
    EXPECT_EQ(Shown(kMonitorPage, kValues[0]), "0.01230") << "by magnitude";
    const std::string current = Shown(kMonitorPage, kValues[1]);
    ASSERT_GE(current.size(), 5u);
    // The decimals are counted from the end because the number of digits before the point is not
    // known: a point at the fifth place from the end leaves four decimals. The ASSERT before it
    // keeps the index within the text.
    EXPECT_EQ(current[current.size() - 5], '.') << current << ": four decimals below 10";
    const std::string percent = Shown(kMonitorPage, kValues[2]);
    ASSERT_GE(percent.size(), 4u);
    EXPECT_EQ(percent[percent.size() - 4], '.') << percent << ": three decimals";
}

TEST_F(FenrowMonitorTest, AnAnswerSlotWithAnUnnamedUnitShowsTheTablesNotFoundText) {
    host.State().pvUnit = 200;   // slot 1 answers in it
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(WaitForPolls(2));
    ASSERT_TRUE(ui::WaitServing([&] { return !Shown(kMonitorPage, kValues[0]).empty(); }, 10s));
    // This text comes from the unit table and is written in lower case, unlike the "Not found" of
    // the menu captions.
    EXPECT_EQ(Shown(kMonitorPage, kUnits[0]), "not found");
}

TEST_F(FenrowMonitorTest, APageSwitchStopsThePollBeforeThatPagesFirstCommand) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(WaitForPolls(2));
    library->setBtnDown(2, 3);
    const std::vector<int> commands = host.Commands();
    // Command 15 is the first one page 2.3 sends, so it marks the change of page. From there to
    // the end no 33 may appear; polls before it are expected.
    const auto first15 = std::find(commands.begin(), commands.end(), 15);
    ASSERT_NE(first15, commands.end());
    EXPECT_EQ(std::find(first15, commands.end(), 33), commands.end());
    EXPECT_FALSE(Page(kMonitorPage).IsVisible());
}

// ---- 4.1 ----

TEST_F(FenrowPagesTest, LeavingALoopTestEndsItBeforeTheNextPagesFirstCommand) {
    ASSERT_TRUE(Show(4, 1, 19016));
    ASSERT_TRUE(Press(19016, 19003));
    ASSERT_TRUE(Press(19016, 19039));
    ASSERT_TRUE(host.State().currentFixed);
    host.ClearRecords();
    // The message box belongs to leaving the loop test and opens inside setBtnDown, so its answer
    // is scripted before the call.
    ui::test::ExpectMessageBox(ui::kIdOk, "回路电流测试未退出，系统将自动退出!!!");
    library->setBtnDown(2, 3);
    EXPECT_TRUE(ui::test::ScriptsDone());
    ASSERT_GE(Sent().size(), 2u);
    // The order matters: the current has to be released before the new page reads anything, or
    // that page would work on an instrument whose output is still held.
    EXPECT_EQ(Sent()[0], (CommandBytes{40, FloatBytes(0.0f)}));
    EXPECT_EQ(Sent()[1].first, 15);
    EXPECT_FALSE(host.State().currentFixed);
}

// ---- 4.2 ----

constexpr int kTrimPage = 19017, kTrimPoint = 19018, kTrimValue = 19007, kSendTrim = 19000, kReadTrim = 19001;
constexpr int kUpperState = 19011, kUpperFirst = 19012, kUpperSecond = 19013;
constexpr int kLowerState = 19008, kLowerFirst = 19009, kLowerSecond = 19010;
constexpr const char* kReadBackFailed = "    读取校准数据失败！  ";

Bytes ReadBack(std::uint8_t kind) { return {kind, 0, 0}; }
// A read-back is three requests of command 220 that differ in their first byte: 0 goes first, then
// 3 brings the upper point and 4 the lower.
const std::vector<CommandBytes> kTrimReadBack = {{220, ReadBack(0)}, {220, ReadBack(3)}, {220, ReadBack(4)}};

TEST_F(FenrowPagesTest, TrimPageReadsCommandOneThenFifteen) {
    ASSERT_TRUE(Show(4, 2, kTrimPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    // No trim point is selected in advance, so the user has to decide between upper and lower
    // before a trim can go out.
    EXPECT_EQ(Selected(kTrimPage, kTrimPoint), -1);
    EXPECT_EQ(Shown(kTrimPage, 19023), "kPa");
}

TEST_F(FenrowPagesTest, AnUpperTrimSendsOneThirtyAndReadsTheTrimDataBack) {
    ASSERT_TRUE(Show(4, 2, kTrimPage));
    ASSERT_TRUE(Choose(kTrimPage, kTrimPoint, 0));
    Type(kTrimPage, kTrimValue, "12.5");
    ASSERT_TRUE(Press(kTrimPage, kSendTrim));
    std::vector<CommandBytes> expected{{130, Unit(kKpa, 12.5f)}};
    expected.insert(expected.end(), kTrimReadBack.begin(), kTrimReadBack.end());
    EXPECT_EQ(Sent(), expected);
    // The first progress covers the trim and its read-back, 1 + 3 = 4 commands; the second counts
    // the three read-back requests alone.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4, 3}));
    EXPECT_EQ(Shown(kTrimPage, kUpperState), "已校准");
    EXPECT_EQ(Shown(kTrimPage, kUpperFirst), "12.500000");
    // The lower point stays untrimmed, which shows that the states come from the data read back
    // and are not both set when a trim succeeds.
    EXPECT_EQ(Shown(kTrimPage, kLowerState), "未校准");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(FenrowPagesTest, ALowerTrimSendsOneThirtyOne) {
    ASSERT_TRUE(Show(4, 2, kTrimPage));
    ASSERT_TRUE(Choose(kTrimPage, kTrimPoint, 1));
    Type(kTrimPage, kTrimValue, "-3");
    ASSERT_TRUE(Press(kTrimPage, kSendTrim));
    ASSERT_FALSE(Sent().empty());
    // Position 1 of the list selects 131, where position 0 sends 130. The negative value is a
    // valid trim and has to pass the number check.
    EXPECT_EQ(Sent()[0], (CommandBytes{131, Unit(kKpa, -3.0f)}));
    EXPECT_EQ(Shown(kTrimPage, kLowerState), "已校准");
    EXPECT_EQ(Shown(kTrimPage, kLowerFirst), "-3.000000");
}

TEST_F(FenrowPagesTest, AnAcceptedNonZeroResponseCodeCountsAsSuccess) {
    ASSERT_TRUE(Show(4, 2, kTrimPage));
    // A response code of the warning kind comes with a command that was carried out. The page must
    // therefore go on to the three read-backs, where a real refusal such as kInvalidSelection ends
    // after 130.
    host.Model().refusals.refuse(130, tvx::sim::rc::kWarning8);
    ASSERT_TRUE(Choose(kTrimPage, kTrimPoint, 0));
    Type(kTrimPage, kTrimValue, "12.5");
    ASSERT_TRUE(Press(kTrimPage, kSendTrim));
    EXPECT_EQ(host.Commands(), (std::vector<int>{130, 220, 220, 220}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(FenrowPagesTest, TrimRefusalsAndTheirTexts) {
    struct Case {
        const char* name;
        std::uint8_t pvUnit;
        const char* typed;
        const char* text;
    };
    // The first case has a forbidden unit and an empty value at once. That it shows the unit's
    // text proves the order of the two checks.
    const Case cases[] = {
        {"special unit before the value", kSpecial, "", "校准单位不能是Specal,建议更改主变量单位为kPa"},
        {"empty", kKpa, "", "数据不合理 !"},
        {"not a number", kKpa, "abc", "数据不合理 !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.State().pvUnit = c.pvUnit;
        host.State().rangeUnit = c.pvUnit;
        ASSERT_TRUE(Show(4, 2, kTrimPage));
        ASSERT_TRUE(Choose(kTrimPage, kTrimPoint, 0));
        Type(kTrimPage, kTrimValue, c.typed);
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        ASSERT_TRUE(Press(kTrimPage, kSendTrim));
        EXPECT_TRUE(ui::test::ScriptsDone());
        EXPECT_TRUE(host.Commands().empty());
        // These refusals come before the progress is announced, unlike a missing trim point, which
        // the next test covers.
        EXPECT_TRUE(host.ProgressSteps().empty());
        ASSERT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

TEST_F(FenrowPagesTest, WithoutAPointTheTrimAnnouncesAndSendsNothing) {
    ASSERT_TRUE(Show(4, 2, kTrimPage));
    Type(kTrimPage, kTrimValue, "5");
    ASSERT_TRUE(Press(kTrimPage, kSendTrim));
    EXPECT_TRUE(host.Commands().empty());
    // The value 5 passes the number check, so the progress for four commands is already announced
    // when the missing point turns out to leave nothing to send.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
}

TEST_F(FenrowPagesTest, ARefusedTrimShowsItsTextUnderTheWarningTitle) {
    ASSERT_TRUE(Show(4, 2, kTrimPage));
    host.Model().refusals.refuse(130, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(Choose(kTrimPage, kTrimPoint, 0));
    Type(kTrimPage, kTrimValue, "12.5");
    ASSERT_TRUE(Press(kTrimPage, kSendTrim));
    // After a refused trim there is nothing new to fetch, so none of the 220 requests may follow.
    EXPECT_EQ(host.Commands(), (std::vector<int>{130}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "校准失败 ! ! !");
}

TEST_F(FenrowPagesTest, TheTrimDataAreShownWithSixDecimalsAsAnswered) {
    host.State().pvUnit = kMpa;   // no conversion: the values as the instrument holds them
    sf::Memory m = Memory();
    // This assignment sets the lower flag and clears the others, while both points get values. The
    // upper column must then say untrimmed and still show its numbers, as state and values are
    // independent of each other.
    m.calState = sf::kLowerTrimmed;
    m.upperTrim = {12.3456f, 1.0f};
    m.lowerTrim = {-0.5f, 0.25f};
    SetMemory(m);
    ASSERT_TRUE(Show(4, 2, kTrimPage));
    ASSERT_TRUE(Press(kTrimPage, kReadTrim));
    EXPECT_EQ(Sent(), kTrimReadBack);
    EXPECT_TRUE(host.ProgressSteps().empty()) << "no progress of its own";
    EXPECT_EQ(Shown(kTrimPage, kUpperState), "未校准");
    EXPECT_EQ(Shown(kTrimPage, kUpperFirst), "12.345600");
    EXPECT_EQ(Shown(kTrimPage, kUpperSecond), "1.000000");
    EXPECT_EQ(Shown(kTrimPage, kLowerState), "已校准");
    EXPECT_EQ(Shown(kTrimPage, kLowerFirst), "-0.500000");
    EXPECT_EQ(Shown(kTrimPage, kLowerSecond), "0.250000");
}

TEST_F(FenrowPagesTest, ARefusedReadBackStopsWithItsWarning) {
    for (int refused : {1, 2, 3}) {
        SCOPED_TRACE(refused);
        ASSERT_TRUE(Show(4, 2, kTrimPage));
        // The last argument tells which 220 in the sequence is refused, so the three rounds break
        // the read-back at its first, second and third request.
        host.Model().refusals.refuse(220, tvx::sim::rc::kBusy, refused);
        ui::test::ExpectMessageBox(ui::kIdOk, kReadBackFailed);
        ASSERT_TRUE(Press(kTrimPage, kReadTrim));
        EXPECT_TRUE(ui::test::ScriptsDone());
        // The parentheses make this a count and a value: a refusal at the second request expects
        // {220, 220}. Braces would build a list of the two numbers instead.
        EXPECT_EQ(host.Commands(), std::vector<int>(static_cast<std::size_t>(refused), 220));
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        EXPECT_EQ(ui::test::MessageBoxes().back().text, kReadBackFailed);
        EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
        EXPECT_EQ(Shown(kTrimPage, kUpperState).empty(), refused < 3) << "the upper column once its point was read";
        ASSERT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

// ---- 4.3 ----

constexpr int kZeroPage = 19018, kZeroButton = 19000;

TEST_F(FenrowPagesTest, ZeroPageReadsAndSendsFortyThreeWithoutAQuestion) {
    ASSERT_TRUE(Show(4, 3, kZeroPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Shown(kZeroPage, 19021), "说明：将当前的PV值调整为零");
    EXPECT_EQ(Shown(kZeroPage, 19025), "零点微调：");
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, "   零点微调成功!  ");
    ASSERT_TRUE(Press(kZeroPage, kZeroButton));
    EXPECT_TRUE(ui::test::ScriptsDone());
    // Command 43 carries no data, since the instrument takes its present value as the new zero.
    // The one scripted box is the report of success, so no question comes before the command.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{43, {}}}));
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "提示");
}

TEST_F(FenrowPagesTest, ARefusedZeroWarns) {
    ASSERT_TRUE(Show(4, 3, kZeroPage));
    // The refusal is set after the page's own read. The failure has its own text and the warning
    // caption, where success uses a plain notice.
    host.Model().refusals.refuse(43, tvx::sim::rc::kBusy);
    ui::test::ExpectMessageBox(ui::kIdOk, "   零点微调失败!  ");
    ASSERT_TRUE(Press(kZeroPage, kZeroButton));
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
}

TEST_F(FenrowPagesTest, AProtectedInstrumentDisablesTheZeroButton) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(4, 3, kZeroPage));
    // With the button disabled a protected instrument is not asked for a zero at all, so the user
    // does not have to learn of the protection from a refusal.
    EXPECT_FALSE(Enabled(kZeroPage, kZeroButton));
}

}  // namespace
}  // namespace fenrow_setup_pages_test
}  // namespace fenrow::testing
