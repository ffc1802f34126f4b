// Pages 5.1 and 5.2 in-process at Brevant's and Dalvine's entries against
// their simulated instruments: each plug-in's print header in its own
// section of one Data.tva, the linearity test with the flow heads, the
// room's unit names and the report on a recording canvas of 4800 x 6600
// units (X(k) = 48 k, Y(k) = 66 k).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "plugin_tests/report_pages.h"
#include "plugins/Brevant/src/profile.h"
#include "plugins/Dalvine/src/profile.h"
#include "pressure/pressure_commands.h"
#include "tvx/pages/print_info_dlg.h"
#include "tvx/pages/target/target_report_pages.h"
#include "tvx/pages/target/target_table.h"
#include "tvx/pages/target/target_units.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/point_canvas.h"
#include "ui/app.h"

namespace brevant_dalvine_report_pages_test {
namespace {

using FlowTest = tvx::pages::target::CLinearityTestDlg;
using plugin_tests::FindOps;
using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;
namespace t = ui::test;

constexpr std::uint8_t kKgPerHour = 75, kCubicMetrePerHour = 19;

// One plug-in of the pair: its model word, instrument, profile and section.
struct FlowPlugin {
    const char* word;
    const char* model;
    tvx::plugin::PluginProfile (*profile)();
    const char* section;
    // Names the neighbour's section, so that the 5.2 test can put it in the same file and check
    // that it survives a write.
    const char* otherSection;
    // gtest finds this by argument-dependent lookup and prints the word in its messages; without
    // it the struct would appear as raw bytes.
    friend void PrintTo(const FlowPlugin& p, std::ostream* os) { *os << p.word; }
};

const FlowPlugin kPlugins[] = {
    {"Brevant", "brevant", &brevant::Profile, brevant::kPrintSection, dalvine::kPrintSection},
    {"Dalvine", "dalvine", &dalvine::Profile, dalvine::kPrintSection, brevant::kPrintSection}};

// Looks up the page's entry by button and sub-entry in a freshly built profile. The result of Find
// is dereferenced directly, so the pair must exist in both plug-ins' profiles.
PageSetup Entry(const FlowPlugin& plugin, int button, int sub) {
    const tvx::plugin::PluginProfile p = plugin.profile();
    return {*p.Find(button, sub), p.resourceModules, plugin.word, plugin.model, 0, &tvx::pages::target::Decoder(),
            &tvx::pages::target::UnitNames()};
}

// Sets the measured value and the range to the same unit code, so the page has one unit to name
// beside 0 to 50.
void FlowRange(tvx::sim::InstrumentState& s, std::uint8_t unit) {
    s.lowerRange = 0.0f;
    s.upperRange = 50.0f;
    s.pvUnit = s.rangeUnit = unit;
}

// gtest appends this to each test name, which must be unique and free of spaces and punctuation;
// the model words meet both rules.
std::string Name(const ::testing::TestParamInfo<FlowPlugin>& info) { return info.param.word; }

// ---- 5.1 ----

class FlowLinearityTest : public PageHarness, public ::testing::WithParamInterface<FlowPlugin> {
protected:
    // GetParam is static and gtest sets the parameter before it builds the fixture, so it can
    // already be used while the first base is initialised.
    FlowLinearityTest() : PageHarness(Entry(GetParam(), 5, 1)) {}
    // The cast to a reference throws std::bad_cast if the entry opened a page of another class, so
    // a wrong entry fails the test at once.
    FlowTest& Test() { return dynamic_cast<FlowTest&>(Page()); }
    // Draws on a new canvas at each call, so the returned operations belong to this one drawing.
    std::vector<ui::DrawOp> Report() {
        tvx::plugin::testing::PointCanvas canvas(plugin_tests::kReportPage, plugin_tests::kReportDpi);
        Test().DrawReportPage(canvas, ui::PrintInfo{});
        return canvas.Ops();
    }
    plugin_tests::ReportSettings settings{GetParam().section};
};

INSTANTIATE_TEST_SUITE_P(Plugins, FlowLinearityTest, ::testing::ValuesIn(kPlugins), Name);

TEST_P(FlowLinearityTest, FortyPercentOfZeroToFiftyIsTwentyUnderTheFlowHeads) {
    struct Case {
        std::uint8_t unit;
        const char* name;
    };
    const Case cases[] = {{kKgPerHour, "kg/h"}, {kCubicMetrePerHour, "m3/h"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Title05 supplies the label with which the report's range line is expected to begin
        // further down.
        settings.WriteHeader("Title05=测量范围\r\n");
        Open([&c](tvx::sim::InstrumentState& s) {
            FlowRange(s, c.unit);
            // One reading is enough for the single acquisition below: 40 % of 0 to 50 is 20.0, and
            // the matching current is 4 + 16 x 0.40 = 10.4.
            tvx::sim::pressure::ScriptLoopReadings(s, {{20.0f, 10.4f}});
        });
        Show();
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{144, 14, 15}));
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
        EXPECT_EQ(Shown(FlowTest::kActualHead), "实际流量");
        EXPECT_EQ(Shown(FlowTest::kMeasuredHead), "测量流量");
        EXPECT_EQ(Shown(FlowTest::kPressureMode), "实际流量");
        EXPECT_EQ(Shown(FlowTest::kUpperUnit), c.name);
        EXPECT_EQ(Shown(FlowTest::kLowerUnit), c.name);
        // Drops the commands of the show; otherwise 144, 14 and 15 would still stand before the 1
        // and 2 expected from the acquisition.
        Instrument().ClearRecords();
        // Index 2 is the third row in each of the id arrays. The percentage goes in before the
        // click, as the expected 20.000 and 10.400 follow from it.
        Test().SetItemText(FlowTest::kPercent[2], "40");
        ASSERT_TRUE(t::Click(Page(), FlowTest::kAcquire[2]));
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{1, 2}));
        EXPECT_EQ(Shown(FlowTest::kPressure[2]), "20.000");
        EXPECT_EQ(Shown(FlowTest::kTheoreticalCurrent[2]), "10.400");
        // The report's range line ends with the unit's name.
        EXPECT_EQ(Test().LevelLines()[4], std::string("测量范围：  0.000 ～ 50.000  ") + c.name);
        const auto ops = Report();
        EXPECT_FALSE(FindOps(ops, "text", "实际流量").empty());
        EXPECT_FALSE(FindOps(ops, "text", "测量流量").empty());
        EXPECT_FALSE(FindOps(ops, "text", "20.000").empty());
    }
}

// ---- 5.2 ----

class FlowPrintHeaderTest : public PageHarness, public ::testing::WithParamInterface<FlowPlugin> {
protected:
    FlowPrintHeaderTest() : PageHarness(Entry(GetParam(), 5, 2)) {}
    plugin_tests::ReportSettings settings{GetParam().section};
};

INSTANTIATE_TEST_SUITE_P(Plugins, FlowPrintHeaderTest, ::testing::ValuesIn(kPlugins), Name);

TEST_P(FlowPrintHeaderTest, TheWriteKeepsTheOtherPluginsSectionByteForByte) {
    // The other section stands first in the file, so it can be compared later as a plain prefix.
    // It shares the key Title with the tested section, so a write that ignored sections would
    // change it.
    const std::string other = std::string("[") + GetParam().otherSection +
                              "]\r\nTitle=另一份报告\r\nPrecision=1.0\r\nTitle01=制造单位\r\n";
    settings.Write(other + "[" + GetParam().section + "]\r\nTitle=靶式流量计校准报告\r\n");
    Open([](tvx::sim::InstrumentState& s) { FlowRange(s, kKgPerHour); });
    Show();
    EXPECT_EQ(Shown(19017), "靶式流量计校准报告");
    EXPECT_EQ(Shown(19013), "0.000 ～ 50.000  kg/h");
    Page().SetItemText(19017, "新报告");
    ASSERT_TRUE(t::Click(Page(), tvx::pages::CPrintInfoDlg::kWriteButton));
    EXPECT_EQ(settings.Key("Title"), "新报告");
    const std::string file = settings.Read();
    // Compares other.size() bytes, not characters, so a changed line end, key order or encoding
    // fails as well as a changed value.
    EXPECT_EQ(file.substr(0, other.size()), other) << "the other plug-in's section untouched";
    EXPECT_EQ(settings.Key("Title", GetParam().otherSection), "另一份报告");
}

}  // namespace
}  // namespace brevant_dalvine_report_pages_test
