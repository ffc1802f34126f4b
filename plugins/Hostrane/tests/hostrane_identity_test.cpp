// Hostrane.so's identity pages against the simulated float flowmeter: page
// 1.1 with the range unit apart from the PV unit and the flow configuration
// (0 and 1 both, then 12, 14, 15, 148), the revision warning once per load,
// and page 1.4's chain with block 255 read whatever happened before, its
// rows by flow mode.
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

namespace hostrane_identity_test {
namespace {

using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::LevelPlugin;
using tvx::plugin::testing::Block202;
using vortex::testing::VortexPluginFixture;
namespace sim_vortex = tvx::sim::vortex;
namespace sim_pressure = tvx::sim::pressure;

constexpr int kInfoPage = 19001;

class HostraneIdentityTest : public VortexPluginFixture<> {
protected:
    HostraneIdentityTest() : VortexPluginFixture<>(LevelPlugin{"Hostrane", "hostrane"}) {}

};

// The two units get different codes, 19 for the range and 75 for the PV, so a page that mixed them
// up would show m3/h and kg/h in each other's place. The full range of 250 likewise differs from
// the upper range, which reads 16.000 in the tests below. All three are set before LoadAndStart,
// because the page does its reading while the plug-in loads.
TEST_F(HostraneIdentityTest, TheInfoPageReadsTheFlowConfigurationAndKeepsTheRangeUnitApart) {
    host.State().rangeUnit = 19;
    host.State().pvUnit = 75;
    ChangeFlow([](sim_vortex::FlowRecord& f) { f.fullRange = 250.0f; });
    LoadAndStart();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{6}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 1, 12, 14, 15, 148}));
    // Every one of the six reads goes out without request data.
    for (const auto& [command, data] : Sent()) EXPECT_TRUE(data.empty()) << command;
    EXPECT_TRUE(Page(kInfoPage).IsVisible());
    EXPECT_EQ(Shown(kInfoPage, 19050), "m3/h") << "the range unit of 15";
    EXPECT_EQ(Shown(kInfoPage, 19013), "kg/h") << "the PV unit of 1";
    EXPECT_EQ(Shown(kInfoPage, 19052), "250.000");
    EXPECT_EQ(Shown(kInfoPage, 19051), "m3") << "the totalizer unit of 148";
    EXPECT_EQ(Shown(kInfoPage, 19007), "HOSTRANE FLOWMETER");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// Each row is a full load and unload, with one fault that makes the info page's chain stop. The
// chain ends at the command that failed: with 14 silent, neither 15 nor 148 follows. Command 0 is
// the exception, since 1 still goes out after it.
TEST_F(HostraneIdentityTest, ARefusedOrShortReadOfTheInfoPageEndsWithOneBoxAndTakesNothing) {
    struct RefusedCase {
        int silent;          // 0: none
        std::size_t cut148;  // 0: whole
        std::vector<int> commands;
    };
    const RefusedCase cases[] = {
        {0, 0, {0, 1}},                         // 1 is sent all the same, then nothing more
        {14, 0, {0, 1, 12, 14}},
        {148, 0, {0, 1, 12, 14, 15, 148}},
        {-1, 14, {0, 1, 12, 14, 15, 148}},      // a 148 answer without the outputs and the totalizer unit
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.silent) + " " + std::to_string(c.cut148));
        ChangeFlow([](sim_vortex::FlowRecord& f) { f.fullRange = 250.0f; });
        // Kept before CutAnswers touches command 148 and put back at the end of the round, so that
        // a cut applies to its own row only.
        const tvx::sim::CommandHandler whole = host.Model().commands[148].handler;
        // Command 0 is itself one of the cases, so zero counts as a command to silence; the -1 of
        // the last row leaves all of them answering.
        if (c.silent >= 0) host.SetSilent({c.silent});
        if (c.cut148 != 0) CutAnswers(148, c.cut148);
        host.ClearRecords();
        boxes.clear();
        // The answer has to be in place before the load, since the failure box comes up inside
        // LoadAndStart.
        AnswerBox();
        LoadAndStart();
        EXPECT_EQ(host.Commands(), c.commands);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.find(level::testing::kReadFailure), 0u);
        EXPECT_EQ(boxes[0].buttons, 1);
        // Only the two rows that fail at 148 send all six commands, so only there have 14 and 15
        // been answered. The full range was set to 250, so a page that took anything from the
        // failed 148 would show 250.000 instead of an empty field.
        if (c.commands.size() == 6) {
            EXPECT_EQ(Shown(kInfoPage, 19014), "16.000") << "the earlier reads stay shown";
            EXPECT_EQ(Shown(kInfoPage, 19052), "") << "nothing of the failed 148";
        }
        // The silence is lifted only after the unload, so the next row starts from a meter that
        // answers everything.
        ASSERT_TRUE(EndAndUnload());
        host.SetSilent({});
        host.Model().commands[148].handler = whole;
    }
}

// The load shows page 1.1 and raises the warning; going to 1.2 and back shows 1.1 a second time.
// The count is taken after that return, so a warning tied to every show would give 2.
TEST_F(HostraneIdentityTest, RevisionSeventeenWarnsOnTheFirstShowOnly) {
    host.State().identity.softwareRevision = 17;
    ui::test::ExpectMessageBox(ui::kIdOk, level::testing::kRevisionWarning);
    LoadAndStart();
    library->setBtnDown(1, 2);
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(level::testing::kRevisionWarning), 1u);
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
}

// The single progress value of 12 equals the number of commands in the chain, with 144 counted
// twice because it is sent once with data 0 and once with data 1. Block 255 comes last.
TEST_F(HostraneIdentityTest, TheListReadsItsChainThenBlock255) {
    const Bytes none;
    ASSERT_TRUE(Show(1, 4, kListPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{12}));
    const std::vector<CommandBytes> expected = {
        {0, none},   {12, none},  {13, none},       {14, none},       {15, none},           {16, none},
        {1, none},   {148, none}, {172, none},      {144, Bytes{0}},  {144, Bytes{1}},      {202, Block202(255)},
    };
    EXPECT_EQ(Sent(), expected);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// Page 1.1 also reads 148, so the silence already raises a box during the load. That one is
// answered, and records and boxes are cleared before 1.4 opens, so the counts below belong to the
// list alone. The refused 148 must be directly followed by 202: the 172 and both 144 requests drop
// out, yet the list is still shown.
TEST_F(HostraneIdentityTest, ARefusedFlowConfigurationSkipsTheNameplateAndTheMediumButNotTheVersion) {
    host.SetSilent({148});
    AnswerBox();   // page 1.1's
    LoadAndStart();
    host.ClearRecords();
    boxes.clear();
    AnswerBox();
    library->setBtnDown(1, 4);
    const std::vector<CommandBytes> sent = Sent();
    // Guards the index below: size() is unsigned, and with fewer than two commands size() - 2
    // would wrap round.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2].first, 148);
    EXPECT_EQ(sent.back(), (CommandBytes{202, Block202(255)}));
    EXPECT_EQ(Count(172), 0u);
    EXPECT_EQ(Count(144), 0u);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Page(kListPage).IsVisible());
}

// The row counts follow from the medium: mode 5 belongs to neither and gives 33 rows, a liquid
// adds its two densities for 35, and a gas adds density, pressure and temperature for 36. A new
// row common to all modes therefore moves all three numbers.
TEST_F(HostraneIdentityTest, TheListsMediumRowsFollowTheFlowMode) {
    struct ModeCase {
        std::uint8_t mode;
        std::size_t rows;
        std::string medium;
        std::vector<std::string> listed, absent;
    };
    const ModeCase cases[] = {
        {1, 35, "液体", {"被测液体密度：", "浮子密度："}, {"被测气体密度："}},
        {2, 36, "气体", {"被测气体密度：", "被测气体压力：", "被测气体温度："}, {"被测液体密度：", "浮子密度："}},
        {5, 33, "未知", {}, {"被测液体密度：", "浮子密度：", "被测气体密度："}},
    };
    for (const ModeCase& c : cases) {
        // Without the cast the one-byte mode would be traced as a character.
        SCOPED_TRACE(int(c.mode));
        ChangeFlow([&](sim_vortex::FlowRecord& f) { f.flowMode = c.mode; });
        ASSERT_TRUE(Show(1, 4, kListPage));
        EXPECT_EQ(ListColumn(0).size(), c.rows);
        EXPECT_EQ(ListValue("被测介质类型"), c.medium);
        // ListValue answers a missing title with a text that starts with "<no row", so position 0
        // means absent and anything else means the row is there.
        for (const std::string& t : c.listed) EXPECT_NE(ListValue(t).find("<no row"), 0u) << t;
        for (const std::string& t : c.absent) EXPECT_EQ(ListValue(t).find("<no row"), 0u) << t;
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(HostraneIdentityTest, TheListShowsTheVersionTheFlowConfigurationAndTheFloat) {
    // The version is read from the two hex digits of param1: 0x23 is shown as "2.3".
    sim_pressure::StoreCalBlock(host.State(), {.blockNumber = 255, .param1 = 0x23, .param2 = 15});
    host.State().rangeUnit = 19;
    host.State().pvUnit = 75;
    ChangeFlow([](sim_vortex::FlowRecord& f) {
        f.flowMode = 1;
        f.fullRange = 250.0f;
        f.floatDensity = 2.7f;
        f.liquidDensity = 0.85f;
    });
    ASSERT_TRUE(Show(1, 4, kListPage));
    const std::vector<std::string> titles = ListColumn(0);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.front(), "嵌入式软件版本号");
    // The order counts here, not just the presence: model and tag number must come straight after
    // the product number.
    const auto product = std::find(titles.begin(), titles.end(), "产品编号");
    ASSERT_LT(product + 2, titles.end());
    EXPECT_EQ(product[1], "仪表型号");
    EXPECT_EQ(product[2], "工位号");
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "传感器版本号"), titles.end());
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "K值"), titles.end());
    struct RowCase {
        std::string title, value;
    };
    // The same full range of 250 has six decimals in this list but three on page 1.1, and the
    // densities have five and carry their unit. The upper range stays 16.000, so the two range
    // rows cannot be swapped unnoticed.
    const RowCase rows[] = {
        {"嵌入式软件版本号", "2.3"},   {"量程单位", "m3/h"},          {"100%量程：", "250.000000"},
        {"瞬时流量单位：", "kg/h"},    {"累积流量单位：", "m3"},      {"量程上限", "16.000"},
        {"被测液体密度：", "0.85000 g/cm3"}, {"浮子密度：", "2.70000 g/cm3"},
        {"仪表型号", "FLOAT BENCH"},   {"工位号", "FT-902"},
    };
    for (const RowCase& r : rows) EXPECT_EQ(ListValue(r.title), r.value) << r.title;
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

}  // namespace
}  // namespace hostrane_identity_test
