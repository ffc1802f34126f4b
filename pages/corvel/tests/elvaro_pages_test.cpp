// Elvaro.so's own forms of pages 2.2 and 2.3 and its pages of menu 8
// against the simulated "elvaro" instrument: the display variables by what
// is connected, the first float's alarm limits, the probe parameters and
// the second float.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace level::testing {
namespace elvaro_pages_test {
namespace {

using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;

constexpr int kDampingPage = 19008, kProtectPage = 19009, kProbePage = 19049, kFloatPage = 19050;
// Read and Update of the damping, probe and second float pages. The protect page has the same two
// ids the other way round, see kProtectUpdate and kProtectRead; pressing kUpdate there would read
// instead of write.
constexpr int kRead = 19000, kUpdate = 19001;
// The ids from here to kFloatLimits are valid on one page each. 19007, for instance, is the
// damping, the lower limit or the rod length depending on the dialog.
constexpr int kDamping = 19007, kOutput = 19018, kFirstVariable = 19019, kFirstDecimals = 19032;
constexpr int kSecondVariable = 19042, kSecondDecimals = 19043;
constexpr int kProtectList = 19018, kAlarmList = 19019, kLowerLimit = 19007, kUpperLimit = 19008;
constexpr int kProtectUpdate = 19000, kProtectRead = 19001;
constexpr int kRod = 19007, kSpeed = 19008, kOffset = 19009, kMinimum = 19010;
constexpr int kConnection = 19018, kFloatLimits[] = {19008, 19009, 19010, 19011};
// The page's own text for an implausible speed of sound. The values 0 and 10000 themselves are
// accepted, as the speed test shows.
constexpr const char* kSpeedRefusal = "错误: 声速值不合理, 合理范围(0, 10000)!";
constexpr const char* kSendFailed = "错误: 命令发送失败!";

const LevelPlugin kElvaroPages{"Elvaro", "elvaro", "Elvarine"};

// The data of command 145: the fixture's guard bytes, then parameter number, unit code and the
// value's four float bytes. Expected writes are built here so that the tests state only number,
// unit and value.
Bytes ParamWrite(std::uint8_t number, std::uint8_t unit, float value) {
    Bytes b = Guard();
    b.push_back(number);
    b.push_back(unit);
    const Bytes f = FloatBytes(value);
    b.insert(b.end(), f.begin(), f.end());
    return b;
}

class ElvaroPagesTest : public LevelFixture<> {
protected:
    ElvaroPagesTest() : LevelFixture<>(kElvaroPages) {}

    // The four display bytes in the order the instrument keeps them: first variable, second
    // variable, first decimals, second decimals.
    void SetDisplay(std::vector<std::uint8_t> bytes) {
        host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)] = std::move(bytes);
    }
    // Sets the flags of block 0, the first byte fixed at 0x20. In the second byte 0x40 stands for
    // a connected second float and 0x80 for a connected temperature sensor, so 0xC0 is both and
    // 0x00 neither.
    void SetFlags(std::uint8_t second) { tvx::sim::level::SetCalFlags(host.State(), 0x20, second); }
    // Parameters 0 to 4 belong to the probe page, 5 and 6 are the first float's limits and 7 to 10
    // the second float's. The default unit 49 is the one ParamWrite is given in most of the
    // expected writes.
    void SetParam(std::uint8_t number, float value, std::uint8_t unit = 49) {
        tvx::sim::level::SetProbeParam(host.State(), number, {.unit = unit, .value = value});
    }
    static ui::ComboBox List(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)); }
    static std::vector<std::string> Items(int dialog, int control) {
        const ui::ComboBox list = List(dialog, control);
        std::vector<std::string> items;
        for (int i = 0; i < list.GetCount(); ++i) items.push_back(list.GetItemText(i));
        return items;
    }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
    // The boxes of the operating system's kind that name `text`.
    static std::vector<ui::test::BoxRecord> SystemBoxes(const std::string& text) {
        std::vector<ui::test::BoxRecord> out;
        for (const ui::test::BoxRecord& b : ui::test::MessageBoxes())
            if (b.text == text) out.push_back(b);
        return out;
    }
    // Looks for a read of exactly this one parameter: the data must be the single number, so a
    // request with more bytes does not count.
    bool Sends144With(std::uint8_t number) const {
        for (const CommandBytes& c : Sent())
            if (c.first == 144 && c.second == Bytes{number}) return true;
        return false;
    }
};

// ---- 2.2 ----

TEST_F(ElvaroPagesTest, TheDisplayVariablesFollowTheConnectionFlags) {
    const std::vector<std::string> all = {"电流值", "百分比", "液位值", "温度值", "第二浮子电流值", "第二浮子百分比",
                                          "第二浮子液位值"};
    struct Case {
        std::uint8_t flags;
        std::vector<std::string> items;
        std::vector<std::pair<std::uint8_t, int>> codeToPosition;
    };
    // The instrument stores a code and the list shows a position, and the two part as soon as an
    // entry is missing. Codes 0 to 3 are the first four entries and 7 to 9 the second float's
    // three. With 0xC0 code 9 is position 6; with 0x40 the temperature is gone and it moves to 5.
    // A code with no entry, such as 4 or an unconnected variable, selects nothing.
    const Case cases[] = {
        {0xC0, all, {{9, 6}, {3, 3}, {7, 4}, {2, 2}, {4, -1}}},
        {0x40, {"电流值", "百分比", "液位值", "第二浮子电流值", "第二浮子百分比", "第二浮子液位值"}, {{9, 5}, {3, -1}, {7, 3}}},
        {0x80, {"电流值", "百分比", "液位值", "温度值"}, {{3, 3}, {9, -1}}},
        {0x00, {"电流值", "百分比", "液位值"}, {{3, -1}, {7, -1}, {8, -1}, {9, -1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        for (const auto& [code, position] : c.codeToPosition) {
            SCOPED_TRACE(std::to_string(c.flags) + " code " + std::to_string(code));
            SetFlags(c.flags);
            // The same code goes into both variable bytes, so one pair of code and position checks
            // both lists.
            SetDisplay({code, code, 0, 0});
            ASSERT_TRUE(Show(2, 2, kDampingPage, true));
            // Block 0 is read last, and its flags decide which entries the two lists get.
            EXPECT_EQ(host.Commands(), (std::vector<int>{15, 164, 202}));
            EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
            EXPECT_EQ(Sent().back().second, Block202(0));
            EXPECT_EQ(Items(kDampingPage, kFirstVariable), c.items);
            EXPECT_EQ(Items(kDampingPage, kSecondVariable), c.items);
            EXPECT_EQ(List(kDampingPage, kFirstVariable).GetCurSel(), position);
            EXPECT_EQ(List(kDampingPage, kSecondVariable).GetCurSel(), position);
            ASSERT_TRUE(EndAndUnload());
        }
    }
}

TEST_F(ElvaroPagesTest, TheDisplayBytesGoOutAsSelectedOrAsRead) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> display;
        int list, index;
        Bytes sent;
    };
    // Each case changes one list and expects the other three bytes back as they were read, even
    // those the page could not show: a decimals byte of 4 has no entry, and the codes 3 and 9 have
    // none while nothing is connected.
    const Case cases[] = {
        {"a decimals byte of 4 goes back as 4", {0, 1, 4, 2}, kFirstVariable, 2, {2, 1, 4, 2}},
        {"only a decimals list changed", {9, 3, 1, 2}, kSecondDecimals, 3, {9, 3, 1, 3}},
        {"a variable absent from the list goes back as read", {3, 9, 0, 0}, kFirstDecimals, 1, {3, 9, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case whose first code is 3 runs with nothing connected, which removes its variables
        // from the lists. The others have everything connected, so that their codes, 9 among them,
        // have an entry.
        SetFlags(c.display[0] == 3 ? 0x00 : 0xC0);
        SetDisplay(c.display);
        ASSERT_TRUE(Show(2, 2, kDampingPage));
        // A byte past a list's items shows no selection.
        const std::pair<int, std::size_t> lists[] = {{kFirstDecimals, 2}, {kSecondDecimals, 3}};
        for (const auto& [list, byte] : lists)
            if (c.display[byte] > 3) { EXPECT_EQ(List(kDampingPage, list).GetCurSel(), -1) << list; }
        ASSERT_TRUE(Choose(kDampingPage, c.list, c.index));
        ASSERT_TRUE(Press(kDampingPage, kUpdate));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{165, c.sent}}));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(ElvaroPagesTest, AChoiceOfOutputOrFirstVariableMovesTheFocusToRead) {
    // Entry 6 exists only when both the second float and the temperature sensor are connected;
    // with fewer flags the choice below would fail.
    SetFlags(0xC0);
    SetDisplay({0, 1, 0, 0});
    ASSERT_TRUE(Show(2, 2, kDampingPage));
    ASSERT_TRUE(Choose(kDampingPage, kFirstVariable, 6));
    // The focus may arrive only after further messages are served, so the test waits for it
    // instead of asking once.
    EXPECT_TRUE(ui::WaitServing([] { return Page(kDampingPage).Child(kRead).HasFocus(); }, std::chrono::seconds(20)));
}

TEST_F(ElvaroPagesTest, WriteProtectionLocksTheDampingInputsAndUpdate) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 2, kDampingPage));
    for (int id : {kDamping, kOutput, kFirstVariable, kFirstDecimals, kSecondVariable, kSecondDecimals, kUpdate})
        EXPECT_FALSE(Enabled(kDampingPage, id)) << id;
    // Read stays usable on a protected instrument, since it changes nothing there.
    EXPECT_TRUE(Enabled(kDampingPage, kRead));
}

TEST_F(ElvaroPagesTest, AFailedDampingReadFillsFromTheRecordAfterOneBox) {
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection);
    // Loaded without Show, because the refusal and the answer to its box must be in place before
    // the menu opens the page. The records are cleared so that the load's own commands do not
    // count.
    LoadAndStart();
    host.ClearRecords();
    AnswerBox();
    library->setBtnDown(2, 2);
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 164, 202}));
    ASSERT_EQ(boxes.size(), 1u);
    // Only the start of the text is compared: rfind with position 0 finds a match at the beginning
    // or nowhere.
    EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u);
    // Without flags the lists hold what is there in any case: current, percent and level.
    EXPECT_EQ(Items(kDampingPage, kFirstVariable).size(), 3u) << "no block 0 read: no flags";
}

// ---- 2.3 ----

TEST_F(ElvaroPagesTest, TheProtectPageReadsTheFirstFloatsLimitsInThePvUnit) {
    // The limits are asked for after 15 and block 0 and shown with six decimals, 1.5 as 1.500000.
    // Their unit labels follow the range unit, 48 being cm.
    host.State().rangeUnit = 48;
    SetParam(5, 1.5f, 48);
    SetParam(6, 250.25f, 48);
    ASSERT_TRUE(Show(2, 3, kProtectPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}, {202, Block202(0)}, {144, {5}}, {144, {6}}}));
    EXPECT_EQ(Shown(kProtectPage, kLowerLimit), "1.500000");
    EXPECT_EQ(Shown(kProtectPage, kUpperLimit), "250.250000");
    EXPECT_EQ(Shown(kProtectPage, 19027), "cm");
    EXPECT_EQ(Shown(kProtectPage, 19028), "cm");
    // A unit changed on 2.1 names the limits at the next show.
    library->setBtnDown(2, 1);
    // Choosing m on page 2.1 is enough: Update is not pressed there, and both labels on 2.3 change
    // nevertheless.
    ASSERT_TRUE(Choose(19006, 19019, 0));
    library->setBtnDown(2, 3);
    EXPECT_EQ(Shown(kProtectPage, 19027), "m");
    EXPECT_EQ(Shown(kProtectPage, 19028), "m");
}

TEST_F(ElvaroPagesTest, TheProtectPagesReadEndsAtItsFirstFailureWithOneBox) {
    struct Case {
        const char* what;
        int silent;
        bool shownBefore;
        std::vector<CommandBytes> sent;
    };
    // Each case silences one command, and the expected list ends with the first request left
    // unanswered. With 144 silent the lower limit, parameter 5, is asked for and parameter 6 is
    // not.
    const Case cases[] = {
        {"15 silent", 15, false, {{15, {}}}},
        {"block 0 silent", 202, false, {{15, {}}, {202, Block202(0)}}},
        {"the limits silent", 144, false, {{15, {}}, {202, Block202(0)}, {144, {5}}}},
        {"the limits silent after a good show", 144, true, {{15, {}}, {202, Block202(0)}, {144, {5}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.State().rangeUnit = 48;
        SetParam(5, 1.5f, 48);
        SetParam(6, 250.25f, 48);
        if (c.shownBefore) {
            ASSERT_TRUE(Show(2, 3, kProtectPage));
            // Going to another menu first makes the next call a new show of a page that already
            // holds values. The fields must then be empty, not left at the 1.500000 of the good
            // show.
            library->setBtnDown(1, 1);
        } else {
            LoadAndStart();
        }
        host.SetSilent({c.silent});
        host.ClearRecords();
        boxes.clear();
        AnswerBox();
        library->setBtnDown(2, 3);
        // The instrument answers again before the checks and the unload, so the silence covers
        // nothing but the show.
        host.SetSilent({});
        // The step total is fixed before the first command: it is 4 even when the read ends after
        // one.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
        EXPECT_EQ(Sent(), c.sent);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u);
        EXPECT_EQ(Shown(kProtectPage, kLowerLimit), "");
        EXPECT_EQ(Shown(kProtectPage, kUpperLimit), "");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(ElvaroPagesTest, AllFourChangesGoOutInOrder) {
    // An instrument that still takes the alarm and the limits once it is
    // protected, so that all four go out.
    host.Model().commands[163].writes = false;
    host.Model().commands[145].writes = false;
    host.State().rangeUnit = 49;
    host.State().alarmSelect = 0;
    SetParam(5, 1.5f);
    SetParam(6, 9.0f);
    ASSERT_TRUE(Show(2, 3, kProtectPage));
    // All four inputs are changed, so the order alone is in question: protection by 169, alarm by
    // 163, then the lower and the upper limit by 145.
    ASSERT_TRUE(Choose(kProtectPage, kProtectList, 1));
    ASSERT_TRUE(Choose(kProtectPage, kAlarmList, 1));
    Enter(kProtectPage, kLowerLimit, "2.5");
    Enter(kProtectPage, kUpperLimit, "800");
    host.ClearRecords();
    ASSERT_TRUE(Press(kProtectPage, kProtectUpdate));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {169, {1}}, {163, {1}}, {145, ParamWrite(5, 49, 2.5f)}, {145, ParamWrite(6, 49, 800.0f)}}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(ElvaroPagesTest, ALimitIsWrittenOnlyWhenItsTextChanged) {
    struct Case {
        const char* typed;   // null: left as shown
        std::vector<CommandBytes> sent;
    };
    // The text decides, not the number. 1.5 equals the stored value but differs from the 1.500000
    // shown, so it is written; typing 1.500000 again changes nothing and sends nothing.
    const Case cases[] = {
        {nullptr, {}},
        {"1.5", {{145, ParamWrite(5, 49, 1.5f)}}},
        {"1.500000", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "as shown");
        host.State().rangeUnit = 49;
        SetParam(5, 1.5f);
        ASSERT_TRUE(Show(2, 3, kProtectPage));
        EXPECT_EQ(Shown(kProtectPage, kLowerLimit), "1.500000");
        if (c.typed) Enter(kProtectPage, kLowerLimit, c.typed);
        ASSERT_TRUE(Press(kProtectPage, kProtectUpdate));
        EXPECT_EQ(Sent(), c.sent);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(ElvaroPagesTest, ARefusedProtectChangeStillSendsTheAlarmButNoLimit) {
    host.State().alarmSelect = 0;
    ASSERT_TRUE(Show(2, 3, kProtectPage));
    ASSERT_TRUE(Choose(kProtectPage, kProtectList, 1));
    ASSERT_TRUE(Choose(kProtectPage, kAlarmList, 1));
    Enter(kProtectPage, kLowerLimit, "2.5");
    Enter(kProtectPage, kUpperLimit, "800");
    // Set after the show, so only the write of the protection is refused. The alarm goes out all
    // the same, the two limits are held back, and one box covers the whole press.
    host.Model().refusals.refuse(169, tvx::sim::rc::kInvalidSelection);
    host.ClearRecords();
    AnswerBox();
    ASSERT_TRUE(Press(kProtectPage, kProtectUpdate));
    EXPECT_EQ(Count(163), 1u);
    EXPECT_EQ(Count(145), 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u);
}

TEST_F(ElvaroPagesTest, ARefusedLowerLimitEndsTheWritesWithOneBox) {
    ASSERT_TRUE(Show(2, 3, kProtectPage));
    Enter(kProtectPage, kLowerLimit, "2.5");
    Enter(kProtectPage, kUpperLimit, "800");
    host.Model().refusals.refuse(145, tvx::sim::rc::kInvalidSelection);
    host.ClearRecords();
    AnswerBox();
    ASSERT_TRUE(Press(kProtectPage, kProtectUpdate));
    // One 145 means that the refused lower limit ended the press; the upper limit was changed too
    // and is not tried.
    EXPECT_EQ(Count(145), 1u);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ElvaroPagesTest, AProtectedInstrumentLocksTheLimitsAndTheAlarmOnly) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 3, kProtectPage));
    for (int id : {kAlarmList, kLowerLimit, kUpperLimit}) EXPECT_FALSE(Enabled(kProtectPage, id)) << id;
    // The protection list and Update have to stay usable here, or the page that turned the
    // protection on could not turn it off again.
    for (int id : {kProtectList, kProtectUpdate, kProtectRead}) EXPECT_TRUE(Enabled(kProtectPage, id)) << id;
}

// ---- Bad input on every page that writes limits or parameters ----

TEST_F(ElvaroPagesTest, ANonNumericValueIsRefusedBeforeAnythingIsSent) {
    struct Case {
        int button, sub, dialog, control;
    };
    const Case cases[] = {
        {2, 3, kProtectPage, kUpperLimit}, {2, 3, kProtectPage, kLowerLimit}, {8, 1, kProbePage, kRod},
        {8, 1, kProbePage, kMinimum},      {8, 2, kFloatPage, 19011},         {8, 2, kFloatPage, 19008},
    };
    // Each field is tried with a word and with an empty text, since an empty field is no number
    // either.
    for (const Case& c : cases) {
        for (const char* text : {"abc", ""}) {
            SCOPED_TRACE(std::to_string(c.dialog) + " " + std::to_string(c.control) + " '" + text + "'");
            // What the fields need to be reached: with 0xC0 the second float's limits are enabled,
            // and a speed of 340 is within range, so the speed check cannot be the one that
            // refuses.
            SetFlags(0xC0);
            SetParam(4, 340.0f, 0);
            ASSERT_TRUE(Show(c.button, c.sub, c.dialog));
            Enter(c.dialog, c.control, text);
            // Boxes add up over the loop, so each round compares with the count taken just before
            // its press.
            const std::size_t before = SystemBoxes(kUnreasonable).size();
            ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonable);
            // The protect page updates with the id that is Read on the other pages.
            ASSERT_TRUE(Press(c.dialog, c.dialog == kProtectPage ? kProtectUpdate : kUpdate));
            EXPECT_TRUE(host.Commands().empty());
            EXPECT_EQ(SystemBoxes(kUnreasonable).size(), before + 1);
            ASSERT_TRUE(EndAndUnload());
        }
    }
}

// ---- 8.1 ----

TEST_F(ElvaroPagesTest, TheProbePageReadsFourParametersAndNeverTheThird) {
    SetParam(0, 3200.0f);
    SetParam(1, 12.5f);
    SetParam(2, 100.0f);
    // Parameter 3 is given a value so that a read of it could succeed; the command list below
    // shows that it is never asked for.
    SetParam(3, 7.0f);
    SetParam(4, 340.0f, 0);
    ASSERT_TRUE(Show(8, 1, kProbePage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    // Parameters 0, 1, 2 and 4 fill rod, offset, minimum and speed in that order, while the speed
    // field stands second on the page. A mix-up would show because the four values differ.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{144, {0}}, {144, {1}}, {144, {2}}, {144, {4}}}));
    EXPECT_EQ(Shown(kProbePage, kRod), "3200.000000");
    EXPECT_EQ(Shown(kProbePage, kSpeed), "340.000000");
    EXPECT_EQ(Shown(kProbePage, kOffset), "12.500000");
    EXPECT_EQ(Shown(kProbePage, kMinimum), "100.000000");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(ElvaroPagesTest, AFailedProbeReadIsQuiet) {
    // The last argument names which 144 is refused, here the second. The read stops there, so
    // parameters 2 and 4 are not requested, and unlike on the protect page no box appears.
    host.Model().refusals.refuse(144, tvx::sim::rc::kInvalidSelection, 2);
    ASSERT_TRUE(Show(8, 1, kProbePage, true));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{144, {0}}, {144, {1}}}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(ElvaroPagesTest, TheSpeedOfSoundMustBePlausibleBeforeAnyWrite) {
    struct Case {
        float speed;
        bool writes;
    };
    // Both ends of the range pass, and the nearest misses on either side, 10000.5 and -1, are
    // refused.
    for (const Case& c : {Case{10000.0f, true}, Case{0.0f, true}, Case{10000.5f, false}, Case{-1.0f, false}}) {
        SCOPED_TRACE(c.speed);
        SetParam(0, 3200.0f);
        // The speed comes from the instrument and is not typed. Only the rod length is changed, so
        // the test shows that an implausible speed blocks the write of another parameter too.
        SetParam(4, c.speed, 0);
        ASSERT_TRUE(Show(8, 1, kProbePage));
        Enter(kProbePage, kRod, "3300");
        const std::size_t before = SystemBoxes(kSpeedRefusal).size();
        if (!c.writes) ui::test::ExpectMessageBox(ui::kIdOk, kSpeedRefusal);
        ASSERT_TRUE(Press(kProbePage, kUpdate));
        if (c.writes) {
            EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
            // Only the first command is compared; what may follow the write is left open here.
            EXPECT_EQ(Sent().front(), (CommandBytes{145, ParamWrite(0, 49, 3300.0f)}));
        } else {
            EXPECT_TRUE(host.Commands().empty());
            const std::vector<ui::test::BoxRecord> refusals = SystemBoxes(kSpeedRefusal);
            ASSERT_EQ(refusals.size(), before + 1);
            EXPECT_EQ(refusals.back().caption, "错误");
            EXPECT_NE(refusals.back().flags & ui::kMbIconError, 0u);
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(ElvaroPagesTest, TheChangedProbeParametersGoOutInOrderUntilOneFails) {
    struct Case {
        bool refuseFirst;
        std::vector<CommandBytes> written;
    };
    // Rod is parameter 0 and minimum parameter 2. Speed and offset are left as shown and are not
    // written. When the rod is refused the minimum is not sent.
    const Case cases[] = {
        {false, {{145, ParamWrite(0, 49, 3300.0f)}, {145, ParamWrite(2, 49, 50.0f)}}},
        {true, {{145, ParamWrite(0, 49, 3300.0f)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refuseFirst);
        SetParam(4, 340.0f, 0);
        ASSERT_TRUE(Show(8, 1, kProbePage));
        Enter(kProbePage, kRod, "3300");
        Enter(kProbePage, kMinimum, "50");
        if (c.refuseFirst) host.Model().refusals.refuse(145, tvx::sim::rc::kInvalidSelection);
        ASSERT_TRUE(Press(kProbePage, kUpdate));
        // One step for each changed field, counted before writing, so the total is 2 in the
        // refused case as well.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        std::vector<CommandBytes> written;
        // Writes alone are compared, so other commands the press may send do not disturb the
        // check.
        for (const CommandBytes& s : Sent())
            if (s.first == 145) written.push_back(s);
        EXPECT_EQ(written, c.written);
        EXPECT_TRUE(ui::test::MessageBoxes().empty()) << "a failed write ends without a box";
        EXPECT_FALSE(Sends144With(3));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(ElvaroPagesTest, AProtectedInstrumentLocksTheWholeProbePage) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(8, 1, kProbePage));
    // Read is locked here as well, unlike on the damping page, where it stays usable.
    for (int id : {kRod, kSpeed, kOffset, kMinimum, kRead, kUpdate}) EXPECT_FALSE(Enabled(kProbePage, id)) << id;
}

// ---- 8.2 ----

TEST_F(ElvaroPagesTest, TheSecondFloatPageShowsTheConnectionAndTheLimits) {
    struct Case {
        std::uint8_t flags;
        const char* shown;
        bool limitsUsable;
    };
    // The two cases differ in 0x40 only. The limits are read and shown either way; without a
    // connection they just cannot be edited.
    for (const Case& c : {Case{0xC0, "连接", true}, Case{0x80, "未连接", false}}) {
        SCOPED_TRACE(c.shown);
        SetFlags(c.flags);
        host.State().rangeUnit = 48;
        SetParam(7, 10.0f, 48);
        SetParam(10, 95.5f, 48);
        ASSERT_TRUE(Show(8, 2, kFloatPage, true));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
        // Block 0 comes first for the connection, then parameters 7 to 10 for the fields 19008 to
        // 19011: five commands, five steps.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                              {202, Block202(0)}, {144, {7}}, {144, {8}}, {144, {9}}, {144, {10}}}));
        EXPECT_EQ(ui::ComboBox(Page(kFloatPage).Child(kConnection)).ShownText(), c.shown);
        EXPECT_EQ(Shown(kFloatPage, 19008), "10.000000");
        EXPECT_EQ(Shown(kFloatPage, 19011), "95.500000");
        for (int id : {19020, 19021, 19022, 19023}) EXPECT_EQ(Shown(kFloatPage, id), "cm") << id;
        for (int id : kFloatLimits) EXPECT_EQ(Enabled(kFloatPage, id), c.limitsUsable) << id;
        // The connection list must stay usable while the second float is unconnected, since it is
        // the way to connect it.
        for (int id : {kConnection, kRead, kUpdate}) EXPECT_TRUE(Enabled(kFloatPage, id)) << id;
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(ElvaroPagesTest, ChangingTheConnectionWritesBlockZeroThenTwoFiftyFive) {
    SetFlags(0xC0);
    ASSERT_TRUE(Show(8, 2, kFloatPage));
    ASSERT_TRUE(Choose(kFloatPage, kConnection, 1));
    ASSERT_TRUE(Press(kFloatPage, kUpdate));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    // Block 0 is read before it is written so that its other flags survive: 0xC0 without 0x40 is
    // 0x80, and the first byte stays 0x20. The write of block 255 follows at once.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {202, Block202(0)}, {201, Block201(0, 0x20, 0x80)}, {201, Block201(255, 0, 0)}}));
    EXPECT_EQ(ui::ComboBox(Page(kFloatPage).Child(kConnection)).ShownText(), "未连接");
    for (int id : kFloatLimits) EXPECT_FALSE(Enabled(kFloatPage, id)) << "the echo's flags at once";
}

TEST_F(ElvaroPagesTest, ConnectingEnablesTheLimitsAtOnce) {
    SetFlags(0x80);
    ASSERT_TRUE(Show(8, 2, kFloatPage));
    ASSERT_TRUE(Choose(kFloatPage, kConnection, 0));
    ASSERT_TRUE(Press(kFloatPage, kUpdate));
    // The command at index 1 is the write after the read of block 0: 0x80 with 0x40 added is 0xC0,
    // so the temperature flag is kept.
    EXPECT_EQ(Sent().at(1), (CommandBytes{201, Block201(0, 0x20, 0xC0)}));
    for (int id : kFloatLimits) EXPECT_TRUE(Enabled(kFloatPage, id)) << id;
}

TEST_F(ElvaroPagesTest, ALimitFollowsTheConnectionOnlyWhenTheBlocksWereWritten) {
    struct Case {
        int refused;   // 0: none
        std::vector<int> commands;
        std::size_t boxes;
    };
    // The limit is the last link of the chain. A refused read of block 0 ends it after one
    // command, a refused write after two, and neither 255 nor the limit is sent then. In both
    // cases one box reports the failure.
    const Case cases[] = {
        {0, {202, 201, 201, 145}, 0},
        {201, {202, 201}, 1},
        {202, {202}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        SetFlags(0x80);
        host.State().rangeUnit = 48;
        ASSERT_TRUE(Show(8, 2, kFloatPage));
        ASSERT_TRUE(Choose(kFloatPage, kConnection, 0));
        // The limit is filled in while the second float is still unconnected, so connection and
        // limit are changed in one and the same press.
        Enter(kFloatPage, 19011, "88");
        if (c.refused) host.Model().refusals.refuse(c.refused, tvx::sim::rc::kInvalidSelection);
        const std::size_t before = SystemBoxes(kSendFailed).size();
        if (c.boxes) ui::test::ExpectMessageBox(ui::kIdOk, kSendFailed);
        ASSERT_TRUE(Press(kFloatPage, kUpdate));
        // Three steps for the connection and one for the limit. The total is 4 in each case,
        // however early the chain ends.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
        EXPECT_EQ(host.Commands(), c.commands);
        // Field 19011 is parameter 10, and the value goes out in the range unit shown beside it,
        // 48.
        if (c.commands.back() == 145) { EXPECT_EQ(Sent().back().second, ParamWrite(10, 48, 88.0f)); }
        const std::vector<ui::test::BoxRecord> failures = SystemBoxes(kSendFailed);
        ASSERT_EQ(failures.size(), before + c.boxes);
        if (c.boxes) {
            EXPECT_EQ(failures.back().caption, "错误");
            EXPECT_NE(failures.back().flags & ui::kMbIconError, 0u);
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(ElvaroPagesTest, TheSecondFloatPageShowsAndWritesNothingItsFailedReadDidNotBring) {
    // The instrument holds the second float connected and its four limits;
    // one read of the show is refused (quietly, as the page reads).
    struct Case {
        const char* what;
        int command, occurrence;
        int selection;                // of the connection list
        const char* shown[4];         // the four limits
    };
    // When block 0 fails the list selects nothing and no limit is shown. When the second 144
    // fails, the connection and the first limit, which had already arrived, stay visible and the
    // three fields after them are empty.
    const Case cases[] = {
        {"block 0", 202, 1, -1, {"", "", "", ""}},
        {"the upper range", 144, 2, 0, {"10.000000", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFlags(0xC0);
        host.State().rangeUnit = 48;
        const float held[] = {10.0f, 20.0f, 5.0f, 95.5f};
        // Parameters 7 to 10 all hold values, so an empty field can only come from the read that
        // failed and not from an instrument with nothing to show.
        for (std::uint8_t i = 0; i < 4; ++i) SetParam(static_cast<std::uint8_t>(7 + i), held[i], 48);
        // Loading comes before the refusal is set, as commands sent by the load would otherwise
        // count towards the occurrence.
        LoadAndStart();
        ASSERT_TRUE(library.Loaded());
        // Counted from the page's show on.
        host.Model().refusals.refuse(static_cast<std::uint8_t>(c.command), tvx::sim::rc::kInvalidSelection,
                                     c.occurrence);
        library->setBtnDown(8, 2);
        ASSERT_TRUE(Page(kFloatPage));
        host.ClearRecords();
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        EXPECT_EQ(List(kFloatPage, kConnection).GetCurSel(), c.selection);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(kFloatPage, kFloatLimits[i]), c.shown[i]) << kFloatLimits[i];
        // Update with nothing typed sends nothing.
        ASSERT_TRUE(Press(kFloatPage, kUpdate));
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(ElvaroPagesTest, AProtectedInstrumentLocksTheWholeSecondFloatPage) {
    SetFlags(0xC0);
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(8, 2, kFloatPage));
    // With 0xC0 the second float is connected, so the limits are locked by the protection here and
    // not by a missing connection. The connection list, Read and Update are locked with them.
    for (int id : {kConnection, kRead, kUpdate, 19008, 19009, 19010, 19011}) EXPECT_FALSE(Enabled(kFloatPage, id)) << id;
}

}  // namespace
}  // namespace elvaro_pages_test
}  // namespace level::testing
