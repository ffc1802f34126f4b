// The live pages of Jorvale.so and Lorvane.so as the main program sees
// them, against their simulated instruments: the monitor (3.1) by sensor
// class, the loop-current calibration and loop test (4.1) with the modes it
// leaves on a page switch, the self-test (6.1) and Jorvale's key test (6.2).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "pressure/pressure_commands.h"
#include "temperature/temperature_commands.h"
#include "temperature_fixture.h"
#include "tvx/ini/ini.h"
#include "ui/app.h"
#include "ui/test.h"

namespace jorvale::testing {
namespace {

using namespace std::chrono_literals;
namespace st = tvx::sim::temperature;
using tvx::plugin::testing::Bytes;
using tvx::plugin::testing::CommandBytes;

constexpr int kMonitorPage = 19011, kLoopPage = 19016, kSelfTestPage = 19042, kKeyPage = 19043;
// 19042 is also the number of the self-test dialog. The two do not clash, because this one is
// looked up as a child of the monitor page and the other as a dialog.
constexpr int kRowThree = 19032, kRowFour = 19042;
// The values of rows 1 to 4, then their units in the same row order. The unit ids jump from 19109
// to 19118, so they cannot be counted up from the first.
constexpr std::array<int, 8> kPolledFields{19028, 19029, 19030, 19031, 19108, 19109, 19118, 19119};
constexpr std::uint8_t kTypeK = 131;

// The base is a template parameter, so its members are dependent names: inside this class they
// need this-> to be found.
template <class Base = ui::test::UiTest>
class LivePagesFixture : public TemperatureFixture<Base> {
protected:
    using TemperatureFixture<Base>::TemperatureFixture;

    // Counts since the last ClearRecords(), so a test that clears the records also restarts this
    // count.
    std::size_t Count(int command) const {
        const std::vector<int> c = this->host.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), command));
    }
    // n is the total since the records were last cleared, not the number still to come. The
    // windows are served meanwhile, so timers and answers go on, for at most 10 s.
    bool WaitCount(int command, std::size_t n) {
        return ui::WaitServing([&] { return Count(command) >= n; }, 10s);
    }
    // Serves the windows until the monitor's next answer has been shown.
    bool WaitPolls(std::size_t more) {
        // Turns "more" into a total for WaitCount: with 4 polls recorded and 2 wanted, it waits
        // for 6.
        const std::size_t target = Count(33) + more;
        if (!WaitCount(33, target)) return false;
        // The record counts a command, not its display. The condition is never true, so the
        // windows are served for the full 20 ms and the last answer can reach the fields.
        ui::WaitServing([] { return false; }, 20ms);
        return true;
    }
    std::string Field(int dialog, int id) { return this->Shown(dialog, id); }
    // With the default occurrence one command is refused and the next goes through; the
    // refused-poll test relies on this to see the fields filled again.
    void Refuse(int command, int occurrence = 1) {
        this->host.Model().refusals.refuse(static_cast<std::uint8_t>(command), tvx::sim::rc::kInvalidSelection,
                                           occurrence);
    }
    // The expected text comes from the Chinese language file, in the section named after the
    // plug-in under test, so one test serves both plug-ins without spelling out their texts.
    std::string Warn(int n) { return ChineseFileText(this->word, this->word + "WARNSTRING", WarnKey(this->word, n)); }
};

class LivePagesTest : public LivePagesFixture<>, public ::testing::WithParamInterface<TemperaturePlugin> {
protected:
    LivePagesTest() : LivePagesFixture<>(GetParam()) {}
};

// ---- 3.1 ----

TEST_P(LivePagesTest, MonitorReadsRangeSensorAndInputThenPollsTheFourVariables) {
    LoadAndStart();
    // Drops the commands of the start, so that sent[0] below is the page's own first command.
    host.ClearRecords();
    library->setBtnDown(3, 1);
    ASSERT_TRUE(WaitCount(33, 3));
    EXPECT_EQ(host.ProgressSteps().front(), 3);
    const std::vector<CommandBytes> sent = Sent();
    // Three reads made once, plus the three polls waited for above.
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(sent[0], (CommandBytes{15, {}}));
    EXPECT_EQ(sent[1], (CommandBytes{14, {}}));
    EXPECT_EQ(sent[2], (CommandBytes{144, {}}));
    // The last two bytes are the modes chosen in rows 3 and 4, here their defaults 1 and 3. Other
    // choices change them: modes 5 and 0 give {2, 0, 5, 0} in a later test.
    for (std::size_t i = 3; i < sent.size(); ++i) EXPECT_EQ(sent[i], (CommandBytes{33, {2, 0, 1, 3}})) << i;
    EXPECT_TRUE(boxes.empty());
}

TEST_P(LivePagesTest, MonitorWithARefusedRangeReadStillReadsTheInputShowsOneBoxAndPolls) {
    LoadAndStart();
    host.ClearRecords();
    Refuse(15);
    // Queued before the click, because the box opens while the page is being read and must find
    // its answer ready.
    AnswerBox();
    library->setBtnDown(3, 1);
    ASSERT_TRUE(WaitCount(33, 1));
    const std::vector<int> commands = host.Commands();
    ASSERT_GE(commands.size(), 3u);
    // The refused 15 takes 14 with it, but 144 still follows and the polling starts.
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 3), (std::vector<int>{15, 144, 33}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, ChineseFileText(word, "WARING", "IDW_WARING1"));
}

// One sensor and primary unit with what the rows must then show. item3Key names the text expected
// at index 3 of row three's list, which depends on the sensor class.
struct MonitorCase {
    const char* what;
    std::uint8_t sensor;
    std::uint8_t pvUnit;
    const char* item3Key;
    // Rows 1 and 4 (mode 3) after a poll.
    const char* rowOneValue;
    const char* rowFourUnit;
};

TEST_P(LivePagesTest, MonitorRowsShowBySensorClassAndPrimaryUnit) {
    const MonitorCase cases[] = {
        {"thermocouple in degC", kTypeK, st::kUnitDegC, "IDC_LIST1009", "25.00", "degC"},
        {"resistance thermometer in degC", st::kPt100, st::kUnitDegC, "IDC_LIST1008", "25.00", "Ohm"},
        {"thermocouple in mV", kTypeK, st::kUnitMillivolt, "IDC_LIST1009", "25.000", "degC"},
        {"resistance in ohm", st::kPt100, st::kUnitOhm, "IDC_LIST1008", "25.000", "Ohm"},
    };
    for (const MonitorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The simulated instrument is set up before the plug-in is loaded, and each row has a load
        // of its own, so the page is built from this sensor and unit from the start.
        st::SetInputConfig(host.State(), {c.sensor, 3, 0, 0.0f});
        st::ChangePvUnit(host.State(), c.pvUnit);
        // Set after the unit, so that 25.0 is the value in the new unit whatever the change of
        // unit does to the old one.
        host.State().pv = 25.0f;
        LoadAndStart();
        library->setBtnDown(3, 1);
        ASSERT_TRUE(WaitPolls(2));
        const ui::ComboBox rowThree(Page(kMonitorPage).Child(kRowThree));
        ASSERT_EQ(rowThree.GetCount(), 7);
        EXPECT_EQ(rowThree.GetItemText(3), ChineseFileText(word, "IDD_DIALOG3_1", c.item3Key));
        EXPECT_EQ(rowThree.GetCurSel(), 1);
        EXPECT_EQ(ui::ComboBox(Page(kMonitorPage).Child(kRowFour)).GetCurSel(), 3);
        EXPECT_EQ(ui::ComboBox(Page(kMonitorPage).Child(19018)).GetItemText(0),
                  ChineseFileText(word, "IDD_DIALOG3_1", "IDC_LIST1003"));
        // The number of decimals follows the primary unit: 25.00 in degC, 25.000 in mV and in ohm.
        EXPECT_EQ(Field(kMonitorPage, 19028), c.rowOneValue);
        EXPECT_EQ(Field(kMonitorPage, 19109), "mA");
        EXPECT_EQ(Field(kMonitorPage, 19118), "%");
        EXPECT_EQ(Field(kMonitorPage, 19119), c.rowFourUnit);
        // Mode 4 of the class: mV for a thermocouple, ohm for a resistance.
        ASSERT_TRUE(ui::test::Select(Page(kMonitorPage).Child(kRowFour), 4));
        ASSERT_TRUE(WaitPolls(2));
        // A resistance sensor shows "Ohm" in mode 3 as well, so it is the thermocouple rows, going
        // from degC to mV, that prove the new choice took effect.
        EXPECT_EQ(Field(kMonitorPage, 19119), c.sensor == kTypeK ? "mV" : "Ohm");
        // Unloading drops the mode 4 chosen above. The next row expects row four at its default of
        // 3 again, which would fail if the load were kept.
        ASSERT_TRUE(EndAndUnload());
        host.ClearRecords();
    }
}

TEST_P(LivePagesTest, MonitorRowThreeOnThePrimaryVariableShowsTwoDecimalsAndItsUnit) {
    st::ChangePvUnit(host.State(), st::kUnitDegF);
    // The third decimal is there to show rounding: 77.126 becomes "77.13", where cutting off would
    // give "77.12".
    host.State().pv = 77.126f;
    LoadAndStart();
    library->setBtnDown(3, 1);
    ASSERT_TRUE(ui::test::Select(Page(kMonitorPage).Child(kRowThree), 2));
    ASSERT_TRUE(WaitPolls(2));
    EXPECT_EQ(host.Requests().back(), (Bytes{2, 0, 2, 3}));
    EXPECT_EQ(Field(kMonitorPage, 19030), "77.13");
    EXPECT_EQ(Field(kMonitorPage, 19118), "degF");
    EXPECT_EQ(Field(kMonitorPage, 19108), "degF");
    // The point and three decimals must end the text. In "12.345" the point is at 2, and 2 + 4 is
    // the size of 6.
    EXPECT_EQ(Field(kMonitorPage, 19029).find('.') + 4, Field(kMonitorPage, 19029).size());
}

TEST_P(LivePagesTest, MonitorARefusedPollEmptiesTheEightFieldsAndTheNextRefillsThem) {
    LoadAndStart();
    library->setBtnDown(3, 1);
    ASSERT_TRUE(WaitPolls(2));
    // The fields have to be filled first, or finding them empty after the refusal would prove
    // nothing.
    for (int id : kPolledFields) EXPECT_FALSE(Field(kMonitorPage, id).empty()) << id;
    Refuse(33);
    // The count shows only that the refused poll was sent. The wait on the next line is for its
    // effect on the screen.
    ASSERT_TRUE(WaitCount(33, Count(33) + 1));
    ASSERT_TRUE(ui::WaitServing([&] { return Field(kMonitorPage, 19028).empty(); }, 10s));
    for (int id : kPolledFields) EXPECT_TRUE(Field(kMonitorPage, id).empty()) << id;
    ASSERT_TRUE(ui::WaitServing([&] { return !Field(kMonitorPage, 19028).empty(); }, 10s));
    // One more poll with time to be shown, so that the check below does not depend on the first
    // field having been filled before the others.
    ASSERT_TRUE(WaitPolls(1));
    for (int id : kPolledFields) EXPECT_FALSE(Field(kMonitorPage, id).empty()) << id;
}

TEST_P(LivePagesTest, MonitorChoicesSurviveAnotherPageAndAnotherPageFollowsTheEndOfThePoll) {
    LoadAndStart();
    library->setBtnDown(3, 1);
    ASSERT_TRUE(ui::test::Select(Page(kMonitorPage).Child(kRowThree), 5));
    ASSERT_TRUE(ui::test::Select(Page(kMonitorPage).Child(kRowFour), 0));
    ASSERT_TRUE(WaitPolls(2));
    host.ClearRecords();
    library->setBtnDown(1, 1);
    const std::vector<int> commands = host.Commands();
    // Command 0 opens the read of page 1.1 and so marks the border: before it only polls still
    // under way are allowed, after it none.
    const auto first = std::find(commands.begin(), commands.end(), 0);
    ASSERT_NE(first, commands.end());
    EXPECT_TRUE(std::all_of(commands.begin(), first, [](int c) { return c == 33; }));
    EXPECT_EQ(std::count(first, commands.end(), 33), 0);
    const std::size_t polls = Count(33);
    // Serves the windows for 50 ms, so that a poll timer left running would have the chance to
    // fire and raise the count.
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Count(33), polls);

    host.ClearRecords();
    library->setBtnDown(3, 1);
    // Still the same load, so the choices 5 and 0 made before the switch come back and also go
    // into the next request.
    EXPECT_EQ(ui::ComboBox(Page(kMonitorPage).Child(kRowThree)).GetCurSel(), 5);
    EXPECT_EQ(ui::ComboBox(Page(kMonitorPage).Child(kRowFour)).GetCurSel(), 0);
    ASSERT_TRUE(WaitPolls(2));
    EXPECT_EQ(host.Requests().back(), (Bytes{2, 0, 5, 0}));
    EXPECT_EQ(Field(kMonitorPage, 19118), "mV");
    EXPECT_EQ(Field(kMonitorPage, 19119), "mA");
}

// ---- 4.1 ----

constexpr int kAmmeter = 19097, kStd250 = 19102, kOther = 19103, kResistor = 19009, kPoint = 19018;
constexpr int kReading = 19007, kEnterCal = 19000, kSendCal = 19001, kExitCal = 19002;
constexpr int kEnterTest = 19003, kTestCurrent = 19008, kSendTest = 19039, kManual = 19114;

// "control" changes its meaning with the kind: a control id for Click and Type, an index in the
// current point list for Point, and a command number for Refuse. "text" is used by Type alone.
struct LoopStep {
    enum Kind { Click, Type, Point, Refuse } kind;
    int control = 0;
    std::string text{};
};
// "sent" starts after page 4.1 has been opened and ends before the clean-up of the row. An empty
// list means that nothing may reach the instrument.
struct LoopCase {
    const char* what;
    std::vector<LoopStep> steps;
    std::vector<CommandBytes> sent;
    // The plug-in's warning keys of the boxes shown, in order.
    std::vector<int> boxes{};
};

class LoopCurrentTest : public LivePagesTest {
protected:
    // A failed ASSERT here returns from Run() alone. The caller has to wrap the call in
    // ASSERT_NO_FATAL_FAILURE, or the remaining steps would go on.
    void Run(const LoopStep& s) {
        const ui::Window page = Page(kLoopPage);
        switch (s.kind) {
            case LoopStep::Click:
                ASSERT_TRUE(ui::test::Click(page.Child(s.control))) << s.control;
                break;
            case LoopStep::Type: page.Child(s.control).SetText(s.text); break;
            case LoopStep::Point: ASSERT_TRUE(ui::test::Select(page.Child(kPoint), s.control)); break;
            case LoopStep::Refuse: Refuse(s.control); break;
        }
    }
};

TEST_P(LoopCurrentTest, CalibrationAndTestSendOrRefuseAsTheTableSays) {
    using K = LoopStep;
    const std::vector<CommandBytes> enter{{40, FloatBytes(4.0f)}};
    // The limits belong to the range: 200 and 600 ohm and 3.8 and 22.8 mA are accepted, 199.9,
    // 600.1, 3.79 and 22.81 refused; 0.5807 is accepted outside it. With a resistor the reading is
    // a voltage and is sent as a current: 1.000 V / 250 ohm = 4 mA, 10.000 V / 500 ohm = 20 mA.
    // Without one, the 4.1 typed is sent as it is. Point 0 is trimmed with command 45, point 1
    // with 46.
    const LoopCase cases[] = {
        {"R 200 accepted", {{K::Click, kOther}, {K::Type, kResistor, "200"}, {K::Click, kEnterCal}}, enter},
        {"R 600 accepted", {{K::Click, kOther}, {K::Type, kResistor, "600"}, {K::Click, kEnterCal}}, enter},
        {"R 199.9 refused", {{K::Click, kOther}, {K::Type, kResistor, "199.9"}, {K::Click, kEnterCal}}, {}, {17}},
        {"R 600.1 refused", {{K::Click, kOther}, {K::Type, kResistor, "600.1"}, {K::Click, kEnterCal}}, {}, {17}},
        {"R empty refused", {{K::Click, kOther}, {K::Type, kResistor, ""}, {K::Click, kEnterCal}}, {}, {17}},
        {"250 ohm, 1.000 V at 4 mA",
         {{K::Click, kStd250}, {K::Click, kEnterCal}, {K::Type, kReading, "1.000"}, {K::Click, kSendCal}},
         {{40, FloatBytes(4.0f)}, {45, FloatBytes(4.0f)}}},
        {"R 500, 10.000 V at 20 mA",
         {{K::Click, kOther},
          {K::Type, kResistor, "500"},
          {K::Click, kEnterCal},
          {K::Point, 1},
          {K::Type, kReading, "10.000"},
          {K::Click, kSendCal}},
         {{40, FloatBytes(4.0f)}, {40, FloatBytes(20.0f)}, {46, FloatBytes(20.0f)}}},
        {"a refused trim",
         {{K::Click, kEnterCal}, {K::Type, kReading, "4.1"}, {K::Refuse, 45}, {K::Click, kSendCal}},
         {{40, FloatBytes(4.0f)}, {45, FloatBytes(4.1f)}},
         {18}},
        {"test 3.8 and 22.8 and the special current",
         {{K::Click, kEnterTest},
          {K::Click, kManual},
          {K::Type, kTestCurrent, "3.8"},
          {K::Click, kSendTest},
          {K::Type, kTestCurrent, "22.8"},
          {K::Click, kSendTest},
          {K::Type, kTestCurrent, "0.5807"},
          {K::Click, kSendTest}},
         {{40, FloatBytes(3.8f)}, {40, FloatBytes(22.8f)}, {40, FloatBytes(0.5807f)}}},
        {"test 3.79 and 22.81 refused",
         {{K::Click, kEnterTest},
          {K::Click, kManual},
          {K::Type, kTestCurrent, "3.79"},
          {K::Click, kSendTest},
          {K::Type, kTestCurrent, "22.81"},
          {K::Click, kSendTest},
          {K::Type, kTestCurrent, "abc"},
          {K::Click, kSendTest}},
         {},
         {19, 19, 19}},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoadAndStart();
        library->setBtnDown(4, 1);
        host.ClearRecords();
        boxes.clear();
        // One answer for each box the row expects, queued before the steps run that raise them.
        for (std::size_t i = 0; i < c.boxes.size(); ++i) AnswerBox();
        for (const LoopStep& s : c.steps) ASSERT_NO_FATAL_FAILURE(Run(s));
        EXPECT_EQ(Sent(), c.sent);
        // Has to stop the row on a difference, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].text, Warn(c.boxes[i]));
            // The refused resistor (17) is captioned with warning text 1, the refused trim (18)
            // and test current (19) with text 2.
            EXPECT_EQ(boxes[i].caption, Warn(c.boxes[i] == 17 ? 1 : 2));
        }
        // Leave what the row entered, quietly, before the next row.
        host.ClearRecords();
        // An enabled exit button tells which mode the row left active; rows refused at the entry
        // have none. Ending the plug-in with a mode active would raise a box for which no answer
        // is queued.
        if (Page(kLoopPage).Child(kExitCal).IsEnabled()) { ASSERT_TRUE(Press(kLoopPage, kExitCal)); }
        if (Page(kLoopPage).Child(19040).IsEnabled()) { ASSERT_TRUE(Press(kLoopPage, 19040)); }
        ASSERT_TRUE(EndAndUnload());
        // The instrument is shared by the rows, so a refusal that was not used up must not reach
        // the next one.
        host.Model().refusals.clear();
    }
}

TEST_P(LoopCurrentTest, ATestPointDuringACalibrationKeepsTheMeasuringMode) {
    LoadAndStart();
    library->setBtnDown(4, 1);
    ASSERT_TRUE(Press(kLoopPage, kOther));
    Page(kLoopPage).Child(kResistor).SetText("300");
    ASSERT_TRUE(Press(kLoopPage, kEnterCal));
    ASSERT_TRUE(Press(kLoopPage, 19106));   // "8.0mA"
    EXPECT_EQ(ui::Button(Page(kLoopPage).Child(kOther)).GetCheck(), 1);
    EXPECT_EQ(ui::Button(Page(kLoopPage).Child(kAmmeter)).GetCheck(), 0);
    EXPECT_EQ(Field(kLoopPage, 19026), "V");
    // Still the voltage of the 4 mA calibration point: 0.004 A x 300 ohm = 1.200 V. Had the 8.0 mA
    // test button moved the reading, it would be 2.400.
    EXPECT_EQ(Field(kLoopPage, kReading), "1.200");
    AnswerBox();   // the end leaves the calibration
    ASSERT_TRUE(EndAndUnload());
    // Command 40 with 0 mA takes the instrument out of its fixed current, so it has to be the last
    // command sent.
    EXPECT_EQ(Sent().back(), (CommandBytes{40, FloatBytes(0.0f)}));
}

TEST_P(LoopCurrentTest, WriteProtectionLocksCalibrationAndTest) {
    // Set before the load, so the protection is already in force when the page is first filled.
    host.State().writeProtect = 1;
    LoadAndStart();
    library->setBtnDown(4, 1);
    for (int id : {kEnterCal, kEnterTest, kAmmeter, kStd250, kOther})
        EXPECT_FALSE(Page(kLoopPage).Child(id).IsEnabled()) << id;
}

TEST_P(LoopCurrentTest, AnotherPageLeavesAnActiveModeWithThePluginsBoxFirst) {
    for (const bool calibrating : {true, false}) {
        SCOPED_TRACE(calibrating ? "calibrating" : "testing");
        LoadAndStart();
        library->setBtnDown(4, 1);
        if (calibrating) {
            ASSERT_TRUE(Press(kLoopPage, kEnterCal));
        } else {
            ASSERT_TRUE(Press(kLoopPage, kEnterTest));
            // Entering the test sends nothing by itself, as the refused rows of the table above
            // show. This press sets a current, so that there is one to take back on the switch.
            ASSERT_TRUE(Press(kLoopPage, kSendTest));
        }
        host.ClearRecords();
        boxes.clear();
        AnswerBox();
        library->setBtnDown(1, 2);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Warn(20));
        EXPECT_EQ(boxes[0].caption, Warn(1));
        const std::vector<CommandBytes> sent = Sent();
        ASSERT_GE(sent.size(), 2u);
        // The order matters: the fixed current is ended before the new page sends its first
        // command.
        EXPECT_EQ(sent[0], (CommandBytes{40, FloatBytes(0.0f)}));
        EXPECT_EQ(sent[1].first, 0);   // page 1.2's read
        // No answer is queued here. The switch has already left the mode, so the end must not ask
        // again.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LoopCurrentTest, ARefusedExitKeepsTheModeSoTheNextSwitchAndTheEndTryAgain) {
    LoadAndStart();
    library->setBtnDown(4, 1);
    ASSERT_TRUE(Press(kLoopPage, kEnterCal));
    host.ClearRecords();
    // The next 40 is the 0 mA that ends the fixed current, so the exit itself fails and the mode
    // stays active.
    Refuse(40);
    AnswerBox();   // the mode box
    AnswerBox();   // the failed exit
    library->setBtnDown(1, 2);
    EXPECT_EQ(boxes.size(), 2u);
    host.ClearRecords();
    boxes.clear();
    AnswerBox();
    // Called directly instead of through EndAndUnload(), so that the box and the second attempt at
    // the exit can be checked before the library is unloaded.
    library->terminalDll();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Warn(20));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{40, FloatBytes(0.0f)}}));
    EXPECT_TRUE(library.Unload());
}

// ---- 6.1 and 6.2 ----

TEST_P(LivePagesTest, SelfTestShowsEachItemByItsStatusByte) {
    struct Case {
        const char* what;
        std::array<std::uint8_t, 6> status;
        std::array<const char*, 5> shown;   // A/D, internal, external RAM, EEPROM, reset
    };
    const char* ok = "正常";
    const char* bad = "异常";
    // What the rows show of the six bytes: byte 3 marks both RAM items, byte 4 the A/D and byte 5
    // the reset. EEPROM is the exception, with two sources: it is bad when byte 0 is 0, as in the
    // row of six zeros, and also when byte 2 is set, as with the 4 in the last row.
    const Case cases[] = {
        {"all well", {1, 0, 0, 0, 0, 0}, {ok, ok, ok, ok, ok}},
        {"six zeros", {0, 0, 0, 0, 0, 0}, {ok, ok, ok, bad, ok}},
        {"A/D", {1, 0, 0, 0, 1, 0}, {bad, ok, ok, ok, ok}},
        {"RAM byte", {1, 0, 0, 1, 0, 0}, {ok, bad, bad, ok, ok}},
        {"reset", {1, 0, 0, 0, 0, 1}, {ok, ok, ok, ok, bad}},
        {"EEPROM byte 2", {1, 0, 4, 0, 0, 0}, {ok, ok, ok, bad, ok}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.State().additionalStatus = c.status;
        LoadAndStart();
        host.ClearRecords();
        library->setBtnDown(6, 1);
        EXPECT_EQ(host.Commands(), (std::vector<int>{48}));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Field(kSelfTestPage, 19007 + i), c.shown[static_cast<std::size_t>(i)]) << i;
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LivePagesTest, SelfTestARefusedReadShowsOneBoxAndTheLastStates) {
    host.State().additionalStatus = {1, 0, 0, 0, 1, 0};
    LoadAndStart();
    library->setBtnDown(6, 1);
    // Chosen to differ from the first read in two items: taken over, these zeros would show the
    // A/D good and the EEPROM bad. The fields must show the reverse, which is the state before the
    // refusal.
    host.State().additionalStatus = {0, 0, 0, 0, 0, 0};
    Refuse(48);
    AnswerBox();
    ASSERT_TRUE(Press(kSelfTestPage, 19000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Field(kSelfTestPage, 19007), "异常");
    EXPECT_EQ(Field(kSelfTestPage, 19010), "正常");
}

// A fixture without a parameter, bound to Jorvale, because Lorvane has no key test page.
class JorvaleKeyTest : public LivePagesFixture<> {
protected:
    JorvaleKeyTest() : LivePagesFixture<>(kJorvale) {}
};

TEST_F(JorvaleKeyTest, ShowsEachKeyByItsBitAndStopsBeforeAnotherPage) {
    struct Case {
        std::uint8_t keys;
        std::array<const char*, 3> shown;   // ZERO, SPAN, MODE
    };
    const char* up = "未按下";
    const char* down = "按下";
    // A cleared bit means pressed. 0x16 has bits 1, 2 and 4 set and shows three keys up; 0x12
    // lacks bit 2, and SPAN alone is down; 0xE9 has those three bits clear and shows all down,
    // although other bits are set.
    const Case cases[] = {
        {0x16, {up, up, up}}, {0x00, {down, down, down}}, {0x12, {up, down, up}}, {0xE9, {down, down, down}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.keys});
        tvx::sim::pressure::ScriptKeyBytes(host.State(), {{c.keys, 0, 0, 0, 0}});
        LoadAndStart();
        host.ClearRecords();
        library->setBtnDown(6, 2);
        // Opening the page sends nothing; the polling with 244 begins with the start button
        // pressed below.
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(Press(kKeyPage, 19000));
        EXPECT_FALSE(Page(kKeyPage).Child(19000).IsEnabled());
        ASSERT_TRUE(WaitCount(244, 2));
        // Time for the last answer to be shown, as the count rises with the command and not with
        // the display.
        ui::WaitServing([] { return false; }, 20ms);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Field(kKeyPage, 19020 + i), c.shown[static_cast<std::size_t>(i)]) << i;

        host.ClearRecords();
        library->setBtnDown(1, 2);
        const std::vector<int> commands = host.Commands();
        // The same border as for the monitor: polls of 244 may come before the new page's command
        // 0, none after it.
        const auto first = std::find(commands.begin(), commands.end(), 0);
        ASSERT_NE(first, commands.end());
        EXPECT_TRUE(std::all_of(commands.begin(), first, [](int cmd) { return cmd == 244; }));
        EXPECT_EQ(std::count(first, commands.end(), 244), 0);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(JorvaleKeyTest, StopWithoutStartOnlyEnablesStart) {
    LoadAndStart();
    library->setBtnDown(6, 2);
    host.ClearRecords();
    ASSERT_TRUE(Press(kKeyPage, 19001));
    EXPECT_TRUE(Page(kKeyPage).Child(19000).IsEnabled());
    EXPECT_TRUE(host.Commands().empty());
}

class LorvaneKeyTest : public LivePagesFixture<> {
protected:
    LorvaneKeyTest() : LivePagesFixture<>(kLorvane) {}
};

TEST_F(LorvaneKeyTest, HasNoKeyTestEntry) {
    LoadAndStart();
    host.ClearRecords();
    library->setBtnDown(6, 2);
    // The click on the missing entry must have no effect: no dialog opens and nothing is sent.
    EXPECT_FALSE(ui::test::FindDialog(kKeyPage));
    EXPECT_TRUE(host.Commands().empty());
}

INSTANTIATE_TEST_SUITE_P(Plugin, LivePagesTest, ::testing::Values(kJorvale, kLorvane), PluginName);
// A derived fixture does not inherit the instantiation of its base. Without this line the loop
// tests would not run for either plug-in.
INSTANTIATE_TEST_SUITE_P(Plugin, LoopCurrentTest, ::testing::Values(kJorvale, kLorvane), PluginName);

}  // namespace
}  // namespace jorvale::testing
