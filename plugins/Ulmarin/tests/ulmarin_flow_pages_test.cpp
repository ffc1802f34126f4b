// Ulmarin.so loaded with dlopen against its simulated instrument: the
// target-flow room's damping and local display page (2.2), its monitor
// (3.1) and its PV zero (4.2).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "pressure/pressure_commands.h"
#include "ui/app.h"

namespace ulmarin::testing {
namespace {

using namespace std::chrono_literals;
using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::FloatBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;

// Drives three pages of the flow room and checks the commands they send against what their
// controls show. The damping page reads with 15 and 164, and its write sends just the changed
// groups, in the order 47, 34, 165. The monitor reads once and then polls with 33, whose last two
// request codes come from its two row lists. The PV zero page sends 43 after a yes. Tests set the
// simulated instrument's state or refusals first, open a page with Show, then edit, press and
// compare the records, which are cleared between steps where earlier traffic would blur the
// result.
constexpr int kFlowDampingPage = 19008, kFlowMonitorPage = 19011, kPvZeroPage = 19018;
// The two buttons share a number because control ids count within a page; pass the page along with
// them.
constexpr int kDampingWrite = 19001, kZeroButton = 19001;
// The first id is the characteristic list, which is written with command 47. The other four make
// up the display bytes of command 165.
constexpr std::array<int, 5> kFlowDisplayLists{19018, 19019, 19032, 19042, 19043};
// A list index, not the code on the wire: both the display bytes and command 33 carry totalized
// flow as 5.
constexpr int kTotalizedFlow = 3;   // its position in the display and row lists

class UlmarinFlowPagesTest : public LevelFixture<> {
protected:
    UlmarinFlowPagesTest() : LevelFixture<>(LevelPlugin{"Ulmarin", "ulmarin"}) {}

    // Gives -1 when nothing is selected, which the tests use for values the list can't show.
    static int Selection(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)).GetCurSel(); }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    void SetDisplay(std::vector<std::uint8_t> bytes) {
        host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)] = std::move(bytes);
    }
    // Each command-33 answer changed by `patch` (its data bytes).
    void PatchPolls(std::function<void(Bytes&)> patch) {
        auto& entry = host.Model().commands[33];
        // The old handler is copied before the entry is overwritten; calling it through the entry
        // would make the new handler call itself.
        const tvx::sim::CommandHandler answer = entry.handler;
        entry.handler = [answer, patch](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
            tvx::sim::Reply reply = answer(s, r);
            // Refused answers pass through unpatched.
            if (reply.responseCode == 0) patch(reply.data);
            return reply;
        };
    }
    // Serves the window's events while waiting, since the focus may arrive after the call that
    // caused it.
    static bool Focused(const ui::Window& w) { return ui::WaitServing([&] { return w.HasFocus(); }, 20s); }
    // Counts from the last clearing of the records, so clear them first to wait for new polls.
    bool WaitPolls(std::size_t n) { return ui::WaitServing([&] { return Count(33) >= n; }, 20s); }
    static std::vector<std::string> Items(int dialog, int control) {
        const ui::ComboBox list(Page(dialog).Child(control));
        std::vector<std::string> items;
        for (int i = 0; i < list.GetCount(); ++i) items.push_back(list.GetItemText(i));
        return items;
    }
};

// ---- 2.2 ----

TEST_F(UlmarinFlowPagesTest, TheDampingPageReadsFifteenThenTheDisplayIntoTheTemplatesLists) {
    // Read in byte order: code 5 selects index 3 in 19019, 2 selects index 2 in 19042, and the
    // decimals 3 and 0 select the same indexes in 19032 and 19043.
    SetDisplay({5, 2, 3, 0});
    ASSERT_TRUE(Show(2, 2, kFlowDampingPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 164}));
    EXPECT_EQ(Items(kFlowDampingPage, 19018), (std::vector<std::string>{"线性", "开方"}));
    const std::vector<std::string> variables = {"电流值", "百分比", "主变量值", "累积流量"};
    EXPECT_EQ(Items(kFlowDampingPage, 19019), variables);
    EXPECT_EQ(Items(kFlowDampingPage, 19042), variables);
    EXPECT_EQ(Items(kFlowDampingPage, 19043), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(Selection(kFlowDampingPage, 19019), kTotalizedFlow) << "display byte 5";
    EXPECT_EQ(Selection(kFlowDampingPage, 19042), 2);
    EXPECT_EQ(Selection(kFlowDampingPage, 19032), 3);
    EXPECT_EQ(Selection(kFlowDampingPage, 19043), 0);
    EXPECT_EQ(Selection(kFlowDampingPage, 19018), 0);
    EXPECT_EQ(Shown(kFlowDampingPage, 19007), "1.000");
}

TEST_F(UlmarinFlowPagesTest, AFailedDisplayReadShowsTheCachedBoxOnce) {
    host.SetSilent({164});
    AnswerBox();
    ASSERT_TRUE(Show(2, 2, kFlowDampingPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 164}));
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 tests for a prefix, so the box may add more text after the failure
    // message.
    EXPECT_EQ(boxes[0].text.rfind(level::testing::kReadFailure, 0), 0u) << boxes[0].text;
    EXPECT_TRUE(Page(kFlowDampingPage).IsVisible()) << "shown all the same";
}

TEST_F(UlmarinFlowPagesTest, WhatCannotBeShownSelectsNothingAndGoesBackAsRead) {
    struct Case {
        const char* what;
        Bytes display;
        int control, choice;
        Bytes sent;
    };
    // The variable lists know the codes 0, 1, 2 and 5, and the decimals lists 0 to 3. In the first
    // row code 3 has no entry, yet it must go back as 3 when only the second decimals change. In
    // the other two rows index 3 is sent as 5.
    const Case cases[] = {
        {"variable 3, second decimals changed", {3, 0, 1, 1}, 19043, 2, {3, 0, 1, 2}},
        {"decimals 4, second variable changed", {0, 0, 4, 1}, 19042, kTotalizedFlow, {0, 5, 4, 1}},
        {"totalized flow chosen for line 2", {0, 1, 1, 1}, 19042, kTotalizedFlow, {0, 5, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDisplay(c.display);
        ASSERT_TRUE(Show(2, 2, kFlowDampingPage));
        // Only the first two bytes are variables; a 3 in the last two is a valid number of
        // decimals.
        for (std::size_t i = 0; i < 4; ++i)
            if (c.display[i] == 3 && i < 2) { EXPECT_EQ(Selection(kFlowDampingPage, i == 0 ? 19019 : 19042), -1); }
        if (c.display[2] == 4) { EXPECT_EQ(Selection(kFlowDampingPage, 19032), -1); }
        ASSERT_TRUE(Choose(kFlowDampingPage, c.control, c.choice));
        ASSERT_TRUE(Press(kFlowDampingPage, kDampingWrite));
        // One step, because a display change alone needs just the 165.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{165, c.sent}}));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(UlmarinFlowPagesTest, OnlyTheChangedGroupsGoOutInTheirOrder) {
    struct Case {
        const char* what;
        std::function<void()> edit;
        int steps;
        std::vector<CommandBytes> sent;
    };
    const Case cases[] = {
        {"the damping alone", [] { Page(kFlowDampingPage).Child(19007).SetText("2.5"); }, 1,
         {{34, {0x40, 0x20, 0x00, 0x00}}}},
        {"characteristic and a display list",
         [] {
             ui::test::Select(Page(kFlowDampingPage).Child(19018), 1);
             ui::test::Select(Page(kFlowDampingPage).Child(19019), 1);
         },
         2, {{47, {1}}, {165, {1, 0, 1, 1}}}},
        {"everything",
         [] {
             ui::test::Select(Page(kFlowDampingPage).Child(19032), 3);
             Page(kFlowDampingPage).Child(19007).SetText("4");
             ui::test::Select(Page(kFlowDampingPage).Child(19018), 1);
         },
         3, {{47, {1}}, {34, FloatBytes(4.0f)}, {165, {0, 0, 3, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back for each row, because the writes of the row before have changed the instrument.
        SetDisplay({0, 0, 1, 1});
        host.State().transferFunction = 0;
        ASSERT_TRUE(Show(2, 2, kFlowDampingPage));
        // The edits are functions since the controls exist only once the page is shown.
        c.edit();
        ASSERT_TRUE(Press(kFlowDampingPage, kDampingWrite));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{c.steps}));
        EXPECT_EQ(Sent(), c.sent);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(UlmarinFlowPagesTest, ACharacteristicOutsideTheListIsSentOnlyWhenChosen) {
    // The list has the entries 0 and 1, so 2 leaves it without a selection. That must not count as
    // a change when the damping is written.
    host.State().transferFunction = 2;
    ASSERT_TRUE(Show(2, 2, kFlowDampingPage));
    EXPECT_EQ(Selection(kFlowDampingPage, 19018), -1);
    Page(kFlowDampingPage).Child(19007).SetText("3");
    ASSERT_TRUE(Press(kFlowDampingPage, kDampingWrite));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{34, FloatBytes(3.0f)}}));
    host.ClearRecords();
    ASSERT_TRUE(Choose(kFlowDampingPage, 19018, 1));
    EXPECT_TRUE(Focused(Page(kFlowDampingPage).Child(kDampingWrite))) << "a characteristic choice goes to 写入";
    ASSERT_TRUE(Press(kFlowDampingPage, kDampingWrite));
    // The damping of 3 is not sent again: after a successful write the new value is the one later
    // edits are compared with.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{47, {1}}}));
}

TEST_F(UlmarinFlowPagesTest, ANonNumericDampingIsRefusedAndAFailedGroupLeavesTheOthers) {
    ASSERT_TRUE(Show(2, 2, kFlowDampingPage));
    Page(kFlowDampingPage).Child(19007).SetText("abc");
    ui::test::ExpectMessageBox(ui::kIdOk, level::testing::kUnreasonable);
    // The text is checked before anything is sent, so the bad value costs no command.
    ASSERT_TRUE(Press(kFlowDampingPage, kDampingWrite));
    EXPECT_TRUE(host.Commands().empty());
    ASSERT_TRUE(EndAndUnload());

    SetDisplay({0, 0, 1, 1});
    ASSERT_TRUE(Show(2, 2, kFlowDampingPage));
    Page(kFlowDampingPage).Child(19007).SetText("2.5");
    ASSERT_TRUE(Choose(kFlowDampingPage, 19018, 1));
    ASSERT_TRUE(Choose(kFlowDampingPage, 19043, 3));
    // Refuses the middle one of the three groups, to show that the 165 after it still goes out.
    host.Model().refusals.refuse(34, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(Press(kFlowDampingPage, kDampingWrite));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].first, 47);
    EXPECT_EQ(sent[1].first, 34);
    EXPECT_EQ(sent[2], (CommandBytes{165, {0, 0, 1, 3}}));
    // One box for the whole write, although two other groups succeeded.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(UlmarinFlowPagesTest, WriteProtectionLeavesOnlyReadAndWrite) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 2, kFlowDampingPage));
    EXPECT_FALSE(Enabled(kFlowDampingPage, 19007));
    for (int id : kFlowDisplayLists) EXPECT_FALSE(Enabled(kFlowDampingPage, id)) << id;
    EXPECT_TRUE(Enabled(kFlowDampingPage, kDampingWrite));
    EXPECT_TRUE(Enabled(kFlowDampingPage, 19000));
    // The button stays enabled, but with the fields locked nothing can differ from what was read,
    // so the press sends nothing.
    ASSERT_TRUE(Press(kFlowDampingPage, kDampingWrite));
    EXPECT_TRUE(host.Commands().empty());
}

// ---- 3.1 ----

TEST_F(UlmarinFlowPagesTest, TheMonitorReadsThenPollsTheFlowRowsOnceASecond) {
    ASSERT_TRUE(Show(3, 1, kFlowMonitorPage, true));
    const auto start = std::chrono::steady_clock::now();
    // Three polls have two pauses between them, 2 x 50 ms = 100 ms; the bound of 90 ms leaves a
    // little room for the clock being started after Show.
    ASSERT_TRUE(WaitPolls(3));
    // Two pauses of 1000 ms on the test's time scale of 0.05.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
    const std::vector<int> commands = host.Commands();
    // Taking two elements is within range because at least three polls have been recorded by now.
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 2), (std::vector<int>{15, 14}));
    // The codes 2 and 0 are fixed. The 1 and 5 are the starting choices of the two rows, percent
    // and totalized flow.
    for (const CommandBytes& c : Sent())
        if (c.first == 33) { EXPECT_EQ(c.second, (Bytes{2, 0, 1, 5})); }
    const ui::Window page = Page(kFlowMonitorPage);
    EXPECT_EQ(Items(kFlowMonitorPage, 19032), (std::vector<std::string>{"百分比", "传感器值", "温度值", "累积流量"}));
    EXPECT_EQ(Selection(kFlowMonitorPage, 19032), 0);
    EXPECT_EQ(Selection(kFlowMonitorPage, 19042), kTotalizedFlow);
    EXPECT_TRUE(Focused(page.Child(19031)));
}

TEST_F(UlmarinFlowPagesTest, RowChoicesSendTheirCodesAndLabelTheirUnits) {
    // An answer holds four slots of six bytes: code, unit and a four-byte float. The fourth slot's
    // unit is therefore at 3 x 6 + 1 = 19. The patch is in place before Show so that the first
    // poll already carries it.
    PatchPolls([](Bytes& data) {
        if (data.size() >= 24) data[19] = 78;   // slot 4's unit: t/h
    });
    ASSERT_TRUE(Show(3, 1, kFlowMonitorPage));
    const ui::Window page = Page(kFlowMonitorPage);
    ASSERT_TRUE(ui::WaitServing([&] { return page.Child(19119).GetText() == "t/h"; }, 10s))
        << "totalized flow: the slot's unit, " << page.Child(19119).GetText();
    EXPECT_EQ(page.Child(19109).GetText(), "mA");
    EXPECT_EQ(page.Child(19108).GetText(), "kg/h");
    struct Case {
        int index;
        std::uint8_t code;
        const char* unit;
    };
    // The list order differs from the codes: index 0 sends 1, index 1 sends 4 and index 2 sends 3.
    // Index 0 comes last because it is selected at the start and choosing it first would change
    // nothing.
    const Case cases[] = {{1, 4, "Special"}, {2, 3, "degC"}, {0, 1, "%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        ASSERT_TRUE(Choose(kFlowMonitorPage, 19032, c.index));
        EXPECT_TRUE(Focused(page.Child(19028)));
        host.ClearRecords();
        // Two new polls, because one already under way could still carry the old code; the check
        // below looks at the last.
        ASSERT_TRUE(WaitPolls(2));
        ASSERT_TRUE(ui::WaitServing([&] { return page.Child(19118).GetText() == c.unit; }, 10s))
            << page.Child(19118).GetText();
        EXPECT_EQ(Sent().back().second, (Bytes{2, 0, c.code, 5}));
    }
    ASSERT_TRUE(Choose(kFlowMonitorPage, 19042, 1));
    EXPECT_TRUE(Focused(page.Child(19031)));
}

TEST_F(UlmarinFlowPagesTest, AFailedPollBlanksTheLabelsAndTheModesStayForTheNextShow) {
    host.SetSilent({33});
    ASSERT_TRUE(Show(3, 1, kFlowMonitorPage));
    ASSERT_TRUE(Choose(kFlowMonitorPage, 19042, 2));
    // Unanswered polls are recorded too, so this wait ends although the instrument stays silent on
    // 33.
    ASSERT_TRUE(WaitPolls(2));
    const ui::Window page = Page(kFlowMonitorPage);
    for (int id : {19028, 19029, 19030, 19031, 19108, 19109, 19118, 19119})
        EXPECT_EQ(page.Child(id).GetText(), "") << id;
    // Another page: no poll after its first command.
    host.SetSilent({});
    host.ClearRecords();
    library->setBtnDown(2, 2);
    const std::vector<int> commands = host.Commands();
    // A last poll may still fall between the clearing and the page switch. From the new page's
    // first read, the 15, none may follow.
    const auto first = std::find(commands.begin(), commands.end(), 15);
    ASSERT_NE(first, commands.end());
    EXPECT_TRUE(std::none_of(first, commands.end(), [](int c) { return c == 33; }));
    host.ClearRecords();
    library->setBtnDown(3, 1);
    EXPECT_EQ(Selection(kFlowMonitorPage, 19042), 2);
    ASSERT_TRUE(WaitPolls(1));
    // The row choice made before the switch is in the request again: index 2 sends code 3 in the
    // last place.
    EXPECT_EQ(Sent().back().second, (Bytes{2, 0, 1, 3}));
    ASSERT_TRUE(ui::WaitServing([&] { return page.Child(19109).GetText() == "mA"; }, 10s)) << "back with the answer";
}

// ---- 4.2 ----

TEST_F(UlmarinFlowPagesTest, ThePvZeroAsksReadsNothingAndSendsTwoZeroBytes) {
    ASSERT_TRUE(Show(4, 2, kPvZeroPage, true));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(Shown(kPvZeroPage, 19021), "说明：将当前的主变量值调整为零");
    // A yes/no box; No (as Escape and the close box) sends nothing.
    ui::test::ExpectMessageBox(ui::kIdNo, "主变量调零");
    ASSERT_TRUE(Press(kPvZeroPage, kZeroButton));
    EXPECT_TRUE(host.Commands().empty()) << "no: nothing sent";
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    const ui::test::BoxRecord question = ui::test::MessageBoxes().back();
    EXPECT_EQ(question.text, "确定要执行“主变量调零”操作吗？");
    EXPECT_EQ(question.caption, "提示");
    // The low four bits hold the button set and the next four the icon, as in the Windows message
    // box flags, so the mask compares the buttons alone.
    EXPECT_EQ(question.flags & 0x0Fu, static_cast<unsigned>(ui::kMbYesNo));
    EXPECT_TRUE(boxes.empty()) << "no plug-in box";

    ui::test::ExpectMessageBox(ui::kIdYes, "主变量调零");
    // The second box follows the first within the same press, so both answers are queued in that
    // order.
    ui::test::ExpectMessageBox(ui::kIdOk, "操作成功");
    ASSERT_TRUE(Press(kPvZeroPage, kZeroButton));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{43, {0, 0}}}));
    EXPECT_TRUE(host.ProgressSteps().empty());
    const ui::test::BoxRecord done = ui::test::MessageBoxes().back();
    EXPECT_EQ(done.text, "     “主变量调零”操作成功!     ");
    EXPECT_EQ(done.caption, "提示");
    EXPECT_EQ(done.flags & 0xF0u, 0u) << "no icon";
}

TEST_F(UlmarinFlowPagesTest, ARefusedZeroIsReportedAndProtectionLeavesTheButton) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(4, 2, kPvZeroPage));
    EXPECT_TRUE(Enabled(kPvZeroPage, kZeroButton)) << "the instrument judges";
    // The button stays usable under protection, so the refusal has to come from the instrument's
    // answer to 43.
    host.Model().refusals.refuse(43, tvx::sim::rc::kWriteProtected);
    ui::test::ExpectMessageBox(ui::kIdYes, "主变量调零");
    ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败");
    ASSERT_TRUE(Press(kPvZeroPage, kZeroButton));
    // Sent once: a refused zero is reported, not repeated.
    EXPECT_EQ(Count(43), 1u);
    const ui::test::BoxRecord failed = ui::test::MessageBoxes().back();
    EXPECT_EQ(failed.text, "    命令发送失败!     ");
    EXPECT_EQ(failed.caption, "警告");
    EXPECT_EQ(failed.flags & ui::kMbIconWarning, ui::kMbIconWarning);
}

}  // namespace
}  // namespace ulmarin::testing
