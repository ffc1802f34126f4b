// The torque-tube room's pages of menus 2 to 4 on a plug-in of the room
// loaded with dlopen against its simulated instrument: the range units of
// level and density (2.1), damping with one display variable (2.2), write
// protection that never locks itself (2.3), the monitor with its seven
// variables (3.1) and the loop current (4.1). Every plug-in of the room runs
// them (TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "ui/app.h"

namespace level::testing {
namespace corvel_config_pages_test {
namespace {

using namespace std::chrono_literals;

// Control ids are unique only within one page, so an id means nothing without its dialog: 19000 is
// the read button on the damping page but the update button on the protection page, and 19019 is
// the unit, display or alarm list depending on the page. Each helper below therefore takes the
// dialog together with the control.
constexpr int kRangePage = 19006, kDampingPage = 19008, kProtectPage = 19009, kMonitorPage = 19011;
constexpr int kLoopPage = 19016, kListPage = 19004;
constexpr int kUnitList = 19019, kRangeUpdate = 19001;
constexpr int kDampingRead = 19000, kDampingUpdate = 19001;
constexpr int kDamping = 19007, kOutputList = 19018, kDisplayList = 19019;
constexpr int kProtectUpdate = 19000, kProtectRead = 19001, kProtectList = 19018, kAlarmList = 19019;
constexpr int kRowThree = 19032, kRowFour = 19042;
constexpr int kRowThreeValue = 19030, kRowThreeUnit = 19118, kRowFourUnit = 19119;
// Labels that a poll fills. The silence test expects each of them to become empty when command 33
// gets no answer.
constexpr int kPolledLabels[] = {19028, 19029, 19030, 19031, 19108, 19109, 19118, 19119};

// The tests share one course: set the simulated instrument's state, show a page, act on its
// controls, then compare the commands recorded by the host, the instrument's new state and what
// the page displays. The state must be set before the page is shown, since the page takes its
// values from the reads made on opening.
class CorvelConfigTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    CorvelConfigTest() : LevelFixture<>(GetParam()) {}

    // Gives -1 when no item is selected, which is how the tests recognise a value the list has no
    // entry for.
    static int Selection(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)).GetCurSel(); }
    // Acts as a user's choice, so the page reacts to it: some lists send at once, others wait for
    // the update button. The result says whether the choice could be made and is asserted by the
    // callers.
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
    static std::vector<std::string> Items(int dialog, int control) {
        const ui::ComboBox list(Page(dialog).Child(control));
        std::vector<std::string> items;
        for (int i = 0; i < list.GetCount(); ++i) items.push_back(list.GetItemText(i));
        return items;
    }
    // Replaces the whole display entry of the instrument. The first byte is the display code that
    // the damping page turns into a selection; the tests fill the other bytes to show that they
    // have no influence.
    void SetDisplay(std::vector<std::uint8_t> bytes) {
        host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)] = std::move(bytes);
    }
    // Focus moves on the interface thread: waits a little for it.
    static bool Focused(const ui::Window& w) { return ui::WaitServing([&] { return w.HasFocus(); }, 20s); }
    // Counts the polls in the host's records, so a test that needs polls made after some action
    // has to clear the records first. The interface is served while waiting, because the test and
    // the page's messages share a thread.
    bool WaitPolls(std::size_t n) { return ui::WaitServing([&] { return Count(33) >= n; }, 20s); }
    // The request of the last command 33.
    Bytes LastPoll() {
        // Searched from the end because other commands may stand behind the last poll.
        const std::vector<CommandBytes> sent = Sent();
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->first == 33) return it->second;
        // Without any poll the result is empty, so callers check the size before they index it.
        return {};
    }
};

// ---- 2.1 ----

TEST_P(CorvelConfigTest, TheRangePageOffersTheUnitsOfLevelAndDensity) {
    struct Case {
        std::uint8_t unit;
        int selection;
    };
    // The five known codes map to list positions 0 to 4, for example 91 to position 3, \"g/cm3\".
    // The codes 253 and 57 have no entry and must leave the list without a selection instead of
    // falling back to the first unit.
    const Case cases[] = {{45, 0}, {48, 1}, {49, 2}, {91, 3}, {92, 4}, {253, -1}, {57, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.unit});
        host.State().rangeUnit = c.unit;
        // With the last argument true, the reads made on opening stay in the records and can be
        // checked. Without it, the records hold just what the test itself causes afterwards.
        ASSERT_TRUE(Show(2, 1, kRangePage, true));
        EXPECT_EQ(host.Commands(), (std::vector<int>{14, 15, 128}));
        // One progress run of three steps, one for each of the three reads.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
        EXPECT_EQ(Items(kRangePage, kUnitList), (std::vector<std::string>{"m", "cm", "mm", "g/cm3", "kg/m3"}));
        EXPECT_EQ(Selection(kRangePage, kUnitList), c.selection);
        // Each case needs a freshly loaded plug-in, so that no value read in the previous case
        // remains.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelConfigTest, ChoosingKilogramPerCubicMetreSendsFortyFourThenReadsBack) {
    host.State().rangeUnit = 91;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    ASSERT_TRUE(Choose(kRangePage, kUnitList, 4));
    // The choice alone sends, without the update button. Position 4 is unit 92, which is 0x5C; the
    // two reads that follow fetch the range in the new unit, and with the write they make up the
    // three progress steps.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{44, {0x5C}}, {15, {}}, {14, {}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Selection(kRangePage, kUnitList), 4);
}

TEST_P(CorvelConfigTest, ARefusedUnitChangeShowsTheWarning) {
    host.State().rangeUnit = 49;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    host.Model().refusals.refuse(44, tvx::sim::rc::kInvalidSelection);
    // The answer has to be prepared before the choice, because the box opens while the choice is
    // still being handled.
    ui::test::ExpectMessageBox(ui::kIdOk, "更新失败");
    ASSERT_TRUE(Choose(kRangePage, kUnitList, 4));
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    const ui::test::BoxRecord box = ui::test::MessageBoxes().back();
    EXPECT_EQ(box.text, "更新失败");
    EXPECT_EQ(box.caption, "警告");
    // The list returns to position 2, the unit 49 that the instrument still holds, and does not
    // keep the refused choice.
    EXPECT_EQ(Selection(kRangePage, kUnitList), 2);
}

// A unit outside the table goes back with the range as read, never as 255.
TEST_P(CorvelConfigTest, AUnitOutsideTheTableGoesOutWithTheRangeAsRead) {
    // Code 253 selects nothing, so the list reports -1. Narrowed to a byte, that would be 255,
    // which is why the byte sent is compared with the unit read.
    host.State().rangeUnit = 253;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    // A changed range value gives the update something to send; the unit itself is left alone.
    Enter(kRangePage, 19009, "90");
    ASSERT_TRUE(Press(kRangePage, kRangeUpdate));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].first, 35);
    // One unit byte and two floats of four bytes each. The size is asserted first, so that the
    // index below stays in range.
    ASSERT_EQ(sent[0].second.size(), 9u);
    EXPECT_EQ(sent[0].second[0], 253);
}

// ---- 2.2 ----

TEST_P(CorvelConfigTest, TheDampingPageHasOneOutputAndOneDisplayVariable) {
    struct Case {
        std::uint8_t displayByte;
        int selection;
    };
    // Codes and positions differ: 9 is the fifth item, position 4. The neighbours 4, 8 and 10
    // check that the gaps between the codes select nothing.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 3}, {9, 4}, {4, -1}, {8, -1}, {10, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.displayByte});
        // The sevens must not reach the selection, which depends on the first byte alone.
        SetDisplay({c.displayByte, 7, 7, 7});
        ASSERT_TRUE(Show(2, 2, kDampingPage, true));
        EXPECT_EQ(host.Commands(), (std::vector<int>{15, 164}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(Items(kDampingPage, kDisplayList),
                  (std::vector<std::string>{"电流", "百分比", "主变量", "温度", "-50%~50%显示"}));
        EXPECT_EQ(Items(kDampingPage, kOutputList).size(), 1u);
        EXPECT_EQ(Selection(kDampingPage, kOutputList), 0);
        EXPECT_EQ(Selection(kDampingPage, kDisplayList), c.selection);
        // These controls must be absent from the dialog, not just hidden or disabled.
        for (int id : {19032, 19042, 19043}) EXPECT_FALSE(Page(kDampingPage).Child(id)) << id;
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelConfigTest, ASquareRootOutputShowsNoItemAndTheItemSendsLinear) {
    host.State().transferFunction = 1;
    ASSERT_TRUE(Show(2, 2, kDampingPage));
    // The only item stands for transfer function 0, so an instrument at 1 has nothing to select.
    // Choosing that item is then a real change, and the update sends it as command 47.
    EXPECT_EQ(Selection(kDampingPage, kOutputList), -1);
    ASSERT_TRUE(Choose(kDampingPage, kOutputList, 0));
    EXPECT_TRUE(Focused(Page(kDampingPage).Child(kDampingRead))) << "a choice of output goes to \"读取\"";
    ASSERT_TRUE(Press(kDampingPage, kDampingUpdate));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{47, {0}}}));
    EXPECT_EQ(host.State().transferFunction, 0);
}

// Every changed group in the order 47, 34, 165; 165 carries the display
// code and three zero bytes, whatever the instrument held in bytes 1 to 3;
// a refused group does not stop the next ones, and one box reports them.
TEST_P(CorvelConfigTest, EveryChangedGroupIsTriedInOrderAndOneBoxReportsFailures) {
    // Big-endian float: 0x40200000 has the exponent for 2 and the fraction 1.25, and 2 times 1.25
    // is 2.5.
    const Bytes damping = {0x40, 0x20, 0x00, 0x00};   // 2.5
    struct Case {
        const char* what;
        bool output;        // the output item chosen on an instrument at transfer function 1
        int refused;        // 0: none
        std::vector<CommandBytes> sent;
    };
    const Case cases[] = {
        {"damping and display", false, 0, {{34, damping}, {165, {1, 0, 0, 0}}}},
        {"a refused damping", false, 34, {{34, damping}, {165, {1, 0, 0, 0}}}},
        {"all three, output refused", true, 47, {{47, {0}}, {34, damping}, {165, {1, 0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bytes 1 to 3 start out non-zero, so the zeros expected in command 165 cannot be an echo
        // of what was read.
        SetDisplay({0, 2, 3, 1});
        host.State().transferFunction = c.output ? 1 : 0;
        ASSERT_TRUE(Show(2, 2, kDampingPage));
        Enter(kDampingPage, kDamping, "2.5");
        if (c.output) {
            ASSERT_TRUE(Choose(kDampingPage, kOutputList, 0));
        }
        ASSERT_TRUE(Choose(kDampingPage, kDisplayList, 1));
        EXPECT_TRUE(Focused(Page(kDampingPage).Child(kDampingRead))) << "a choice of display goes to \"读取\"";
        if (c.refused) {
            host.Model().refusals.refuse(c.refused, tvx::sim::rc::kInvalidSelection);
            AnswerBox();
        }
        ASSERT_TRUE(Press(kDampingPage, kDampingUpdate));
        // One step per changed group. A refused group still counts, and no read follows the
        // writes.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{static_cast<int>(c.sent.size())}));
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(boxes.size(), c.refused ? 1u : 0u);
        // The fixture keeps its boxes across the loop, so they are emptied here to keep the next
        // case's count its own.
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelConfigTest, AnEmptyOrNonNumericDampingIsRefusedBeforeAnythingIsSent) {
    for (const char* typed : {"abc", ""}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(Show(2, 2, kDampingPage));
        Enter(kDampingPage, kDamping, typed);
        // A valid change next to the bad damping: it has to be held back too, so the input is
        // checked before the first group goes out.
        ASSERT_TRUE(Choose(kDampingPage, kDisplayList, 2));
        ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonable);
        ASSERT_TRUE(Press(kDampingPage, kDampingUpdate));
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelConfigTest, WriteProtectionDisablesEveryInputButNotUpdate) {
    host.State().writeProtect = 1;
    host.State().damping = 3.0f;
    ASSERT_TRUE(Show(2, 2, kDampingPage));
    for (int id : {kDamping, kOutputList, kDisplayList}) EXPECT_FALSE(Enabled(kDampingPage, id)) << id;
    EXPECT_TRUE(Enabled(kDampingPage, kDampingUpdate));
    ASSERT_TRUE(Press(kDampingPage, kDampingUpdate));
    // The update button can be pressed, but with the inputs disabled no group has changed, and so
    // nothing is sent.
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(Shown(kDampingPage, kDamping), "3.000");
}

// ---- 2.3 ----

TEST_P(CorvelConfigTest, TheProtectPageReadsFifteenAloneAndShowsTheAlarmAsLastReceived) {
    host.State().alarmSelect = 1;
    LoadAndStart();
    // Drops the commands of loading and starting, so that the page's own single read can be
    // compared exactly.
    host.ClearRecords();
    library->setBtnDown(2, 3);
    EXPECT_EQ(host.Commands(), (std::vector<int>{15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Selection(kProtectPage, kAlarmList), -1) << "no 162 received yet: nothing shown as read";
    for (int id : {19007, 19008}) EXPECT_FALSE(Page(kProtectPage).Child(id)) << id;
    library->setBtnDown(1, 4);   // the device list reads 162
    library->setBtnDown(2, 3);
    // The page itself never asked for 162; it shows the value that the device list's read left in
    // the shared record.
    EXPECT_EQ(Selection(kProtectPage, kAlarmList), 1);
    EXPECT_EQ(Items(kProtectPage, kAlarmList),
              (std::vector<std::string>{"输出最小值(3.80 mA)", "输出最大值(22.0 mA)"}));
    EXPECT_EQ(Page(kProtectPage).Child(kProtectUpdate).GetText(), "更新");
    EXPECT_EQ(Page(kProtectPage).Child(kProtectRead).GetText(), "读取");
}

// Protection goes first, so that lifting it lets the alarm write through; a
// refused 169 still sends 163 (which the still protected instrument refuses
// as well), and one box reports both.
TEST_P(CorvelConfigTest, BothListsAreWrittenProtectionFirstEachTried) {
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "169 refused" : "both taken");
        // The instrument's state outlives the unloading, and the first pass changes both values,
        // so each pass sets them again.
        host.State().writeProtect = 1;
        host.State().alarmSelect = 0;
        // The device list comes first because its read of 162 gives the alarm list a known
        // starting value of 0.
        ASSERT_TRUE(Show(1, 4, kListPage));
        library->setBtnDown(2, 3);
        host.ClearRecords();
        ASSERT_TRUE(Choose(kProtectPage, kProtectList, 0));
        ASSERT_TRUE(Choose(kProtectPage, kAlarmList, 1));
        if (refuse) {
            host.Model().refusals.refuse(169, tvx::sim::rc::kInvalidSelection);
            AnswerBox();
        }
        ASSERT_TRUE(Press(kProtectPage, kProtectUpdate));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{169, {0}}, {163, {1}}}));
        EXPECT_EQ(boxes.size(), refuse ? 1u : 0u);
        // In the refused pass protection stays on, so the instrument also turns down 163 and its
        // alarm remains 0.
        EXPECT_EQ(host.State().alarmSelect, refuse ? 0 : 1);
        EXPECT_EQ(Selection(kProtectPage, kAlarmList), refuse ? 0 : 1) << "the page shows what the answers stored";
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelConfigTest, UnderProtectionEverythingStaysUsableAndProtectionIsLifted) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 3, kProtectPage));
    EXPECT_EQ(Selection(kProtectPage, kProtectList), 1);
    for (int id : {kProtectList, kAlarmList, kProtectUpdate, kProtectRead})
        EXPECT_TRUE(Enabled(kProtectPage, id)) << id;
    ASSERT_TRUE(Choose(kProtectPage, kProtectList, 0));
    ASSERT_TRUE(Press(kProtectPage, kProtectUpdate));
    // The alarm list was not touched, so no 163 goes out with the protection change.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{169, {0}}}));
    EXPECT_EQ(host.State().writeProtect, 0);
    EXPECT_EQ(Selection(kProtectPage, kProtectList), 0);
}

// ---- 3.1 ----

TEST_P(CorvelConfigTest, TheFirstPollAsksForPercentAndTemperatureAndTheRowsHoldSevenVariables) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage, true));
    ASSERT_TRUE(WaitPolls(2));
    const std::vector<int> commands = host.Commands();
    ASSERT_GE(commands.size(), 3u);
    // Polls keep arriving behind the two opening reads, so just the beginning of the record can be
    // compared.
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 2), (std::vector<int>{15, 14}));
    EXPECT_EQ(host.ProgressSteps().front(), 2);
    // The third command is the first poll. Byte 2 is the code for row three, 1 for percent, and
    // byte 3 the code for row four, 3 for temperature, matching the selections 0 and 1 checked
    // below.
    EXPECT_EQ(Sent()[2], (CommandBytes{33, {2, 0, 1, 3}}));
    const std::vector<std::string> variables = {"百分比", "温度值", "传感器值1", "工作G值",
                                                "扭力管温度", "传感器值2", "传感器值3"};
    EXPECT_EQ(Items(kMonitorPage, kRowThree), variables);
    EXPECT_EQ(Items(kMonitorPage, kRowFour), variables);
    EXPECT_EQ(Items(kMonitorPage, 19018), (std::vector<std::string>{"主变量值"}));
    EXPECT_EQ(Items(kMonitorPage, 19019), (std::vector<std::string>{"电流值"}));
    EXPECT_EQ(Selection(kMonitorPage, kRowThree), 0);
    EXPECT_EQ(Selection(kMonitorPage, kRowFour), 1);
    EXPECT_TRUE(Focused(Page(kMonitorPage).Child(19031)));
}

TEST_P(CorvelConfigTest, EachVariableAsksItsCodeAndShowsItsUnit) {
    struct Case {
        int list, index;
        std::uint8_t code;
        const char* unit;
    };
    // The code does not follow from the position: position 3 asks for 8, position 4 for 7, yet
    // position 5 asks for 5. The cases alternate between the rows to cover both request bytes.
    const Case cases[] = {
        {kRowThree, 3, 8, "Special"},   // 工作G值
        {kRowFour, 4, 7, "degC"},       // 扭力管温度
        {kRowFour, 5, 5, "Special"},    // 传感器值2
        {kRowThree, 2, 4, "Special"},   // 传感器值1
        {kRowThree, 6, 6, "Special"},   // 传感器值3
        {kRowFour, 0, 1, "%"},          // 百分比
        {kRowThree, 1, 3, "degC"},      // 温度值
    };
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    const ui::Window page = Page(kMonitorPage);
    ASSERT_TRUE(WaitPolls(1));
    // A first value must be on display, otherwise the check that a choice leaves it standing would
    // have nothing to observe.
    ASSERT_TRUE(ui::WaitServing([&] { return !page.Child(kRowThreeValue).GetText().empty(); }, 20s));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit + std::string(" ") + std::to_string(c.code));
        const bool rowThree = c.list == kRowThree;
        ASSERT_TRUE(Choose(kMonitorPage, c.list, c.index));
        EXPECT_FALSE(page.Child(kRowThreeValue).GetText().empty()) << "the value stays until the next poll";
        EXPECT_TRUE(Focused(page.Child(rowThree ? 19028 : 19031)));
        host.ClearRecords();
        // Two polls are awaited because the first one recorded may have been prepared before the
        // choice.
        ASSERT_TRUE(WaitPolls(2));
        const int unit = rowThree ? kRowThreeUnit : kRowFourUnit;
        // A recorded request does not mean that its answer is displayed yet, so the label is
        // waited for separately.
        ASSERT_TRUE(ui::WaitServing([&] { return page.Child(unit).GetText() == c.unit; }, 20s))
            << page.Child(unit).GetText();
        const Bytes poll = LastPoll();
        ASSERT_EQ(poll.size(), 4u);
        EXPECT_EQ(poll[rowThree ? 2 : 3], c.code);
    }
}

TEST_P(CorvelConfigTest, ASilentInstrumentEmptiesTheLabelsThePollGoesOnAndStopsWithThePage) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(Choose(kMonitorPage, kRowThree, 3));
    ASSERT_TRUE(Choose(kMonitorPage, kRowFour, 4));
    host.SetSilent({33});
    host.ClearRecords();
    // Requests are counted, not answers: three of them show that a missing answer does not end the
    // polling.
    ASSERT_TRUE(WaitPolls(3));
    const ui::Window page = Page(kMonitorPage);
    for (int id : kPolledLabels)
        EXPECT_TRUE(ui::WaitServing([&] { return page.Child(id).GetText().empty(); }, 20s)) << id;
    library->setBtnDown(1, 2);
    const std::vector<int> commands = host.Commands();
    // Command 0 opens the next page's read. Polls before it are legitimate, so the search for a
    // stray 33 starts there.
    const auto read = std::find(commands.begin(), commands.end(), 0);
    ASSERT_NE(read, commands.end());
    EXPECT_TRUE(std::all_of(read, commands.end(), [](int c) { return c != 33; })) << "no poll after the switch";
    // A second show keeps the choices and the codes.
    host.SetSilent({});
    host.ClearRecords();
    library->setBtnDown(3, 1);
    EXPECT_EQ(Selection(kMonitorPage, kRowThree), 3);
    EXPECT_EQ(Selection(kMonitorPage, kRowFour), 4);
    ASSERT_TRUE(WaitPolls(1));
    // Positions 3 and 4 ask for codes 8 and 7, already in the first poll after the page returns.
    EXPECT_EQ(LastPoll(), (Bytes{2, 0, 8, 7}));
}

// ---- 4.1 ----

TEST_P(CorvelConfigTest, APageSwitchDuringALoopTestLeavesItBeforeTheNextPagesRead) {
    constexpr int kEnterTest = 19003, kSendTest = 19039, kEightMilliamps = 19106;
    ASSERT_TRUE(Show(4, 1, kLoopPage));
    ASSERT_TRUE(Press(kLoopPage, kEnterTest));
    ASSERT_TRUE(Press(kLoopPage, kEightMilliamps));
    ASSERT_TRUE(Press(kLoopPage, kSendTest));
    // Without a fixed current there would be no test to leave, and the checks below would prove
    // nothing.
    ASSERT_TRUE(host.State().currentFixed);
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, kTestLeft);
    library->setBtnDown(1, 1);
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_GE(sent.size(), 2u);
    // Command 40 with 0.0 ends the fixed current mode. It has to come before command 0, so that
    // the next page does not read an instrument still held at the test current.
    EXPECT_EQ(sent[0], (CommandBytes{40, FloatBytes(0.0f)}));
    EXPECT_EQ(sent[1].first, 0);
    EXPECT_FALSE(host.State().currentFixed);
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, kTestLeft);
}

// The plug-in and its model come from the build, so the same tests are compiled once for each. The
// model's word becomes the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Plugin, CorvelConfigTest,
                         ::testing::Values(LevelPlugin{TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace corvel_config_pages_test
}  // namespace level::testing
