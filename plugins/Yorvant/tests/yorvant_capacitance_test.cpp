// Yorvant.so loaded with dlopen against its simulated instrument: the
// capacitance auto-configuration page (9.1). Showing reads the state and
// the raw capacitances; the button configures after a question, waits the
// instrument's 2000 ms and reads both again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "level_fixture.h"
#include "pressure/pressure_commands.h"
#include "target/target_commands.h"
#include "ui/app.h"

namespace yorvant::testing {
namespace {

using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::Guard;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using tvx::sim::target::CapacitanceConfig;
using tvx::sim::target::SetCapacitanceConfig;
using tvx::sim::target::SetCapacitanceState;

constexpr int kCapPage = 19053, kCapButton = 19000, kCapState = 19007, kCapCommon = 19008, kCapDifferential = 19009;
constexpr const char* kCapQuestion = "提示: 是否要进行'传感器电容自动配置'操作?";
constexpr const char* kCapDone = "提示: 操作完成!";
constexpr const char* kCapFailed = "错误: 命令发送失败!";

// Adds to the level fixture the simulated capacitances and a record of when the instrument
// answered. Configure runs before the page is shown or shown again, because the fields change only
// when the page reads.
class YorvantCapacitanceTest : public LevelFixture<> {
protected:
    YorvantCapacitanceTest() : LevelFixture<>(LevelPlugin{"Yorvant", "yorvant"}) {}
    // The capacitances before and after a configuration, and its result.
    void Configure(float common, float differential, float commonAfter, float differentialAfter, std::uint8_t result) {
        SetCapacitanceConfig(host.State(), CapacitanceConfig{{common, differential}, {commonAfter, differentialAfter}, result});
    }
    // State, common and differential capacitance as shown, in that order, so a test can compare
    // all three at once.
    std::vector<std::string> Fields() const {
        return {Shown(kCapPage, kCapState), Shown(kCapPage, kCapCommon), Shown(kCapPage, kCapDifferential)};
    }
    // When the instrument answered each of `commands`, and whether the wait
    // cursor stood then.
    struct Answered {
        int command;
        std::chrono::steady_clock::time_point at;
        bool waitCursor;
    };
    // Wraps the handler of each command: the wrapper notes the answer and passes the request to
    // the original, so the instrument behaves as before. Call it after the page is shown, or the
    // reads of the showing are counted too.
    void WatchAnswers(std::initializer_list<int> commands) {
        for (int command : commands) {
            tvx::sim::CommandEntry entry = host.Model().commands[static_cast<std::uint8_t>(command)];
            // The capture copies the old handler while the new one is being built, before the
            // assignment replaces it; otherwise the wrapper would have nothing to pass on to.
            entry.handler = [this, command, original = entry.handler](tvx::sim::InstrumentState& s,
                                                                       const tvx::sim::Request& r) {
                answered.push_back({command, std::chrono::steady_clock::now(), ui::IsWaitCursorShown()});
                return original(s, r);
            };
            host.Model().setCommand(static_cast<std::uint8_t>(command), std::move(entry));
        }
    }
    // Only the given icon bits are compared, so an icon of 0 leaves the icon unchecked.
    static void ExpectBox(const ui::test::BoxRecord& box, const char* text, const char* caption, unsigned icon) {
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.flags & icon, icon);
    }
    // In order of arrival, so the differences between entries are the waits between commands.
    std::vector<Answered> answered;
};

TEST_F(YorvantCapacitanceTest, ShowingReadsTheStateThenTheCapacitancesWithoutABox) {
    struct Case {
        std::uint8_t state;
        const char* text;
    };
    // 0 to 5 have texts of their own; 6, 7 and 255 all read as failed, so a state outside the
    // known ones is not taken for a good one.
    const Case cases[] = {{0, "未配置"},       {1, "已配置"},       {2, "正向电容过大"}, {3, "正向电容过小"},
                          {4, "负向电容过大"}, {5, "负向电容过小"}, {6, "失败"},         {7, "失败"},
                          {255, "失败"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.state});
        Configure(12.5f, -0.25f, 0.0f, 0.0f, 1);
        SetCapacitanceState(host.State(), c.state);
        ASSERT_TRUE(Show(9, 1, kCapPage, true));
        // 246 goes first, then 33 for variables 7, 8 and 11. The read after a configuration asks
        // for 7 and 8 only.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{246, {}}, {33, {7, 8, 11, 0}}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(Fields(), (std::vector<std::string>{c.text, "12.500000", "-0.250000"}));
        EXPECT_TRUE(Enabled(kCapPage, kCapButton));
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

// The page fills its fields step by step when shown: each good answer is shown at once, and a
// refusal ends the reading and leaves the rest as it was.
TEST_F(YorvantCapacitanceTest, AFailedReadShowsThePageWithWhatItHeldAndNoBox) {
    Configure(12.5f, 3.0f, 0.0f, 0.0f, 1);
    SetCapacitanceState(host.State(), 1);
    ASSERT_TRUE(Show(9, 1, kCapPage));
    // Leaves the page so that it can be shown again; the instrument's values change meanwhile, so
    // old and new can be told apart.
    library->setBtnDown(1, 2);
    Configure(50.0f, 5.0f, 0.0f, 0.0f, 1);
    SetCapacitanceState(host.State(), 4);

    // 246 refused: no 33, the old values.
    host.ClearRecords();
    host.Model().refusals.refuse(246, tvx::sim::rc::kInvalidSelection);
    library->setBtnDown(9, 1);
    EXPECT_EQ(host.Commands(), (std::vector<int>{246}));
    EXPECT_TRUE(Page(kCapPage).IsVisible());
    EXPECT_EQ(Fields(), (std::vector<std::string>{"已配置", "12.500000", "3.000000"}));

    // 33 refused: the new state beside the old capacitances.
    host.ClearRecords();
    host.Model().refusals.refuse(33, tvx::sim::rc::kInvalidSelection);
    // The refusal of 246 has been used up by now, so the state is read and only the capacitances
    // fail.
    library->setBtnDown(9, 1);
    EXPECT_EQ(host.Commands(), (std::vector<int>{246, 33}));
    EXPECT_EQ(Fields(), (std::vector<std::string>{"负向电容过大", "12.500000", "3.000000"}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(YorvantCapacitanceTest, AnsweringNoSendsNothing) {
    ASSERT_TRUE(Show(9, 1, kCapPage));
    ui::test::ExpectMessageBox(ui::kIdNo, kCapQuestion);
    ASSERT_TRUE(Press(kCapPage, kCapButton));
    EXPECT_TRUE(host.Commands().empty());
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    const ui::test::BoxRecord box = ui::test::MessageBoxes()[0];
    ExpectBox(box, kCapQuestion, "提示", ui::kMbIconWarning);
    // Compared with the whole mask, since a nonzero result could come from only some of its bits.
    EXPECT_EQ(box.flags & ui::kMbYesNo, ui::kMbYesNo);
}

// The values differ before and after the configuration, so the fields prove that the second
// reading took place.
TEST_F(YorvantCapacitanceTest, YesConfiguresWaitsThenReadsTheStateAndTheCapacitances) {
    Configure(120.0f, 15.0f, 100.25f, 10.5f, 1);
    ASSERT_TRUE(Show(9, 1, kCapPage));
    EXPECT_EQ(Fields(), (std::vector<std::string>{"未配置", "120.000000", "15.000000"}));
    // Set between the showing and the press, so exactly the three answers of the button are
    // recorded.
    WatchAnswers({248, 246, 33});
    ui::test::ExpectMessageBox(ui::kIdYes, kCapQuestion);
    ui::test::ExpectMessageBox(ui::kIdOk, kCapDone);
    ASSERT_TRUE(Press(kCapPage, kCapButton));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{248, Guard()}, {246, {}}, {33, {7, 8, 0, 0}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    ASSERT_EQ(answered.size(), 3u);
    // 2000 ms on the test's time scale of 0.05 between the start and the state.
    EXPECT_GE(answered[1].at - answered[0].at, std::chrono::milliseconds(90));
    // The cursor must stand through the whole sequence, including the two reads after the wait.
    for (const Answered& a : answered) EXPECT_TRUE(a.waitCursor) << a.command;
    EXPECT_FALSE(ui::IsWaitCursorShown()) << "restored";
    EXPECT_EQ(Fields(), (std::vector<std::string>{"已配置", "100.250000", "10.500000"}));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 2u);
    ExpectBox(ui::test::MessageBoxes()[1], kCapDone, "提示", 0);
}

// Unlike a showing, the button's sequence updates its fields only when everything succeeded: with
// 33 refused, the state from the good 246 is not shown either.
TEST_F(YorvantCapacitanceTest, AFailureStopsTheSequenceAndLeavesTheFields) {
    struct Case {
        const char* what;
        int refused;
        std::vector<int> sent;
    };
    const Case cases[] = {
        {"248 refused: the wait all the same, no 246", 248, {248}},
        {"246 refused", 246, {248, 246}},
        {"33 refused after a good 246", 33, {248, 246, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The result 5 and the values 100 and 10 differ from what the page shows, so any partial
        // update would be noticed.
        Configure(120.0f, 15.0f, 100.0f, 10.0f, 5);
        ASSERT_TRUE(Show(9, 1, kCapPage));
        host.Model().refusals.refuse(static_cast<std::uint8_t>(c.refused), tvx::sim::rc::kInvalidSelection);
        ui::test::ExpectMessageBox(ui::kIdYes, kCapQuestion);
        ui::test::ExpectMessageBox(ui::kIdOk, kCapFailed);
        // The boxes of earlier cases stay in the list, so each case counts its two, question and
        // failure, from here.
        const std::size_t boxes = ui::test::MessageBoxes().size();
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(Press(kCapPage, kCapButton));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90)) << "the wait in every case";
        EXPECT_EQ(host.Commands(), c.sent);
        EXPECT_EQ(Fields(), (std::vector<std::string>{"未配置", "120.000000", "15.000000"}));
        ASSERT_EQ(ui::test::MessageBoxes().size(), boxes + 2);
        ExpectBox(ui::test::MessageBoxes().back(), kCapFailed, "错误", ui::kMbIconError);
        ASSERT_TRUE(EndAndUnload());
    }
}

// Page 9.1 itself sends only 246 and 33, so it relies on the protection state the plug-in last
// read elsewhere. That is why another page has to be shown in between.
TEST_F(YorvantCapacitanceTest, TheButtonFollowsWriteProtectionOnEveryShow) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(9, 1, kCapPage));
    EXPECT_FALSE(Enabled(kCapPage, kCapButton));
    // Protection removed; a page that reads it, then 9.1 again.
    host.State().writeProtect = 0;
    library->setBtnDown(2, 3);
    library->setBtnDown(9, 1);
    EXPECT_TRUE(Enabled(kCapPage, kCapButton));
}

// The first showing leaves state 3 behind. If the missing byte were taken from the earlier answer,
// the short one would show that state again instead of 0.
TEST_F(YorvantCapacitanceTest, AShortStateAnswerReadsItsMissingBytesAsZero) {
    Configure(120.0f, 15.0f, 100.0f, 10.0f, 3);
    SetCapacitanceState(host.State(), 3);
    ASSERT_TRUE(Show(9, 1, kCapPage));
    EXPECT_EQ(Shown(kCapPage, kCapState), "正向电容过小");
    // Five bytes: the state byte is not among them.
    host.Model().setCommand(246, {[](tvx::sim::InstrumentState&, const tvx::sim::Request&) {
                                      // The bytes are nonzero, so one of them mistaken for the
                                      // state would not show as the text for 0.
                                      return tvx::sim::pressure::reply::Data(Bytes{9, 9, 9, 9, 9});
                                  },
                                  0, false});
    library->setBtnDown(1, 2);
    library->setBtnDown(9, 1);
    EXPECT_EQ(Shown(kCapPage, kCapState), "未配置") << "never the state of the run before";
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

}  // namespace
}  // namespace yorvant::testing
