// The level family's damping and display page (2.3), write protection with
// the alarm limits (2.4) and the process-value monitor (3.1) on a plug-in
// of the family loaded with dlopen against its simulated instrument. Every
// plug-in of the family runs them (TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "ui/app.h"

namespace level::testing {
namespace {

using namespace std::chrono_literals;

// Opens pages 2.3, 2.4 and 3.1 on a loaded plug-in, works their controls and compares the commands
// sent with exact bytes. Show loads the plug-in and opens the page, and Choose, SetText and Press
// act as the user. Sent, Commands and Count then tell what reached the simulated instrument. State
// and refusals are set up before the step that meets them. The monitor polls on its own, so its
// tests wait with WaitServing for a number of polls or for a text instead of checking at once.
constexpr int kDampingPage = 19008, kProtectPage = 19009, kMonitorPage = 19011;
constexpr int kRead = 19000, kWrite = 19001;                  // 2.3
// The two ids are the other way round from 2.3: here 19000 writes and 19001 reads.
constexpr int kProtectWrite = 19000, kProtectRead = 19001;   // 2.4
// 19018 is the output list. The other four show the display bytes in the order 19019, 19042,
// 19032, 19043.
constexpr std::array<int, 5> kDisplayLists{19018, 19019, 19032, 19042, 19043};

class LevelMonitorPagesTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    LevelMonitorPagesTest() : LevelFixture<>(GetParam()) {}

    // Gives -1 when the list shows no item, which is how the pages display a value beyond the
    // list.
    static int Selection(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)).GetCurSel(); }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    void SetDisplay(std::vector<std::uint8_t> bytes) {
        host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)] = std::move(bytes);
    }
    // Each command-33 answer changed by `patch` (its data bytes).
    void PatchPolls(std::function<void(Bytes&)> patch) {
        // The present handler is copied before it is replaced, because the new one calls it.
        // Calling entry.handler from inside would call itself without end. Both captures are by
        // value since the handler outlives this call, and refused answers pass through unpatched.
        auto& entry = host.Model().commands[33];
        const tvx::sim::CommandHandler answer = entry.handler;
        entry.handler = [answer, patch](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
            tvx::sim::Reply reply = answer(s, r);
            if (reply.responseCode == 0) patch(reply.data);
            return reply;
        };
    }
    // Focus moves on the interface thread: waits a little for it.
    static bool Focused(const ui::Window& w) {
        return ui::WaitServing([&] { return w.HasFocus(); }, 20s);
    }
    bool WaitPolls(std::size_t n) {
        return ui::WaitServing([&] { return Count(33) >= n; }, 20s);
    }
};

// ---- 2.3 ----

TEST_P(LevelMonitorPagesTest, TheDampingPageReadsFifteenAndTheDisplayBytes) {
    // Four different bytes, so that a swapped pair of lists would show.
    SetDisplay({1, 2, 3, 0});
    ASSERT_TRUE(Show(2, 3, kDampingPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 164}));
    EXPECT_EQ(Selection(kDampingPage, 19018), 0);
    EXPECT_EQ(Selection(kDampingPage, 19019), 1);
    EXPECT_EQ(Selection(kDampingPage, 19042), 2);
    EXPECT_EQ(Selection(kDampingPage, 19032), 3);
    EXPECT_EQ(Selection(kDampingPage, 19043), 0);
    const ui::ComboBox output(Page(kDampingPage).Child(19018));
    EXPECT_EQ(output.GetCount(), 1);
    EXPECT_EQ(ui::ComboBox(Page(kDampingPage).Child(19032)).GetCount(), 4);
    EXPECT_EQ(ui::ComboBox(Page(kDampingPage).Child(19019)).GetCount(), 3);
}

TEST_P(LevelMonitorPagesTest, ASquareRootOutputShowsNoItemAndLinearIsWrittenAsZero) {
    host.State().transferFunction = 1;
    ASSERT_TRUE(Show(2, 3, kDampingPage));
    EXPECT_EQ(Selection(kDampingPage, 19018), -1);
    // Choosing the only item turns the undisplayed square root into linear, and that makes the
    // write send command 47 with 0.
    ASSERT_TRUE(Choose(kDampingPage, 19018, 0));
    EXPECT_TRUE(Focused(Page(kDampingPage).Child(kRead))) << "a choice of output goes to the read button";
    ASSERT_TRUE(Press(kDampingPage, kWrite));
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent()[0], (CommandBytes{47, {0}}));
    EXPECT_EQ(host.State().transferFunction, 0);
}

TEST_P(LevelMonitorPagesTest, ADisplayByteBeyondItsListGoesBackAsRead) {
    // The first byte is 3, but list 19019 has only the items 0 to 2, so it shows none. When
    // another list is changed, all four bytes are sent, and the 3 must go back as it was read and
    // not as an empty selection.
    SetDisplay({3, 0, 1, 1});
    ASSERT_TRUE(Show(2, 3, kDampingPage));
    EXPECT_EQ(Selection(kDampingPage, 19019), -1);
    Page(kDampingPage).Child(19043).SetFocus();
    ASSERT_TRUE(Focused(Page(kDampingPage).Child(19043)));
    ASSERT_TRUE(Choose(kDampingPage, 19043, 2));
    // The condition is never true, so this just lets the interface run for 50 ms. A focus move
    // that comes late would otherwise be missed by the next check.
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_TRUE(Page(kDampingPage).Child(19043).HasFocus()) << "the focus stays on a display list";
    ASSERT_TRUE(Press(kDampingPage, kWrite));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{165, {3, 0, 1, 2}}}));
}

TEST_P(LevelMonitorPagesTest, DampingAndDecimalsAreTwoGroupsEachTried) {
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "34 refused" : "both taken");
        SetDisplay({0, 0, 1, 1});
        ASSERT_TRUE(Show(2, 3, kDampingPage));
        Page(kDampingPage).Child(19007).SetText("2.5");
        ASSERT_TRUE(Choose(kDampingPage, 19043, 3));
        if (refuse) {
            // With 34 refused the page shows one box and still sends 165: the decimals do not
            // depend on the damping being accepted.
            host.Model().refusals.refuse(34, tvx::sim::rc::kInvalidSelection);
            AnswerBox();
        }
        ASSERT_TRUE(Press(kDampingPage, kWrite));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        const std::vector<CommandBytes> sent = Sent();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], (CommandBytes{34, FloatBytes(2.5f)}));
        EXPECT_EQ(sent[1], (CommandBytes{165, {0, 0, 1, 3}}));
        EXPECT_EQ(boxes.size(), refuse ? 1u : 0u);
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelMonitorPagesTest, AnEmptyOrNonNumericDampingIsRefused) {
    // The empty text is tried too, as it must not be written as a damping of 0.
    for (const char* typed : {"abc", ""}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(Show(2, 3, kDampingPage));
        Page(kDampingPage).Child(19007).SetText(typed);
        ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonable);
        ASSERT_TRUE(Press(kDampingPage, kWrite));
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelMonitorPagesTest, WriteProtectionDisablesTheDampingPageButNotWrite) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 3, kDampingPage));
    EXPECT_FALSE(Enabled(kDampingPage, 19007));
    for (int id : kDisplayLists) EXPECT_FALSE(Enabled(kDampingPage, id)) << id;
    // The write button stays usable under protection, but pressing it sends nothing.
    EXPECT_TRUE(Enabled(kDampingPage, kWrite));
    ASSERT_TRUE(Press(kDampingPage, kWrite));
    EXPECT_TRUE(host.Commands().empty());
}

// ---- 2.4 ----

TEST_P(LevelMonitorPagesTest, TheProtectPageReadsTheAlarmLimitsThird) {
    // The order is upper unit, upper limit, lower unit, lower limit.
    tvx::sim::level::SetAlarmLimits(host.State(), {57, 90.0f, 57, 10.0f});
    ASSERT_TRUE(Show(2, 4, kProtectPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 162, 138}));
    EXPECT_EQ(Shown(kProtectPage, 19007), "90.000");
    EXPECT_EQ(Shown(kProtectPage, 19008), "10.000");
    EXPECT_EQ(ui::ComboBox(Page(kProtectPage).Child(19019)).GetItemText(1), "输出最大值(22.0 mA)");
}

TEST_P(LevelMonitorPagesTest, ARefusedAlarmCurrentReadEndsTheRead) {
    // 162 is the second of three reads. After its refusal 138 must not follow, and the user sees
    // one box, not one for each remaining step.
    host.Model().refusals.refuse(162, tvx::sim::rc::kInvalidSelection);
    LoadAndStart();
    host.ClearRecords();
    AnswerBox();
    library->setBtnDown(2, 4);
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 162}));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_P(LevelMonitorPagesTest, UnderProtectionOnlyTheProtectListAndTheButtonsAreUsable) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 4, kProtectPage));
    // The protection list and the write button have to stay usable, because they are the way out:
    // item 0 is written with 169 and the other controls come back without a new read.
    for (int id : {19018, kProtectRead, kProtectWrite}) EXPECT_TRUE(Enabled(kProtectPage, id)) << id;
    for (int id : {19019, 19007, 19008}) EXPECT_FALSE(Enabled(kProtectPage, id)) << id;
    ASSERT_TRUE(Choose(kProtectPage, 19018, 0));
    ASSERT_TRUE(Press(kProtectPage, kProtectWrite));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{169, {0}}}));
    for (int id : {19019, 19007, 19008}) EXPECT_TRUE(Enabled(kProtectPage, id)) << id;
}

TEST_P(LevelMonitorPagesTest, BothLimitsGoOutInTheLowerLimitsUnit) {
    // An instrument whose upper unit byte differs: the lower one is the unit.
    tvx::sim::level::SetAlarmLimits(host.State(), {1, 90.0f, 57, 10.0f});
    ASSERT_TRUE(Show(2, 4, kProtectPage));
    // Only the lower limit is edited, yet command 139 carries both, so the upper one goes along as
    // it was read.
    Page(kProtectPage).Child(19008).SetText("5");
    ASSERT_TRUE(Press(kProtectPage, kProtectWrite));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].first, 139);
    // The expected data are the guard, 57, 90.0, 57, 5.0. The upper unit that was read as 1 does
    // not appear, and the number 90.0 is sent unchanged.
    Bytes expected = Guard();
    expected.push_back(57);
    const Bytes upper = FloatBytes(90.0f), lower = FloatBytes(5.0f);
    expected.insert(expected.end(), upper.begin(), upper.end());
    expected.push_back(57);
    expected.insert(expected.end(), lower.begin(), lower.end());
    EXPECT_EQ(sent[0].second, expected);
    EXPECT_FLOAT_EQ(tvx::sim::level::StoredAlarmLimits(host.State()).lower, 5.0f);
}

TEST_P(LevelMonitorPagesTest, AnAlarmSelectionOutsideTheListShowsNoItem) {
    // The list has no item for 2, so it stays empty until the user chooses. The write then sends
    // only 163, since the limits were not touched.
    host.State().alarmSelect = 2;
    ASSERT_TRUE(Show(2, 4, kProtectPage));
    EXPECT_EQ(Selection(kProtectPage, 19019), -1);
    ASSERT_TRUE(Choose(kProtectPage, 19019, 0));
    ASSERT_TRUE(Press(kProtectPage, kProtectWrite));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{163, {0}}}));
}

TEST_P(LevelMonitorPagesTest, ANonNumericAlarmLimitIsRefused) {
    ASSERT_TRUE(Show(2, 4, kProtectPage));
    Page(kProtectPage).Child(19007).SetText("abc");
    ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonable);
    ASSERT_TRUE(Press(kProtectPage, kProtectWrite));
    EXPECT_TRUE(host.Commands().empty());
}

// ---- 3.1 ----

TEST_P(LevelMonitorPagesTest, TheMonitorPollsTheLevelsVariables) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage, true));
    ASSERT_TRUE(WaitPolls(3));
    // The switch to 1.2 is what ends the poll. The commands are copied after it, so they hold both
    // the polls and the read of the new page.
    library->setBtnDown(1, 2);
    const std::vector<int> commands = host.Commands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 2), (std::vector<int>{15, 14}));
    EXPECT_EQ(host.ProgressSteps().front(), 2);
    const std::vector<CommandBytes> sent = Sent();
    // The first two variables of a poll are 2 and 0. The last two follow the choices in rows 3 and
    // 4, which start at 1 and 4.
    for (const CommandBytes& c : sent)
        if (c.first == 33) { EXPECT_EQ(c.second, (Bytes{2, 0, 1, 4})); }
    // The page switch ended the poll before page 1.2's read.
    const auto read = std::find(commands.begin() + 2, commands.end(), 0);
    ASSERT_NE(read, commands.end());
    EXPECT_TRUE(std::all_of(read, commands.end(), [](int c) { return c != 33; }));
}

TEST_P(LevelMonitorPagesTest, TheRowListsAndTheirUnitLabels) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    const ui::Window page = Page(kMonitorPage);
    EXPECT_EQ(ui::ComboBox(page.Child(19018)).GetItemText(0), "主变量值");
    EXPECT_EQ(ui::ComboBox(page.Child(19019)).GetItemText(0), "电流值");
    EXPECT_EQ(ui::ComboBox(page.Child(19032)).GetCount(), 3);
    EXPECT_EQ(Selection(kMonitorPage, 19032), 0);
    EXPECT_EQ(Selection(kMonitorPage, 19042), 1);
    EXPECT_TRUE(Focused(page.Child(19031)));
    struct Case {
        int index;
        std::uint8_t code;
        const char* unit;
    };
    // Index 0 comes last because it is already selected when the page opens, so choosing it first
    // would change nothing. The codes do not follow the index: items 0, 1 and 2 ask for variables
    // 1, 4 and 3.
    const Case cases[] = {{2, 3, "degC"}, {1, 4, "Special"}, {0, 1, "%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        ASSERT_TRUE(Choose(kMonitorPage, 19032, c.index));
        EXPECT_TRUE(Focused(page.Child(19028)));
        host.ClearRecords();
        // Two polls are awaited, which leaves room for one that was already under way when the
        // choice changed.
        ASSERT_TRUE(WaitPolls(2));
        ASSERT_TRUE(ui::WaitServing([&] { return page.Child(19118).GetText() == c.unit; }, 10s))
            << page.Child(19118).GetText();
        EXPECT_EQ(Sent().back().second, (Bytes{2, 0, c.code, 4}));
    }
    EXPECT_EQ(page.Child(19119).GetText(), "Special");
    EXPECT_EQ(page.Child(19109).GetText(), "mA");
    ASSERT_TRUE(Choose(kMonitorPage, 19042, 0));
    EXPECT_TRUE(Focused(page.Child(19031))) << "a choice of row 4 goes to its value";
}

TEST_P(LevelMonitorPagesTest, ValuesHaveThreeDecimalsAndASensorRowStaysSpecial) {
    PatchPolls([](Bytes& data) {
        // Each variable takes six bytes: code, unit and a four-byte value. The first value
        // therefore starts at 2 and the fourth unit is at 3 * 6 + 1 = 19. A shorter answer is left
        // alone, as these places would lie outside it.
        if (data.size() < 24) return;
        const Bytes small = FloatBytes(0.000123f);
        std::copy(small.begin(), small.end(), data.begin() + 2);
        data[19] = 12;   // slot 4's unit: kPa
    });
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    const ui::Window page = Page(kMonitorPage);
    ASSERT_TRUE(ui::WaitServing([&] { return !page.Child(19028).GetText().empty(); }, 10s));
    // 0.000123 becomes 0.000: the number of decimals is fixed and does not grow for small values.
    EXPECT_EQ(page.Child(19028).GetText(), "0.000");
    EXPECT_EQ(page.Child(19119).GetText(), "Special") << "a kPa unit byte on the sensor row";
}

TEST_P(LevelMonitorPagesTest, ASilentInstrumentLeavesTheLabelsEmptyAndThePollGoesOn) {
    host.SetSilent({33});
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(Choose(kMonitorPage, 19042, 2));
    // Requests are counted even without an answer, so three of them show that a failed poll does
    // not stop the next.
    ASSERT_TRUE(WaitPolls(3));
    const ui::Window page = Page(kMonitorPage);
    for (int id : {19028, 19029, 19030, 19031, 19108, 19109, 19118, 19119})
        EXPECT_EQ(page.Child(id).GetText(), "") << id;
    library->setBtnDown(1, 1);
    const std::size_t polls = Count(33);
    // Gives a poll that was still running time to appear. The count must stay the same once 1.1 is
    // shown.
    ui::WaitServing([] { return false; }, 100ms);
    EXPECT_EQ(Count(33), polls);
    // The row's choice stays for the next show.
    host.SetSilent({});
    host.ClearRecords();
    library->setBtnDown(3, 1);
    EXPECT_EQ(Selection(kMonitorPage, 19042), 2);
    ASSERT_TRUE(WaitPolls(1));
    // The last byte is 3, the variable of item 2 chosen before the page was left, so the kept
    // choice also reaches the request and not only the list.
    EXPECT_EQ(Sent().back().second, (Bytes{2, 0, 1, 3}));
}

// The suffix is the model word, so results of different plug-ins can be told apart.
INSTANTIATE_TEST_SUITE_P(Plugin, LevelMonitorPagesTest,
                         ::testing::Values(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace level::testing
