// Galvent.so's two monitors against the simulated vortex flowmeter, on the
// tests' time scale: page 3.1 with its six variables and the units of rows
// 3 and 4 by their codes, page 3.2 with the vortex signal, the supply
// voltage and the actual mode; a failed poll empties what it would have
// shown; a page switch ends the running poll before the next page's first
// command, also from one monitor to the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/app.h"
#include "vortex/vortex_commands.h"
#include "vortex_plugin_fixture.h"

namespace galvent_monitor_test {
namespace {

using namespace std::chrono_literals;
using level::testing::Bytes;
using level::testing::CommandBytes;
using vortex::testing::VortexPluginFixture;
using level::testing::LevelPlugin;
namespace sim_vortex = tvx::sim::vortex;

constexpr int kPvPage = 19011, kSignalPage = 19012, kLoopPage = 19016;
const Bytes kPvRequestHead = {2, 0};
// The data of command 33 are the codes of the device variables wanted, up to four. This page's
// four codes are fixed, unlike those of page 3.1.
const Bytes kSignalRequest = {4, 2, 6, 7};

// Both monitors poll with command 33, so the tests tell them apart by the request data. Values
// arrive while the dialog layer is being served, hence the waits for a number of polls or for a
// text instead of a check right after the click.
class GalventMonitorTest : public VortexPluginFixture<> {
protected:
    GalventMonitorTest() : VortexPluginFixture<>(LevelPlugin{"Galvent", "galvent"}) {}

    static bool IsSignalRequest(const CommandBytes& c) { return c.first == 33 && c.second == kSignalRequest; }
    // The first two codes are fixed, and the last two follow the lists of rows 3 and 4, so they
    // are left out of the comparison. A signal request begins with 4 and 2 and cannot match.
    static bool IsPvRequest(const CommandBytes& c) {
        return c.first == 33 && c.second.size() == 4 && c.second[0] == 2 && c.second[1] == 0;
    }
};

TEST_F(GalventMonitorTest, ThePvMonitorReadsThenPollsItsStartCodesWithTheTemplatesItems) {
    ASSERT_TRUE(Show(3, 1, kPvPage, true));
    ASSERT_TRUE(WaitPolls(2));
    const std::vector<CommandBytes> sent = Sent();
    // Two reads and at least one poll must be in the record before its first three entries can be
    // checked.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].first, 15);
    EXPECT_EQ(sent[1].first, 14);
    EXPECT_EQ(host.ProgressSteps().front(), 2);
    // Codes 2 and 0 belong to the fixed rows. The lists start at index 1 and index 3, which stand
    // for codes 1 and 4, giving 2, 0, 1, 4.
    EXPECT_EQ(sent[2], (CommandBytes{33, Bytes{2, 0, 1, 4}}));
    const ui::ComboBox third(Page(kPvPage).Child(19032));
    ASSERT_EQ(third.GetCount(), 6);
    EXPECT_EQ(third.GetItemText(4), "累积流量");
    EXPECT_EQ(third.GetItemText(5), "溢流次数");
    EXPECT_EQ(ui::ComboBox(Page(kPvPage).Child(19018)).GetItemText(0), "主变量");
    EXPECT_EQ(Selection(19032), 1);
    EXPECT_EQ(Selection(19042), 3);
    EXPECT_TRUE(WaitText(kPvPage, 19108, "m3/h"));
    EXPECT_TRUE(WaitText(kPvPage, 19109, "mA"));
}

// A list index is not always the code sent: 0, 1 and 2 stand for themselves, but 3 becomes 4, 4
// becomes 5 and 5 becomes 10. The table covers each index, in one row or the other.
TEST_F(GalventMonitorTest, TheRowsRequestTheCodeOfTheirChoiceAndNameItsUnit) {
    ASSERT_TRUE(Show(3, 1, kPvPage));
    struct RowCase {
        int list, index;
        std::uint8_t code;
        int unitLabel;
        std::string unit;
    };
    const RowCase cases[] = {
        {19032, 4, 5, 19118, "m3"},     // the totalized flow in its slot's unit
        {19032, 5, 10, 19118, ""},      // the overflow count: its slot's own unit
        {19042, 2, 2, 19119, "m3/h"},   // the primary variable: the slot-1 unit
        {19042, 0, 0, 19119, "mA"},
        {19032, 1, 1, 19118, "%"},
        {19042, 3, 4, 19119, "Hz"},     // the frequency of the vortex signal
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.list) + " " + std::to_string(c.index));
        ASSERT_TRUE(Choose(c.list, c.index));
        host.ClearRecords();
        // Two polls are awaited and the last one is checked, so a poll already under way with the
        // old choice is not taken for the new one.
        ASSERT_TRUE(WaitPolls(2));
        const Bytes request = Sent().back().second;
        ASSERT_EQ(request.size(), 4u);
        // Row 3 supplies the third byte of the request and row 4 the fourth.
        EXPECT_EQ(request[c.list == 19032 ? 2 : 3], c.code);
        // An empty unit in the table means that the request alone is checked for that case.
        if (!c.unit.empty()) { EXPECT_TRUE(WaitText(kPvPage, c.unitLabel, c.unit)) << Shown(kPvPage, c.unitLabel); }
    }
}

// Command 15 belongs to page 1.1's chain as well, so its box is answered and cleared first. A
// failed read on page 3.1 costs one box but does not keep the poll from starting.
TEST_F(GalventMonitorTest, AFailedReadOfThePvMonitorShowsTheBoxAndPollsAllTheSame) {
    host.SetSilent({15});
    AnswerBox();   // page 1.1's
    LoadAndStart();
    host.ClearRecords();
    boxes.clear();
    AnswerBox();
    library->setBtnDown(3, 1);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Page(kPvPage).IsVisible());
    EXPECT_TRUE(WaitPolls(2));
}

TEST_F(GalventMonitorTest, AFailedPollEmptiesThePvRowsAndAShowAgainKeepsTheChoices) {
    ASSERT_TRUE(Show(3, 1, kPvPage));
    // The rows must hold something before the polls are made to fail, or the empty texts below
    // would prove nothing.
    ASSERT_TRUE(WaitText(kPvPage, 19108, "m3/h"));
    ASSERT_TRUE(Choose(19032, 4));
    ASSERT_TRUE(Choose(19042, 5));
    host.SetSilent({33});
    host.ClearRecords();
    ASSERT_TRUE(WaitPolls(3));
    ASSERT_TRUE(WaitText(kPvPage, 19028, ""));
    for (int id : {19028, 19029, 19030, 19031, 19108, 19109, 19118, 19119})
        EXPECT_EQ(Shown(kPvPage, id), "") << id;
    // Leaving for page 1.2 and coming back stays within one load, so the plug-in has to remember
    // the choices itself.
    library->setBtnDown(1, 2);
    host.SetSilent({});
    host.ClearRecords();
    library->setBtnDown(3, 1);
    EXPECT_EQ(Selection(19032), 4);
    EXPECT_EQ(Selection(19042), 5);
    ASSERT_TRUE(WaitPolls(1));
    // Indexes 4 and 5 stand for codes 5 and 10, so the first poll after the return already asks
    // for the remembered variables.
    EXPECT_EQ(Sent().back().second, (Bytes{2, 0, 5, 10}));
}

TEST_F(GalventMonitorTest, TheSignalMonitorReadsNothingFirstAndShowsTheVoltageAndTheMode) {
    struct SignalCase {
        std::uint8_t unitByte;
        std::string voltage, mode;
    };
    // The unit byte of variable 6 carries two values. Its low half is the voltage: 5 in 0x25, 12
    // in 0x3C. The mode comes from the high half, where 2 and 3 are shown as they are but the 4 of
    // 0x45 gives 0, as when just bits 4 and 5 count.
    for (const SignalCase& c : {SignalCase{0x25, "5", "2"}, SignalCase{0x45, "5", "0"}, SignalCase{0x3C, "12", "3"}}) {
        SCOPED_TRACE(int(c.unitByte));
        sim_vortex::SetVariable(host.State(), 6, c.unitByte, 16.0f);
        ASSERT_TRUE(Show(3, 2, kSignalPage, true));
        ASSERT_TRUE(WaitPolls(1));
        EXPECT_EQ(Sent().front(), (CommandBytes{33, kSignalRequest})) << "no read before the poll";
        ASSERT_TRUE(WaitText(kSignalPage, 19034, c.voltage)) << Shown(kSignalPage, 19034);
        EXPECT_EQ(Shown(kSignalPage, 19142), c.mode);
        EXPECT_EQ(Shown(kSignalPage, 19020), "212.500");
        EXPECT_EQ(Shown(kSignalPage, 19024), "Hz");
        EXPECT_EQ(Shown(kSignalPage, 19021), "31.500");
        EXPECT_EQ(Shown(kSignalPage, 19025), "m3/h");
        EXPECT_EQ(Shown(kSignalPage, 19022), "16.000");
        EXPECT_EQ(Shown(kSignalPage, 19023), "2.000");
        EXPECT_FALSE(Page(kSignalPage).Child(19027).IsVisible());
        ASSERT_TRUE(EndAndUnload());
    }
}

// A failed poll must clear the voltage and the mode along with the measured values, since they
// come from the same answer. Once the device answers again, the page fills without being reopened.
TEST_F(GalventMonitorTest, AFailedSignalPollEmptiesTheValuesTheVoltageAndTheMode) {
    ASSERT_TRUE(Show(3, 2, kSignalPage));
    ASSERT_TRUE(WaitText(kSignalPage, 19034, "5"));
    host.SetSilent({33});
    host.ClearRecords();
    ASSERT_TRUE(WaitPolls(3));
    ASSERT_TRUE(WaitText(kSignalPage, 19034, ""));
    for (int id : {19020, 19021, 19022, 19023, 19024, 19025, 19027, 19034, 19142})
        EXPECT_EQ(Shown(kSignalPage, id), "") << id;
    host.SetSilent({});
    EXPECT_TRUE(WaitText(kSignalPage, 19034, "5")) << "polling goes on";
}

TEST_F(GalventMonitorTest, FromOneMonitorToTheOtherTheRunningPollEndsFirst) {
    ASSERT_TRUE(Show(3, 1, kPvPage, true));
    ASSERT_TRUE(WaitPolls(3));
    library->setBtnDown(3, 2);
    // Several signal polls are awaited, so a 3.1 poll left running beside them would have had time
    // to show up in the record.
    ASSERT_TRUE(ui::WaitServing([&] {
        const auto s = Sent();
        return std::count_if(s.begin(), s.end(), IsSignalRequest) >= 3;
    }, 20s));
    std::vector<CommandBytes> sent = Sent();
    auto firstSignal = std::find_if(sent.begin(), sent.end(), IsSignalRequest);
    ASSERT_NE(firstSignal, sent.end());
    // A 3.1 request may stand before the first signal request, as the poll was running when the
    // page changed, but not after it.
    EXPECT_EQ(std::find_if(firstSignal, sent.end(), IsPvRequest), sent.end()) << "no 3.1 poll once 3.2 polls";
    EXPECT_FALSE(Page(kPvPage).IsVisible());

    host.ClearRecords();
    library->setBtnDown(3, 1);
    ASSERT_TRUE(WaitPolls(2));
    sent = Sent();
    ASSERT_FALSE(sent.empty());
    // The record was cleared just before the switch, so a signal poll still alive would put a 33
    // here or further on; the next check excludes that for the whole record.
    EXPECT_EQ(sent[0].first, 15) << "the 300 ms poll ended before 3.1's read";
    EXPECT_EQ(std::find_if(sent.begin(), sent.end(), IsSignalRequest), sent.end());
}

// The poll can be ended by another menu entry or by terminalDll, and both must have stopped it by
// the time they return.
TEST_F(GalventMonitorTest, ASwitchEndsTheSignalPollBeforeTheNextPagesFirstCommand) {
    for (bool byTerminalDll : {false, true}) {
        SCOPED_TRACE(byTerminalDll);
        ASSERT_TRUE(Show(3, 2, kSignalPage, true));
        ASSERT_TRUE(WaitPolls(2));
        host.ClearRecords();
        if (byTerminalDll) {
            library->terminalDll();
        } else {
            library->setBtnDown(1, 1);
            const std::vector<int> commands = host.Commands();
            // Command 0 opens page 1.1's chain. A last 33 may come before it, but one after it
            // would mix a poll into the page's read.
            const auto first = std::find(commands.begin(), commands.end(), 0);
            ASSERT_NE(first, commands.end());
            EXPECT_EQ(std::find(first, commands.end(), 33), commands.end());
        }
        const std::size_t polls = Count(33);
        // The condition is never met, so the dialog layer is served for the full 100 ms, long
        // enough to expose a poll that was still scheduled.
        ui::WaitServing([] { return false; }, 100ms);
        EXPECT_EQ(Count(33), polls);
        ASSERT_TRUE(EndAndUnload());
    }
}

// The loop test leaves the device with a fixed output current. Leaving the page must release it
// before the monitor polls, or the current would go on ignoring the measured flow.
TEST_F(GalventMonitorTest, LeavingTheLoopTestForAMonitorEndsTheTestWithItsMessageFirst) {
    constexpr int kEnterTest = 19003, kSendTest = 19039, kEightMilliamps = 19106;
    ASSERT_TRUE(Show(4, 1, kLoopPage));
    ASSERT_TRUE(Press(kLoopPage, kEnterTest));
    ASSERT_TRUE(Press(kLoopPage, kEightMilliamps));
    ASSERT_TRUE(Press(kLoopPage, kSendTest));
    ASSERT_TRUE(host.State().currentFixed);
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, "回路电流测试未退出，系统将自动退出!!!");
    library->setBtnDown(3, 2);
    ASSERT_TRUE(WaitPolls(1));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_GE(sent.size(), 2u);
    // Command 40 with 0 mA is the HART request to leave fixed current mode. It has to be the first
    // command after the switch, ahead of the signal poll.
    EXPECT_EQ(sent[0], (CommandBytes{40, level::testing::FloatBytes(0.0f)}));
    EXPECT_EQ(sent[1], (CommandBytes{33, kSignalRequest}));
    EXPECT_FALSE(host.State().currentFixed);
    EXPECT_TRUE(ui::test::ScriptsDone());
}

}  // namespace
}  // namespace galvent_monitor_test
