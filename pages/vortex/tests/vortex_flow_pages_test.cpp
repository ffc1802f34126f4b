// Pages 2.1 to 2.3 of Hostrane.so and Ilvarin.so loaded with dlopen against
// their simulated instruments: the reads, the lists by flow mode, each
// plug-in's parameter writes in its own length, the factory-reset damping
// and the alarm outputs.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pressure/pressure_commands.h"
#include "ui/app.h"
#include "vortex_plugin_fixture.h"
#include "vortex_test_bytes.h"

namespace vortex_flow_pages_test {
namespace {

using level::testing::CommandBytes;
using level::testing::LevelPlugin;
using vortex::testing::VortexPluginFixture;
using vortex_test_bytes::Bytes;
using vortex_test_bytes::ByteParameter;
using vortex_test_bytes::Concat;
using vortex_test_bytes::FloatOf;
using vortex_test_bytes::FloatParameter;

// Dialog ids of pages 2.1, 2.2 and 2.3, used to find the page on which a control is looked up.
constexpr int kRangePage = 19006, kDampingPage = 19008, kProtectPage = 19009;
// Control ids of page 2.1. kWrite also serves page 2.2, while page 2.3 has its write button at
// kProtectWrite.
constexpr int kFullRange = 19014, kRangeUnit = 19018, kUpper = 19009, kLower = 19010, kFlowUnit = 19019,
              kTotalizer = 19032, kWrite = 19001;
// kAlarmCurrent has the same number as kTotalizer; the dialog id passed with it decides which list
// is meant.
constexpr int kAlarmCurrent = 19032, kContact = 19042, kProtectWrite = 19000;
constexpr std::uint8_t kM3PerHour = 19, kKgPerHour = 75;
constexpr const char* kFactoryReset = "恢复出厂设置成功！";

// One row per plug-in: what to load, how long its 149 requests are and whether page 2.3 offers the
// contact alarm.
struct FlowPlugin {
    LevelPlugin plugin;
    std::size_t parameterBytes;
    bool contactAlarm;
    // googletest finds this by argument-dependent lookup and prints the plug-in's word in a
    // failure message; otherwise it would dump the raw bytes of the struct.
    friend void PrintTo(const FlowPlugin& p, std::ostream* os) { *os << p.plugin.word; }
};

// Each test runs once per plug-in. googletest sets the parameter before it builds the fixture, so
// the constructor may already use GetParam() to choose what to load.
class FlowPagesTest : public VortexPluginFixture<>, public ::testing::WithParamInterface<FlowPlugin> {
protected:
    FlowPagesTest() : VortexPluginFixture<>(GetParam().plugin) {}
    std::size_t Length() const { return GetParam().parameterBytes; }
    static ui::ComboBox List(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)); }
    // Reports whether the selection took place, so callers can stop there and not misread a later
    // mismatch.
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
    // Counts the recorded boxes with exactly this text by adding the result of each comparison as
    // 0 or 1.
    static std::size_t SystemBoxes(const std::string& text) {
        std::size_t n = 0;
        for (const ui::test::BoxRecord& b : ui::test::MessageBoxes()) n += b.text == text;
        return n;
    }
    // Changes the simulated instrument and not the page, so it has to run before the page is shown
    // and reads the units.
    void SetUnits(std::uint8_t pv, std::uint8_t range) {
        host.State().pvUnit = pv;
        host.State().rangeUnit = range;
    }
};

TEST_P(FlowPagesTest, TheRangePageReadsFiveAndWritesTheRangeInTheRangeUnit) {
    SetFlowMode(0);
    // The two units differ on purpose: a range written in the unit of the PV would carry 75 where
    // 19 is expected.
    SetUnits(kKgPerHour, kM3PerHour);
    // With the last argument true the commands of the read stay on record for the checks below.
    // Tests that leave it out find only what was sent after the page was up.
    ASSERT_TRUE(Show(2, 1, kRangePage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 14, 15, 144, 148}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
    // Index 3 is command 144, which goes out with a single zero byte.
    EXPECT_EQ(Sent()[3].second, Bytes{0});
    EXPECT_EQ(List(kRangePage, kRangeUnit).GetCurSel(), 1);
    // Flow mode 0 lists volume units only, so the PV's kg/h has no item and nothing is selected.
    EXPECT_EQ(List(kRangePage, kFlowUnit).GetCurSel(), -1) << "kg/h is no volume unit";
    host.ClearRecords();
    Enter(kRangePage, kUpper, "20");
    Enter(kRangePage, kLower, "5");
    ASSERT_TRUE(Press(kRangePage, kWrite));
    // The parameter length tells the plug-ins apart here: with 8 the typed 5 is sent, with 14 a 0
    // goes in its place.
    const float lower = GetParam().parameterBytes == 8 ? 5.0f : 0.0f;   // the vortex flowmeter's lower range is 0
    // The range goes as unit, upper, lower, and 14 and 15 then read back what the instrument made
    // of it.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{35, Concat({{kM3PerHour}, FloatOf(20.0f), FloatOf(lower)})},
                                                 {14, {}},
                                                 {15, {}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
}

TEST_P(FlowPagesTest, TheUnitsAndTheFullRangeGoAsParametersInThePluginsLength) {
    SetFlowMode(0);
    ASSERT_TRUE(Show(2, 1, kRangePage));
    ASSERT_TRUE(Choose(kRangePage, kTotalizer, 1));
    ASSERT_TRUE(Choose(kRangePage, kRangeUnit, 4));
    Enter(kRangePage, kFullRange, "40");
    ASSERT_TRUE(Press(kRangePage, kWrite));
    // Index 4 of the range units is code 138 (l/h) in parameter 10, index 1 of the totalizer units
    // is code 41 (l) in parameter 14, and the full range is the float in parameter 2. Only the
    // range unit is followed by the rereads 14 and 15. The order is the form's: the totalizer was
    // chosen first and goes second.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{149, ByteParameter(10, 138, Length())},
                                                 {14, {}},
                                                 {15, {}},
                                                 {149, ByteParameter(14, 41, Length())},
                                                 {149, FloatParameter(2, 40.0f, Length())}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
    // The field was filled again after the write: the typed 40 now shows with three decimals.
    EXPECT_EQ(Shown(kRangePage, kFullRange), "40.000");
    EXPECT_EQ(List(kRangePage, kRangeUnit).GetCurSel(), 4);
}

TEST_P(FlowPagesTest, AFullRangeNotAboveZeroSendsNothing) {
    ASSERT_TRUE(Show(2, 1, kRangePage));
    // Zero is refused as well as a negative value. The page is not shown again between the passes,
    // so the second also proves that it still works after a refusal.
    for (const char* typed : {"0", "-5"}) {
        Enter(kRangePage, kFullRange, typed);
        ui::test::ExpectMessageBox(ui::kIdOk, "100%量程必须大于0!");
        ASSERT_TRUE(Press(kRangePage, kWrite));
        EXPECT_TRUE(host.Commands().empty()) << typed;
        EXPECT_EQ(Shown(kRangePage, kFullRange), typed);
    }
}

TEST_P(FlowPagesTest, TheFactoryResetDampingEndsWithItsNoticeWhenTheRangeReadsBack) {
    // The switch byte is 0, which is index 1 of its list, so choosing index 0 further down is a
    // real change.
    host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)] = {2, 1, 0, 5};
    ASSERT_TRUE(Show(2, 2, kDampingPage));
    Enter(kDampingPage, 19007, "8046");
    // The damping write itself is refused and the notice is still expected: it depends on the
    // answer to 15 and not on the one to 34.
    host.Model().refusals.refuse(34, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, kFactoryReset);
    ASSERT_TRUE(Press(kDampingPage, kWrite));
    EXPECT_EQ(host.Commands(), (std::vector<int>{34, 15}));
    EXPECT_EQ(SystemBoxes(kFactoryReset), 1u);
    host.ClearRecords();
    // The second update changes the display only. Neither the damping nor the notice may come
    // again.
    ASSERT_TRUE(Choose(kDampingPage, 19044, 0));
    ASSERT_TRUE(Press(kDampingPage, kWrite));
    EXPECT_EQ(host.Commands(), (std::vector<int>{165}));
    // Clearing the host's records leaves the message boxes on record, so the total stays at the
    // one box from the first update.
    EXPECT_EQ(SystemBoxes(kFactoryReset), 1u) << "no notice for the display alone";
}

TEST_P(FlowPagesTest, TheAlarmOutputsGoAsParametersAndTheContactOnlyWhereItIsShown) {
    ASSERT_TRUE(Show(2, 3, kProtectPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 138, 148}));
    host.ClearRecords();
    // Visibility is checked before anything is chosen, and the expected requests below depend on
    // the same flag.
    EXPECT_EQ(Page(kProtectPage).Child(kContact).IsVisible(), GetParam().contactAlarm);
    ASSERT_TRUE(Choose(kProtectPage, kAlarmCurrent, 1));
    if (GetParam().contactAlarm) { ASSERT_TRUE(Choose(kProtectPage, kContact, 1)); }
    ASSERT_TRUE(Press(kProtectPage, kProtectWrite));
    // The alarm current is expected from both plug-ins; parameter 4 follows only where the contact
    // is shown.
    std::vector<CommandBytes> expected = {{149, ByteParameter(3, 1, Length())}};
    if (GetParam().contactAlarm) expected.push_back({149, ByteParameter(4, 1, Length())});
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(List(kProtectPage, kAlarmCurrent).GetCurSel(), 1) << "the echo reaches the record";
}

TEST_P(FlowPagesTest, TheLimitsAreRefusedOnTheWrongSideOfFifty) {
    ASSERT_TRUE(Show(2, 3, kProtectPage));
    Enter(kProtectPage, 19007, "50");
    ui::test::ExpectMessageBox(ui::kIdOk, "报警上限必须大于50%");
    ASSERT_TRUE(Press(kProtectPage, kProtectWrite));
    EXPECT_TRUE(host.Commands().empty());
    // The corrected values are typed into the same open page. 50.5 and 49.5 lie just inside the
    // strict bounds, and both travel in a single 139.
    Enter(kProtectPage, 19007, "50.5");
    Enter(kProtectPage, 19008, "49.5");
    ASSERT_TRUE(Press(kProtectPage, kProtectWrite));
    EXPECT_EQ(host.Commands(), (std::vector<int>{139}));
}

// Hostrane has 8-byte parameters and the contact alarm, Ilvarin 14-byte parameters and no contact.
// The last argument names the runs by the plug-in's word; these names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(VortexLine, FlowPagesTest,
                         ::testing::Values(FlowPlugin{LevelPlugin{"Hostrane", "hostrane"}, 8, true},
                                           FlowPlugin{LevelPlugin{"Ilvarin", "ilvarin"}, 14, false}),
                         [](const ::testing::TestParamInfo<FlowPlugin>& info) { return info.param.plugin.word; });

// ---- Ilvarin's own ----

class IlvarinPagesTest : public VortexPluginFixture<> {
protected:
    IlvarinPagesTest() : VortexPluginFixture<>(LevelPlugin{"Ilvarin", "ilvarin"}) {}
    // Returns the texts in list order, so a comparison covers order and number as well as wording.
    static std::vector<std::string> Items(int control) {
        const ui::ComboBox list(Page(kRangePage).Child(control));
        std::vector<std::string> items;
        for (int i = 0; i < list.GetCount(); ++i) items.push_back(list.GetItemText(i));
        return items;
    }
};

TEST_F(IlvarinPagesTest, ModeThreeListsTheStandardConditionUnitsAndTheirCodeGoesAtOnce) {
    SetFlowMode(3);
    // The PV starts in kg/h, which is not in the list of mode 3, so choosing Nm3/h below is a
    // change from no selection.
    host.State().pvUnit = kKgPerHour;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    EXPECT_EQ(Items(kRangeUnit).front(), "Nm3/d");
    EXPECT_EQ(Items(kFlowUnit),
              (std::vector<std::string>{"Nm3/d", "Nm3/h", "Nm3/m", "Nm3/s", "Nl/h", "Nl/m", "Nl/s"}));
    EXPECT_EQ(Items(kTotalizer), (std::vector<std::string>{"Nm3", "Nl"}));
    ASSERT_TRUE(ui::test::Select(Page(kRangePage).Child(kFlowUnit), 1));
    // Nm3/h is sent as code 19, the same code as m3/h: mode 3 changes the item's name, not its
    // code. The request leaves at the selection, before the write button is pressed.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{44, {kM3PerHour}}, {14, {}}, {15, {}}}));
    host.ClearRecords();
    Page(kRangePage).Child(kUpper).SetText("30");
    ASSERT_TRUE(Press(kRangePage, kWrite));
    // The unit sent at the selection no longer counts as pending, so the update carries just the
    // range.
    EXPECT_EQ(Count(44), 0u) << "no second 44";
    EXPECT_EQ(Count(35), 1u);
}

}  // namespace
}  // namespace vortex_flow_pages_test
