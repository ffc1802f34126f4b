// Galvent.so's identity pages against the simulated vortex flowmeter: page
// 1.1 with the totalizer unit and its read chain (0 and 1 both, then 12,
// 14, 15, 150), the revision warning once per load, and page 1.4's fourteen
// reads and its rows by flow mode; unit names follow the flow mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"
#include "vortex/vortex_commands.h"
#include "vortex_plugin_fixture.h"

namespace galvent_identity_test {
namespace {

using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::LevelPlugin;
using tvx::plugin::testing::Block202;
using vortex::testing::VortexPluginFixture;
namespace sim_vortex = tvx::sim::vortex;
namespace sim_pressure = tvx::sim::pressure;

// This number names a page; the tag page test below uses the same 19001 for a control inside other
// pages, so page and control numbers are separate sets.
constexpr int kInfoPage = 19001;

// Starting the plug-in is enough to bring up page 1.1, so LoadAndStart already causes that page's
// reads. Tests about another page therefore have to drop those records first, or let Show do it.
class GalventIdentityTest : public VortexPluginFixture<> {
protected:
    GalventIdentityTest() : VortexPluginFixture<>(LevelPlugin{"Galvent", "galvent"}) {}

};

// No menu entry is pressed here: the six commands and the six progress steps come from the start
// alone. The chain has no 144, so the flow mode is not read on this page, which matters for the
// unit names tested at the end of the file.
TEST_F(GalventIdentityTest, TheInfoPageReadsZeroAndOneThenTheChainAndShowsTheTotalizerUnit) {
    LoadAndStart();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{6}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 1, 12, 14, 15, 150}));
    for (const auto& [command, data] : Sent()) EXPECT_TRUE(data.empty()) << command;
    EXPECT_TRUE(Page(kInfoPage).IsVisible());
    EXPECT_EQ(Shown(kInfoPage, 19051), "m3");
    EXPECT_EQ(Shown(kInfoPage, 19013), "m3/h");
    EXPECT_EQ(Shown(kInfoPage, 19007), "GALVENT VORTEX FLOWMETER");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// The first two reads go out as a pair and are judged together, so a silent 0 still lets 1 out.
// From 12 on, the chain stops at the command that fails.
TEST_F(GalventIdentityTest, ARefusedReadOfTheInfoPageEndsWithOneBox) {
    struct RefusedCase {
        int silent;
        std::vector<int> commands;
    };
    // The third case shows the stop: with 14 silent, the record ends at 14 and neither 15 nor 150
    // follows.
    const RefusedCase cases[] = {
        {0, {0, 1}},                       // 1 is sent all the same, then nothing more
        {1, {0, 1}},
        {14, {0, 1, 12, 14}},
        {150, {0, 1, 12, 14, 15, 150}},    // the earlier values stay shown
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.silent);
        // The silence has to be set before the load, because the reads happen inside LoadAndStart.
        // The answer to the box is prepared ahead for the same reason.
        host.SetSilent({c.silent});
        host.ClearRecords();
        boxes.clear();
        AnswerBox();
        LoadAndStart();
        EXPECT_EQ(host.Commands(), c.commands);
        ASSERT_EQ(boxes.size(), 1u);
        // A find result of 0 means the text begins with the read-failure wording; whatever follows
        // it is left open.
        EXPECT_EQ(boxes[0].text.find(level::testing::kReadFailure), 0u);
        EXPECT_EQ(boxes[0].buttons, 1);
        // With 150 silent, the five reads before it have succeeded, and a value they brought must
        // survive the failure.
        if (c.silent == 150) { EXPECT_EQ(Shown(kInfoPage, 19014), "80.000"); }
        ASSERT_TRUE(EndAndUnload());
        host.SetSilent({});
    }
}

// The two revisions sit on both sides of the limit: 16 is the last without a warning, 17 the first
// with one. Going to page 1.2 and back shows page 1.1 a second time within the same load, which is
// where a repeated warning would appear.
TEST_F(GalventIdentityTest, RevisionSeventeenWarnsOnTheFirstShowOnlyAndSixteenNever) {
    host.State().identity.softwareRevision = 16;
    LoadAndStart();
    library->setBtnDown(1, 2);
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(level::testing::kRevisionWarning), 0u);
    ASSERT_TRUE(EndAndUnload());

    host.State().identity.softwareRevision = 17;
    ui::test::ExpectMessageBox(ui::kIdOk, level::testing::kRevisionWarning);
    LoadAndStart();
    library->setBtnDown(1, 2);
    library->setBtnDown(1, 1);
    // The first load added no warning, so a count of one covers both shows of the second load.
    EXPECT_EQ(BoxesWith(level::testing::kRevisionWarning), 1u);
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
}

// The two pages are tested in separate loads. On the tag page each case breaks a single rule and
// leaves the other fields valid, so the refusal text tells which check stopped the update.
TEST_F(GalventIdentityTest, TheAddressPageKeepsTheFocusAndTheTagPageRefusesBadInput) {
    constexpr int kAddressPage = 19002, kTagPage = 19003, kUpdate = 19001;
    ASSERT_TRUE(Show(1, 2, kAddressPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{0}));
    EXPECT_FALSE(Page(kAddressPage).Child(kUpdate).HasFocus());
    ASSERT_TRUE(EndAndUnload());
    struct TagCase {
        std::string year, month, day, assembly, refusal;
    };
    // Month 13 and day 32 are one past the largest possible values. 16777216 is 2 to the power of
    // 24, one more than three bytes can hold (16777215); its date is valid, so the check gets as
    // far as the assembly code.
    const TagCase cases[] = {
        {"2025", "13", "1", "1", "输入日期数据不合理!"},
        {"2025", "6", "32", "1", "输入日期数据不合理!"},
        {"2025", "6", "15", "16777216", "装配代码不合理!"},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.refusal + " " + c.month + " " + c.day);
        ASSERT_TRUE(Show(1, 3, kTagPage));
        Page(kTagPage).Child(19009).SetText(c.year);
        Page(kTagPage).Child(19012).SetText(c.month);
        Page(kTagPage).Child(19013).SetText(c.day);
        Page(kTagPage).Child(19008).SetText(c.assembly);
        ui::test::ExpectMessageBox(ui::kIdOk, c.refusal);
        ASSERT_TRUE(Press(kTagPage, kUpdate));
        EXPECT_TRUE(ui::test::ScriptsDone());
        // The refusal must come before anything is sent, so the device keeps its old tag data.
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventIdentityTest, TheListReadsItsFourteenTransactionsInOrder) {
    const Bytes none;
    // The last argument keeps the page's own commands in the record; without it the record starts
    // empty after the show.
    ASSERT_TRUE(Show(1, 4, kListPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{14}));
    // Eleven different commands make fourteen transactions: 144 is sent twice, for 0 and 1, and
    // 202 three times, for blocks 12, 11 and 255. Block 12 comes before 150 and the other two
    // after it.
    const std::vector<CommandBytes> expected = {
        {0, none},   {12, none},  {13, none},          {14, none},          {15, none},
        {16, none},  {1, none},   {172, none},         {144, Bytes{0}},     {144, Bytes{1}},
        {202, Block202(12)}, {150, none}, {202, Block202(11)}, {202, Block202(255)},
    };
    EXPECT_EQ(Sent(), expected);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// Page 1.1 and the list both read 150, so the silence causes a box on each. The first is answered
// and cleared away before the list is opened, which leaves the list's own commands and box to be
// counted.
TEST_F(GalventIdentityTest, ARefusedVortexConfigurationEndsTheListsReadWithOneBox) {
    host.SetSilent({150});
    AnswerBox();   // page 1.1's
    LoadAndStart();
    host.ClearRecords();
    boxes.clear();
    AnswerBox();
    library->setBtnDown(1, 4);
    const std::vector<int> commands = host.Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), 150);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 202), 1) << "block 12 only";
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Page(kListPage).IsVisible());
}

TEST_F(GalventIdentityTest, AShortAnswerIsAFailedReadThatChangesNothing) {
    struct ShortCase {
        int command;
        std::size_t bytes;
        std::vector<int> commands;   // the list's reads up to the failure
    };
    // The first case stops at the twelfth of the fourteen reads. The second stops at the ninth,
    // the first 144, so its second request is not sent either.
    const ShortCase cases[] = {
        {150, 10, {0, 12, 13, 14, 15, 16, 1, 172, 144, 144, 202, 150}},
        {144, 5, {0, 12, 13, 14, 15, 16, 1, 172, 144}},
    };
    for (const ShortCase& c : cases) {
        SCOPED_TRACE(c.command);
        SetFlowMode(3);
        sim_vortex::VortexConfig v = sim_vortex::StoredVortexConfig(host.State());
        // A distinct value is stored so that a partly decoded answer would be visible in the list
        // instead of an empty row.
        v.minFrequency = -200;
        sim_vortex::SetVortexConfig(host.State(), v);
        // The handler is copied before CutAnswers changes how the command is answered, and put
        // back at the end of the case. If the cut on 150 stayed, page 1.1 of the next case would
        // raise a box nobody has prepared an answer for.
        const tvx::sim::CommandHandler whole = host.Model().commands[static_cast<std::size_t>(c.command)].handler;
        CutAnswers(c.command, c.bytes);
        if (c.command == 150) AnswerBox();   // page 1.1 reads 150 too
        LoadAndStart();
        host.ClearRecords();
        boxes.clear();
        AnswerBox();
        library->setBtnDown(1, 4);
        EXPECT_EQ(host.Commands(), c.commands);
        EXPECT_EQ(boxes.size(), 1u);
        if (c.command == 150) { EXPECT_EQ(ListValue("最小频率"), "") << "nothing of a short answer is taken"; }
        if (c.command == 144) { EXPECT_EQ(ListValue("被测介质类型"), "") << "no flow mode a read did not bring"; }
        ASSERT_TRUE(EndAndUnload());
        host.Model().commands[static_cast<std::size_t>(c.command)].handler = whole;
    }
}

// The row counts share a base of 36, seen with the unknown mode 7. A liquid adds its density row,
// giving 37, and a gas adds density, pressure and temperature, giving 39.
TEST_F(GalventIdentityTest, TheListsMediumRowsFollowTheFlowMode) {
    struct ModeCase {
        std::uint8_t mode;
        std::size_t rows;
        std::string medium;
        std::vector<std::string> listed, absent;
    };
    const ModeCase cases[] = {
        {1, 37, "液体", {"被测液体密度："}, {"被测气体密度："}},
        {3, 39, "气体", {"被测气体密度：", "被测气体压力：", "被测气体温度："}, {"被测液体密度："}},
        {7, 36, "未知", {}, {"被测液体密度：", "被测气体密度："}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SetFlowMode(c.mode);
        ASSERT_TRUE(Show(1, 4, kListPage));
        EXPECT_EQ(ListColumn(0).size(), c.rows);
        EXPECT_EQ(ListValue("被测介质类型"), c.medium);
        // ListValue marks a missing title with a text starting with "<no row", so a row that is
        // absent can be told from one that is there with an empty value.
        for (const std::string& t : c.listed) EXPECT_NE(ListValue(t).find("<no row"), 0u) << t;
        for (const std::string& t : c.absent) EXPECT_EQ(ListValue(t).find("<no row"), 0u) << t;
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventIdentityTest, TheListShowsTheVersionsTheChannelsAndSignedWorkingParameters) {
    // The two version bytes are shown by different rules: 0x23 is split into its hexadecimal
    // digits and reads 2.3, while 15 is taken as tenths and reads 1.5.
    sim_pressure::StoreCalBlock(host.State(), {.blockNumber = 255, .param1 = 0x23, .param2 = 15});
    // Block 11 supplies the K value, shown with six decimals, and block 12 the discount factor,
    // shown with three.
    sim_pressure::StoreCalBlock(host.State(), {.blockNumber = 11, .pairs = {{{0, 12.5f}}}});
    sim_pressure::StoreCalBlock(host.State(), {.blockNumber = 12, .pairs = {{{0, 0.975f}}}});
    sim_vortex::VortexConfig v = sim_vortex::StoredVortexConfig(host.State());
    // 0x0A has bits 1 and 3 set, which the list shows as two channel names, each followed by a
    // space. The negative frequency below checks that the number is decoded as signed.
    v.channelBits = 0x0A;
    v.minFrequency = -200;
    v.maxAmplification = 64;
    sim_vortex::SetVortexConfig(host.State(), v);
    SetFlowMode(3);
    ASSERT_TRUE(Show(1, 4, kListPage));
    const std::vector<std::string> titles = ListColumn(0);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.front(), "嵌入式软件版本号");
    EXPECT_EQ(titles.back(), "K值");
    struct RowCase {
        std::string title, value;
    };
    const RowCase rows[] = {
        {"嵌入式软件版本号", "2.3"}, {"传感器版本号", "1.5"},      {"软件版本", "1.0"},
        {"硬件版本", "1.0"},         {"通道", "X0 X2 "},          {"最小频率", "-200"},
        {"最大放大倍数", "64"},      {"K值", "12.500000"},        {"折扣系数", "0.975"},
        {"被测气体压力：", "0.10132 MPA"}, {"瞬时流量单位", "Nm3/h"},
        {"仪表型号", "VORTEX BENCH"}, {"工位号", "FT-901"},
    };
    for (const RowCase& r : rows) EXPECT_EQ(ListValue(r.title), r.value) << r.title;
    // No read of the list brings the alarm selection.
    EXPECT_EQ(ListValue("故障保护"), "");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// The unit name depends on what the plug-in has read so far. Page 1.1 does not ask for the flow
// mode, so page 1.4 has to be shown first, and going back to 1.1 then uses the mode it brought.
TEST_F(GalventIdentityTest, VolumeFlowsAreNamedAtStandardConditionsInFlowModeThree) {
    SetFlowMode(3);
    ASSERT_TRUE(Show(1, 4, kListPage));   // reads the flow mode
    library->setBtnDown(1, 1);
    EXPECT_EQ(Shown(kInfoPage, 19013), "Nm3/h");
    // Unloading between the halves makes the second start without the mode of the first.
    ASSERT_TRUE(EndAndUnload());
    SetFlowMode(0);
    ASSERT_TRUE(Show(1, 4, kListPage));
    library->setBtnDown(1, 1);
    EXPECT_EQ(Shown(kInfoPage, 19013), "m3/h");
}

}  // namespace
}  // namespace galvent_identity_test
