// Hostrane.so's process-value monitor against the simulated float
// flowmeter, on the tests' time scale: the flow family's rows with the
// overflow count as the eighth variable of rows 3 and 4, the codes each
// choice requests, and a page switch that ends the poll before the next
// page's first command.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/app.h"
#include "vortex/vortex_commands.h"
#include "vortex_plugin_fixture.h"

namespace hostrane_monitor_test {
namespace {

using namespace std::chrono_literals;
using level::testing::Bytes;
using level::testing::CommandBytes;
using vortex::testing::VortexPluginFixture;
using level::testing::LevelPlugin;

constexpr int kPvPage = 19011;

class HostraneMonitorTest : public VortexPluginFixture<> {
protected:
    HostraneMonitorTest() : VortexPluginFixture<>(LevelPlugin{"Hostrane", "hostrane"}) {}

};

TEST_F(HostraneMonitorTest, TheRowsListTheFlowVariablesAndTheOverflowCount) {
    host.State().rangeUnit = 19;
    host.State().pvUnit = 75;
    ASSERT_TRUE(Show(3, 1, kPvPage, true));
    EXPECT_EQ(Shown(kPvPage, 19024), "m3/h") << "the range in the range unit";
    ASSERT_TRUE(WaitPolls(1));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].first, 15);
    EXPECT_EQ(sent[1].first, 14);
    EXPECT_EQ(sent[2], (CommandBytes{33, Bytes{2, 0, 1, 4}}));
    for (int list : {19032, 19042}) {
        const ui::ComboBox row(Page(kPvPage).Child(list));
        ASSERT_EQ(row.GetCount(), 8) << list;
        EXPECT_EQ(row.GetItemText(0), "电流值");
        EXPECT_EQ(row.GetItemText(6), "特殊变量");
        EXPECT_EQ(row.GetItemText(7), "溢流次数");
    }
    for (int list : {19018, 19019}) EXPECT_EQ(ui::ComboBox(Page(kPvPage).Child(list)).GetCount(), 4) << list;
    EXPECT_EQ(Selection(19018), 2);
    EXPECT_EQ(Selection(19019), 0);
    EXPECT_EQ(Selection(19032), 1);
    EXPECT_EQ(Selection(19042), 3);
}

TEST_F(HostraneMonitorTest, EachChoiceRequestsTheCodeOfItsPosition) {
    tvx::sim::vortex::SetVariable(host.State(), 12, 0, 7.0f);
    ASSERT_TRUE(Show(3, 1, kPvPage));
    struct RowCase {
        int list, index;
        std::uint8_t code;
        int valueLabel;
        std::string value;
    };
    const RowCase cases[] = {
        {19032, 7, 12, 19030, "7.000"},   // the overflow count in slot 3
        {19042, 3, 4, 19031, ""},         // position 3 asks for code 4
        {19042, 7, 12, 19031, "7.000"},
        {19032, 6, 7, 19030, ""},
        {19032, 0, 0, 19030, ""},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.list) + " " + std::to_string(c.index));
        ASSERT_TRUE(Choose(c.list, c.index));
        host.ClearRecords();
        ASSERT_TRUE(WaitPolls(2));
        const Bytes request = Sent().back().second;
        ASSERT_EQ(request.size(), 4u);
        EXPECT_EQ(request[c.list == 19032 ? 2 : 3], c.code);
        if (!c.value.empty()) { EXPECT_TRUE(WaitText(kPvPage, c.valueLabel, c.value)) << Shown(kPvPage, c.valueLabel); }
    }
}

}  // namespace
}  // namespace hostrane_monitor_test
