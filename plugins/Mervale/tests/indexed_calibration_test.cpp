// Mervale.so and Norvel.so against their simulated transmitters: the
// monitor of 3.1 (commands 1 and 2 into three rows), the standard
// loop-current page 4.1 and page 4.2 (operation code, sensor trims and bias
// by device parameter).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "indexed/indexed_commands.h"
#include "indexed_fixture.h"
#include "ui/app.h"

namespace mervale::testing {
namespace indexed_calibration_test {
namespace {

using namespace indexed_tests;
using namespace std::chrono_literals;

constexpr int kMonitor = 19011;
constexpr int kTrim = 19017;
// Page 4.2's edits, buttons and unit fields.
constexpr int kLowerEdit = 19007, kUpperEdit = 19008, kBiasEdit = 19009, kCodeEdit = 19010;
constexpr int kLowerButton = 19000, kUpperButton = 19001, kBiasButton = 19002, kRegisterButton = 19003,
              kCodeButton = 19039;
constexpr int kUnitFields[] = {19026, 19027, 19028};
// Says that the data are unreasonable. The lower trim, the upper trim and the bias share this
// text, while the operation code has its own below.
constexpr const char* kUnreasonable = "数据不合理 ! ! !";
constexpr const char* kCodeRange = "操作码必须在0到65535之间!";

// Gives the text a page shows for a value, for example 1.5 as "1.500". The buffer holds 31
// characters and snprintf cuts what is longer, which suits instrument values but not a float near
// its maximum, whose integer part alone has 39 digits.
std::string F3(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.03f", v);
    return text;
}

// Adds the waits that page 3.1 needs. The monitor sends commands by itself while windows are being
// served, so a test waits for a count or a text instead of checking right after the button.
class IndexedCalibrationTest : public IndexedPagesTest {
protected:
    // Counts within the records since the last ClearRecords, so a test that clears first sees new
    // traffic alone.
    std::size_t Count(int command) const {
        const std::vector<int> c = host.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), command));
    }
    bool WaitCommands(int command, std::size_t n) {
        return ui::WaitServing([&] { return Count(command) >= n; }, 20s);
    }
    // Serves the windows until `control` of the monitor shows a text (or
    // none, with `empty`).
    bool WaitMonitorText(int control, bool empty) {
        // Comparing the emptiness with the flag lets one helper wait both for a value to arrive
        // and for it to be blanked.
        return ui::WaitServing([&] { return Text(kMonitor, control).empty() == empty; }, 20s);
    }
    // Shows 4.2; the records start after its read.
    ui::Window ShowTrimPage() { return ShowPage(4, 2, kTrim); }
};

// ---- 3.1 ----

TEST_P(IndexedCalibrationTest, TheMonitorReadsTheRangeThenPollsOneThenTwoIntoThreeRows) {
    host.State().pvUnit = 12;
    host.State().damping = 0.5f;
    LoadAndStart();
    // The start has already read page 1.1. With its commands dropped, the records open with the
    // monitor's own 15 and 14.
    host.ClearRecords();
    library->setBtnDown(3, 1);
    ASSERT_TRUE(Page(kMonitor));
    // The polls begin with 1 and alternate, so three 2s mean at least three 1s as well: the six
    // polls required further down.
    ASSERT_TRUE(WaitCommands(2, 3));
    ASSERT_TRUE(WaitMonitorText(19028, false));
    library->setBtnDown(1, 1);
    const std::vector<int> commands = host.Commands();
    // Command 0 is the first one of page 1.1 and not one of the polls, so it marks where polling
    // ended. The search skips the opening 15 and 14, which the wait above guarantees are there.
    const auto pageOne = std::find(commands.begin() + 2, commands.end(), 0);
    ASSERT_NE(pageOne, commands.end());
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 2), (std::vector<int>{15, 14}));
    // The polls alternate 1 and 2 until page 1.1's read, which no poll joins.
    const std::vector<int> polls(commands.begin() + 2, pageOne);
    ASSERT_GE(polls.size(), 6u);
    // Even positions hold 1 and odd ones 2. The length may be odd, as the page may be left between
    // a 1 and its 2.
    for (std::size_t i = 0; i < polls.size(); ++i) EXPECT_EQ(polls[i], i % 2 == 0 ? 1 : 2) << i;
    EXPECT_EQ(std::vector<int>(pageOne, commands.end()), (std::vector<int>{0, 1, 12, 14, 15}));
    for (const Bytes& r : host.Requests()) EXPECT_TRUE(r.empty());
    // The first progress entry counts the two commands of the opening read, 15 and 14.
    EXPECT_EQ(host.ProgressSteps().front(), 2);
    EXPECT_EQ(Text(kMonitor, 19024), "KPa");
    EXPECT_EQ(Text(kMonitor, 19027), "0.500 S");
    EXPECT_EQ(Text(kMonitor, 19108), "KPa");
    EXPECT_EQ(Text(kMonitor, 19109), "mA");
    EXPECT_EQ(Text(kMonitor, 19118), "%");
    // Each list holds its one item, chosen.
    for (int list : {19018, 19019, 19032}) {
        EXPECT_EQ(ui::ComboBox(Page(kMonitor).Child(list)).GetCount(), 1) << list;
        EXPECT_EQ(Selection(kMonitor, list), 0) << list;
    }
}

TEST_P(IndexedCalibrationTest, TheRowsShowTheValuesOfOneAndTwoWithThreeDecimals) {
    LoadAndStart();
    library->setBtnDown(3, 1);
    // The percentage belongs to command 2, the second of the pair, so a text here means that 1 was
    // answered before it.
    ASSERT_TRUE(WaitMonitorText(19030, false));
    // Leaving the monitor ends the polling, so its fields keep their texts while they are compared
    // with the simulator's state.
    library->setBtnDown(1, 1);
    const tvx::sim::InstrumentState& s = host.State();
    EXPECT_EQ(Text(kMonitor, 19028), F3(s.pv));
    EXPECT_EQ(Text(kMonitor, 19029), F3(s.loopCurrent));
    EXPECT_EQ(Text(kMonitor, 19030), F3(s.percentOfRange));
}

TEST_P(IndexedCalibrationTest, ARefusedOneSendsNoTwoAndBlanksTheSixFieldsWhilePollingGoesOn) {
    LoadAndStart();
    library->setBtnDown(3, 1);
    // Values must have been shown once. Otherwise the empty fields found later could simply never
    // have been filled.
    ASSERT_TRUE(WaitMonitorText(19028, false));
    Refuse(1, tvx::sim::rc::kInvalidSelection);
    // Cleared after the refusal is in place, so a 2 that followed an earlier, answered 1 is not
    // counted against the refused polls.
    host.ClearRecords();
    // Three refused 1s in a row show that a refusal does not end the polling.
    ASSERT_TRUE(WaitCommands(1, 3));
    ASSERT_TRUE(WaitMonitorText(19028, true));
    library->setBtnDown(4, 1);   // reads nothing
    // The six are the three values (19028 to 19030) and their units (19108, 19109 and 19118). A
    // unit left standing beside an empty value would fail here.
    for (int id : {19028, 19029, 19030, 19108, 19109, 19118}) EXPECT_EQ(Text(kMonitor, id), "") << id;
    // No 2 after a refused 1.
    EXPECT_EQ(Count(2), 0u);
    EXPECT_GE(Count(1), 3u);
}

// ---- 4.1 ----

TEST_P(IndexedCalibrationTest, TheLoopCurrentPageIsTheStandardOneAndReadsNothing) {
    LoadAndStart();
    host.ClearRecords();
    library->setBtnDown(4, 1);
    ASSERT_TRUE(Page(19016));
    EXPECT_TRUE(host.Commands().empty());
}

// ---- 4.2 ----

TEST_P(IndexedCalibrationTest, TheTrimPageReadsFifteenThenTheFourParametersAndFillsThem) {
    tvx::sim::InstrumentState& s = host.State();
    // Bias and lower trim carry unit 12 (KPa) and the upper trim alone carries 7 (bar), so the
    // unit fields reveal which answer set them.
    tvx::sim::indexed::SetValueParameter(s, tvx::sim::indexed::kBias, 12, 1.5f);
    tvx::sim::indexed::SetValueParameter(s, tvx::sim::indexed::kLowerTrim, 12, -2.25f);
    tvx::sim::indexed::SetValueParameter(s, tvx::sim::indexed::kUpperTrim, 7, 300.0f);
    // The code follows the 250 with its high byte first: 0x12 * 256 + 0x34 = 4608 + 52 = 4660, the
    // text expected below.
    tvx::sim::indexed::SetParameter(s, tvx::sim::indexed::kOperationCode, {250, 0x12, 0x34});
    LoadAndStart();
    host.ClearRecords();
    library->setBtnDown(4, 2);
    ASSERT_TRUE(Page(kTrim));
    // The order is bias (5), lower trim (116), upper trim (117), operation code (41). The failure
    // tests below rely on it, since a read that stops also loses all parameters after the one that
    // failed.
    EXPECT_EQ(SentSince(), (Sent{{15, {}}, {144, {5}}, {144, {116}}, {144, {117}}, {144, {41}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
    EXPECT_EQ(Text(kTrim, kBiasEdit), "1.500");
    EXPECT_EQ(Text(kTrim, kLowerEdit), "-2.250");
    EXPECT_EQ(Text(kTrim, kUpperEdit), "300.000");
    EXPECT_EQ(Text(kTrim, kCodeEdit), "4660");
    // The unit of 117, decoded last, in all three fields and in every write.
    for (int id : kUnitFields) EXPECT_EQ(Text(kTrim, id), "bar") << id;
    struct Case {
        int edit, button;
        std::uint8_t index;
    };
    // The three writes run one after another on the same open page. Clearing the records in each
    // round keeps the earlier writes out of the comparison.
    for (const Case& c : {Case{kLowerEdit, kLowerButton, 116}, Case{kUpperEdit, kUpperButton, 117},
                          Case{kBiasEdit, kBiasButton, 5}}) {
        SCOPED_TRACE(int{c.index});
        host.ClearRecords();
        Page(kTrim).Child(c.edit).SetText("12.5");
        ASSERT_TRUE(ui::test::Click(Page(kTrim).Child(c.button)));
        // The request is index, unit, value: for the lower trim 116, then 7 for bar, then the four
        // bytes of 12.5. The edit has no unit of its own, so the one from the read goes out.
        EXPECT_EQ(SentSince(), (Sent{{145, Cat({c.index, 7}, FloatBytes(12.5f))}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        // The typed "12.5" comes back as "12.500" although no 144 followed the write, so the page
        // refills the edit without asking the instrument again.
        EXPECT_EQ(Text(kTrim, c.edit), "12.500");
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_P(IndexedCalibrationTest, AFailedReadStopsAtItsParameterWithOneErrorBox) {
    LoadAndStart();
    host.ClearRecords();
    // Refuses 144 for whatever index it carries, so the first parameter asked, the bias, already
    // fails and the other three are not requested.
    Refuse(144, tvx::sim::rc::kInvalidSelection);
    // The reply to a box is set up before the button, because the box opens and is answered while
    // setBtnDown is still running.
    ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败!");
    library->setBtnDown(4, 2);
    ASSERT_TRUE(Page(kTrim));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 144}));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "错误");
    EXPECT_TRUE(ui::test::MessageBoxes()[0].flags & ui::kMbIconError);
}

TEST_P(IndexedCalibrationTest, AnAnswerWithoutTheParameterOrForAnotherIsAFailedRead) {
    namespace si = tvx::sim::indexed;
    struct Case {
        const char* name;
        bool otherIndex;   // else no data at all
    };
    for (const Case& c : {Case{"no data", false}, Case{"the lower trim's answer", true}}) {
        SCOPED_TRACE(c.name);
        tvx::sim::InstrumentState& s = host.State();
        si::SetValueParameter(s, si::kLowerTrim, 12, -2.25f);
        si::SetValueParameter(s, si::kUpperTrim, 12, 250.0f);
        LoadAndStart();
        // Copied before the entry is replaced, because the new handler passes other questions on
        // to it. Calling through the entry itself would end in endless recursion.
        host.ClearRecords();
        // The upper trim asked, and answered without its index or with the lower trim.
        const tvx::sim::CommandHandler served = host.Model().commands[144].handler;
        host.Model().commands[144].handler = [served, c](tvx::sim::InstrumentState& state, const tvx::sim::Request& r) {
            // The empty check comes first, as a request without data has no index byte to look at.
            if (r.data.empty() || r.data[0] != si::kUpperTrim) return served(state, r);
            if (!c.otherIndex) return tvx::sim::Reply{};
            const std::uint8_t lower[] = {si::kLowerTrim};
            // A well-formed answer to the wrong question: 117 was asked, and 116 comes back with
            // -2.25. A page that checked the length alone would show it as the upper trim. The old
            // handler is asked for 116, so even one left from the previous round passes the
            // request on.
            return served(state, tvx::sim::Request{r.command, lower, r.longFrame});
        };
        ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败!");
        library->setBtnDown(4, 2);
        ASSERT_TRUE(Page(kTrim));
        // Before: no box, and the upper trim shown as 0.000 (or the lower's -2.250).
        EXPECT_EQ(host.Commands(), (std::vector<int>{15, 144, 144, 144}));
        EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
        EXPECT_EQ(Text(kTrim, kUpperEdit), "");
        // The lower trim was read before the failure, and what was read stays visible.
        EXPECT_EQ(Text(kTrim, kLowerEdit), "-2.250");
        const std::vector<int> progress = host.ProgressSteps();
        // The main program hears of the failure too, once, as a special value among the progress
        // steps.
        EXPECT_EQ(std::count(progress.begin(), progress.end(), kHartAnswerRefused), 1);
        ASSERT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

TEST_P(IndexedCalibrationTest, ARefusedWriteNamesItsValueAndTheFillShowsTheOldOne) {
    struct Case {
        int edit, button;
        std::string box;
    };
    for (const Case& c : {Case{kLowerEdit, kLowerButton, "传感器低限校正失败"},
                          Case{kUpperEdit, kUpperButton, "传感器高限校正失败"},
                          Case{kBiasEdit, kBiasButton, "偏压值设置失败"}}) {
        SCOPED_TRACE(c.box);
        // ShowTrimPage loads and starts the plug-in, so each round has to end with EndAndUnload
        // before the next can begin.
        const ui::Window page = ShowTrimPage();
        const std::string before = page.Child(c.edit).GetText();
        // Refused after the page is open. Opening it sends 15 and 144 but no 145, so a refusal
        // remaining from the previous round does no harm there.
        Refuse(145, tvx::sim::rc::kInvalidSelection);
        page.Child(c.edit).SetText("9");
        ui::test::ExpectMessageBox(ui::kIdOk, c.box);
        ASSERT_TRUE(ui::test::Click(page.Child(c.button)));
        // No 144 follows the refused write, so the old text restored below comes from what the
        // page kept of its last read.
        EXPECT_EQ(host.Commands(), (std::vector<int>{145}));
        ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
        EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "错误");
        EXPECT_EQ(page.Child(c.edit).GetText(), before);
        ASSERT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

TEST_P(IndexedCalibrationTest, ATrimOrBiasThatIsNoSingleFloatIsRefusedBeforeAnything) {
    // Each text fails in its own way: nothing typed, no digits, a number beyond the range of a
    // float, a word that C's number parsers accept, and a number with a rest after it. Each is
    // tried at all three buttons.
    for (const char* typed : {"", "abc", "1e400", "nan", "12,5"}) {
        for (int button : {kLowerButton, kUpperButton, kBiasButton}) {
            SCOPED_TRACE(std::string(typed) + " at " + std::to_string(button));
            const ui::Window page = ShowTrimPage();
            const int edit = button == kLowerButton ? kLowerEdit : button == kUpperButton ? kUpperEdit : kBiasEdit;
            page.Child(edit).SetText(typed);
            ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonable);
            ASSERT_TRUE(ui::test::Click(page.Child(button)));
            EXPECT_TRUE(host.Commands().empty());
            EXPECT_EQ(BoxesWith(kUnreasonable), 1u);
            ASSERT_TRUE(EndAndUnload());
            ui::test::ClearScripts();
        }
    }
}

TEST_P(IndexedCalibrationTest, AnOperationCodeGoesAsSixteenBitsAndOnlyInsideThem) {
    struct Case {
        std::string typed;
        Sent sent;
        bool refused;
        std::string shownAfter;
    };
    // A sent code is index 41, then 250, then high and low byte: 1000 = 3 * 256 + 232. Both ends
    // of the range, 0 and 65535, are accepted. 70000 must not go out cut to sixteen bits, which
    // would be 4464. An empty text is neither sent nor complained about.
    const Case cases[] = {
        {"1000", {{145, {41, 250, 3, 232}}}, false, "1000"},
        {"65535", {{145, {41, 250, 255, 255}}}, false, "65535"},
        {"0", {{145, {41, 250, 0, 0}}}, false, "0"},
        {"70000", {}, true, "70000"},
        {"-1", {}, true, "-1"},
        {"1e3x", {}, true, "1e3x"},
        {"", {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.typed + "\"");
        const ui::Window page = ShowTrimPage();
        page.Child(kCodeEdit).SetText(c.typed);
        if (c.refused) ui::test::ExpectMessageBox(ui::kIdOk, kCodeRange);
        ASSERT_TRUE(ui::test::Click(page.Child(kCodeButton)));
        EXPECT_EQ(SentSince(), c.sent);
        EXPECT_EQ(BoxesWith(kCodeRange), c.refused ? 1u : 0u);
        // Counts boxes of any text, so the empty edit is shown to open none at all.
        EXPECT_EQ(ui::test::MessageBoxes().size(), c.refused ? 1u : 0u);
        // A code refused by the page stays as typed, ready to be corrected. A code refused by the
        // instrument is replaced, as the next test shows.
        EXPECT_EQ(page.Child(kCodeEdit).GetText(), c.shownAfter);
        ASSERT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

TEST_P(IndexedCalibrationTest, ARefusedOperationCodeWarnsAndShowsTheCodeAsItWas) {
    // The bytes 0 and 77 make the code 77, which has to reappear once the instrument turns down
    // the 1000.
    tvx::sim::indexed::SetParameter(host.State(), tvx::sim::indexed::kOperationCode, {250, 0, 77});
    const ui::Window page = ShowTrimPage();
    Refuse(145, tvx::sim::rc::kInvalidSelection);
    page.Child(kCodeEdit).SetText("1000");
    ui::test::ExpectMessageBox(ui::kIdOk, "写入操作码失败!");
    ASSERT_TRUE(ui::test::Click(page.Child(kCodeButton)));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    // This box is titled as a warning, whereas the failed trim and bias writes are titled as
    // errors.
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "警告");
    EXPECT_EQ(page.Child(kCodeEdit).GetText(), "77");
}

TEST_P(IndexedCalibrationTest, TheRegistrationReadsTheBiasAfterItWhateverItAnswered) {
    // The answered round must come first: the second one replaces the handler of 145, and nothing
    // here puts the old one back.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "answered");
        const ui::Window page = ShowTrimPage();
        // The bias the instrument reports afterwards.
        if (refused) {
            Refuse(145, tvx::sim::rc::kInvalidSelection);
            // Changed in the simulator after the page was filled, so 3.250 can reach the edit
            // solely through the read that follows the refused registration.
            tvx::sim::indexed::SetValueParameter(host.State(), tvx::sim::indexed::kBias, 12, 3.25f);
            ui::test::ExpectMessageBox(ui::kIdOk, "偏压登录失败!");
        }
        ASSERT_TRUE(ui::test::Click(page.Child(kRegisterButton)));
        // The same two requests in both rounds: a refused 145 does not keep the page from asking
        // for the bias, index 5.
        EXPECT_EQ(SentSince(), (Sent{{145, {6, 250, 1}}, {144, {5}}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        // Registered: the present value became the bias.
        EXPECT_EQ(page.Child(kBiasEdit).GetText(), refused ? "3.250" : F3(host.State().pv));
        EXPECT_EQ(ui::test::MessageBoxes().size(), refused ? 1u : 0u);
        ASSERT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

TEST_P(IndexedCalibrationTest, AFailedRegistrationAndAFailedReadShowTwoSeparateBoxes) {
    const ui::Window page = ShowTrimPage();
    Refuse(145, tvx::sim::rc::kInvalidSelection);
    Refuse(144, tvx::sim::rc::kInvalidSelection);
    // Both replies are prepared in advance, since both boxes open within the single click below.
    // The failed write is reported first and the failed read second.
    ui::test::ExpectMessageBox(ui::kIdOk, "偏压登录失败!");
    ui::test::ExpectMessageBox(ui::kIdOk, "读取偏压登录失败!");
    ASSERT_TRUE(ui::test::Click(page.Child(kRegisterButton)));
    EXPECT_EQ(host.Commands(), (std::vector<int>{145, 144}));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 2u);
    for (const auto& box : ui::test::MessageBoxes()) EXPECT_EQ(box.caption, "错误");
}

TEST_P(IndexedCalibrationTest, WriteProtectionDisablesTheFiveButtonsAndMakesTheEditsReadOnly) {
    for (std::uint8_t protect : {1, 0}) {
        SCOPED_TRACE(int{protect});
        // Set before the page opens, because the page takes the protection state from its own read
        // and not from later changes.
        host.State().writeProtect = protect;
        const ui::Window page = ShowTrimPage();
        for (int id : {kLowerButton, kUpperButton, kBiasButton, kRegisterButton, kCodeButton})
            EXPECT_EQ(page.Child(id).IsEnabled(), protect == 0) << id;
        for (int id : {kLowerEdit, kUpperEdit, kBiasEdit, kCodeEdit})
            EXPECT_EQ(ui::Edit(page.Child(id)).IsReadOnly(), protect == 1) << id;
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(IndexedCalibrationTest, AShortOperationCodeAnswerLeavesTheCodeAsItWas) {
    // 0x04 * 256 + 0xD2 = 1024 + 210 = 1234, the code shown before the answer is cut.
    tvx::sim::indexed::SetParameter(host.State(), tvx::sim::indexed::kOperationCode, {250, 0x04, 0xD2});
    ASSERT_TRUE(ShowTrimPage());
    ASSERT_EQ(Text(kTrim, kCodeEdit), "1234");
    // The instrument now answers parameter 41 one byte short.
    auto& entry = host.Model().commands[144];
    const tvx::sim::CommandHandler answer = entry.handler;
    entry.handler = [answer](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
        if (r.data.empty() || r.data[0] != 41) return answer(s, r);
        tvx::sim::Reply cut;
        // Index and 250 are right and one of the two code bytes is there, so nothing but a check
        // of the length can reject this answer. Taken as a high byte, the 9 would show as 2304.
        cut.data = {41, 250, 0x09};
        return cut;
    };
    ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败!");
    // Going to another page and back makes 4.2 read again, this time with the cut answer.
    library->setBtnDown(1, 1);
    library->setBtnDown(4, 2);
    EXPECT_EQ(BoxesWith("命令发送失败!"), 1u);
    // Neither the cut answer's bytes nor the code of the earlier read.
    EXPECT_EQ(Text(kTrim, kCodeEdit), "");
    // The upper trim is asked before the code, so its answer is already in when the read fails.
    EXPECT_NE(Text(kTrim, kUpperEdit), "");
}

TEST_P(IndexedCalibrationTest, AValueTheLastReadDidNotGetStaysEmpty) {
    struct Case {
        std::string what;
        int refused;                 // the command refused at the second show
        std::uint8_t refusedIndex;   // of 144: the parameter refused
        std::vector<int> empty, shown;
        bool unitKnown;
    };
    // What stays empty follows from the read order. A refused upper trim also costs the code asked
    // after it, and a refused bias costs all four. The unit is still known in the bias case, when
    // 15 is the one command answered, so it then comes from 15. With 15 refused there is none.
    const Case cases[] = {
        {"upper trim", 144, 117, {kUpperEdit, kCodeEdit}, {kBiasEdit, kLowerEdit}, true},
        {"bias", 144, 5, {kBiasEdit, kLowerEdit, kUpperEdit, kCodeEdit}, {}, true},
        {"range", 15, 0, {kBiasEdit, kLowerEdit, kUpperEdit, kCodeEdit}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::Window page = ShowTrimPage();
        ASSERT_NE(Text(kTrim, kUpperEdit), "");
        auto& entry = host.Model().commands[c.refused];
        const tvx::sim::CommandHandler answer = entry.handler;
        entry.handler = [answer, c](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
            // For 144 the refusal hits the chosen index alone. For 15 the condition is false at
            // once and the command is refused outright.
            if (c.refused == 144 && (r.data.empty() || r.data[0] != c.refusedIndex)) return answer(s, r);
            tvx::sim::Reply refused;
            refused.responseCode = tvx::sim::rc::kInvalidSelection;
            return refused;
        };
        ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败!");
        // Page 4.1 reads nothing, so the box and the gaps come from the second read of 4.2. The
        // first had filled the fields, and old values must not show through.
        library->setBtnDown(4, 1);
        library->setBtnDown(4, 2);
        for (int id : c.empty) EXPECT_EQ(page.Child(id).GetText(), "") << id;
        for (int id : c.shown) EXPECT_NE(page.Child(id).GetText(), "") << id;
        for (int id : kUnitFields) EXPECT_EQ(page.Child(id).GetText(), c.unitKnown ? "KPa" : "") << id;
        // Without a unit of this read no value goes out; the registration
        // and the operation code need none.
        for (int id : {kLowerButton, kUpperButton, kBiasButton}) EXPECT_EQ(page.Child(id).IsEnabled(), c.unitKnown) << id;
        for (int id : {kRegisterButton, kCodeButton}) EXPECT_TRUE(page.Child(id).IsEnabled()) << id;
        // Put back because the next round opens the page with a complete read, and the handlers
        // belong to the simulated host, which outlives the unloaded plug-in.
        host.Model().commands[c.refused].handler = answer;
        ASSERT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

// Runs each test above once for each plug-in, and PluginName puts the plug-in's name into the
// test's name.
INSTANTIATE_TEST_SUITE_P(BothPlugins, IndexedCalibrationTest, ::testing::Values(kMervale, kNorvel), PluginName);

}  // namespace
}  // namespace indexed_calibration_test
}  // namespace mervale::testing
