// Pages 5.1 and 5.2 of the target-flow room in-process, at Ulmarin's entries
// against the simulated Ulmarin instrument: the print header in the
// "UlmarinPRINT" section of Data.tva only, the linearity test with the flow
// heads whatever 144 carries, the room's unit names, and the report on a
// recording canvas of 4800 x 6600 units (X(k) = 48 k, Y(k) = 66 k).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_tests/report_pages.h"
#include "pressure/pressure_commands.h"
#include "profile.h"
#include "target/target_commands.h"
#include "tvx/pages/print_info_dlg.h"
#include "tvx/pages/target/target_report_pages.h"
#include "tvx/pages/target/target_table.h"
#include "tvx/pages/target/target_units.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/point_canvas.h"
#include "ui/app.h"

namespace ulmarin::testing {
namespace {

using FlowTest = tvx::pages::target::CLinearityTestDlg;
using plugin_tests::FindOps;
using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;
namespace t = ui::test;

// The question box of page 5.2: its dialog, its text and its two buttons. The left one goes on
// with the write, the right one gives it up.
constexpr int kBoxTemplate = 19025, kBoxText = 19033, kBoxLeft = 19000, kBoxRight = 19002;
constexpr const char* kIncomplete = "数据没有填充完整，确定更改吗？";
// Unit codes as the instrument sends them. The room shows them as "kg/h", "Spcl" and "kPa".
constexpr std::uint8_t kKgPerHour = 75, kSpecial = 253, kKiloPascal = 12;

// Builds the harness setup from the plug-in's own profile, so the pages run with Ulmarin's entries
// and modules but with the decoder and unit names of the target room. The result of Find is
// dereferenced unchecked: button and sub must name an existing entry, such as 5 and 1.
PageSetup UlmarinEntry(int button, int sub) {
    const tvx::plugin::PluginProfile p = ulmarin::Profile();
    return {*p.Find(button, sub), p.resourceModules, "Ulmarin", "ulmarin", 0, &tvx::pages::target::Decoder(),
            &tvx::pages::target::UnitNames()};
}

// Lists the keys of one section in the order they stand in the file, which a lookup by key could
// not show. A key ends at the first equals sign, so "Title=a=b" gives "Title". Lines without one
// are passed over, and a missing section gives an empty list.
std::vector<std::string> KeysInOrder(const std::string& file, const std::string& section) {
    std::vector<std::string> keys;
    bool inside = false;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find('\n', start);
        // The last line may lack its newline. Its end is then the end of the file, and the step
        // past it ends the loop.
        if (end == std::string::npos) end = file.size();
        std::string line = file.substr(start, end - start);
        // The file uses CR LF. With the CR left on, a header line would not equal the bracketed
        // section name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Decided anew at each header, so the next section's header ends the wanted one.
        if (!line.empty() && line[0] == '[') inside = line == "[" + section + "]";
        else if (inside && line.find('=') != std::string::npos) keys.push_back(line.substr(0, line.find('=')));
        start = end + 1;
    }
    return keys;
}

// The common range of 0 to 800 kg/h. The measured value and the range get the same unit, and a
// test that needs another unit overwrites both afterwards.
void FlowRange(tvx::sim::InstrumentState& s) {
    s.lowerRange = 0.0f;
    s.upperRange = 800.0f;
    s.pvUnit = s.rangeUnit = kKgPerHour;
}

// ---- 5.1 ----

class UlmarinLinearityTest : public PageHarness {
protected:
    UlmarinLinearityTest() : PageHarness(UlmarinEntry(5, 1)) {}
    // The cast to a reference throws if the harness has opened a page of another class, so a wrong
    // entry fails at once.
    FlowTest& Test() { return dynamic_cast<FlowTest&>(Page()); }
    // Draws the report page straight onto a recording canvas, without a printer or preview, and
    // returns the drawing operations for searching by text.
    std::vector<ui::DrawOp> Report() {
        tvx::plugin::testing::PointCanvas canvas(plugin_tests::kReportPage, plugin_tests::kReportDpi);
        Test().DrawReportPage(canvas, ui::PrintInfo{});
        return canvas.Ops();
    }
    // The same text may be drawn more than once, so each match is tried until one has exactly this
    // left and top corner.
    static bool DrawnAt(const std::vector<ui::DrawOp>& ops, const std::string& text, int x, int y) {
        for (const ui::DrawOp& o : FindOps(ops, "text", text))
            if (o.rect.left == x && o.rect.top == y) return true;
        return false;
    }
    // Gives access to Data.tva. Calls that name no section work on Ulmarin's own print section.
    plugin_tests::ReportSettings settings{ulmarin::kPrintSection};
};

TEST_F(UlmarinLinearityTest, TheHeadsAreTheFlowsWhateverTheMediumAndTheReadIs144Then14And15) {
    // Two known media and the unlisted 7: all three must give the same heads on the page and in
    // the report.
    for (std::uint8_t medium : {0, 1, 7}) {
        SCOPED_TRACE(static_cast<int>(medium));
        Open([medium](tvx::sim::InstrumentState& s) {
            FlowRange(s);
            tvx::sim::target::TargetData d;
            d.medium = medium;
            tvx::sim::target::SetTargetData(s, d);
        });
        Show();
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{144, 14, 15}));
        EXPECT_EQ(Shown(FlowTest::kActualHead), "实际流量");
        EXPECT_EQ(Shown(FlowTest::kMeasuredHead), "测量流量");
        EXPECT_EQ(Shown(FlowTest::kPressureMode), "实际流量");
        EXPECT_EQ(Shown(FlowTest::kUpperUnit), "kg/h");
        const auto ops = Report();
        // In the canvas units this is X(28) = 1344 and Y(62) = 4092. The second head stands in the
        // same line at X(41) = 1968.
        EXPECT_TRUE(DrawnAt(ops, "实际流量", 1344, 4092));
        EXPECT_TRUE(DrawnAt(ops, "测量流量", 1968, 4092));
    }
}

TEST_F(UlmarinLinearityTest, TheTheoreticalCurrentTakesTheWholePercent) {
    Open([](tvx::sim::InstrumentState& s) {
        FlowRange(s);
        // One reading that fits 12.5 % exactly: 100 of 800 kg/h, and 6 mA on the 4 to 20 mA scale.
        tvx::sim::pressure::ScriptLoopReadings(s, {{100.0f, 6.0f}});
    });
    Show();
    // Removes the commands of the opening read, so that only the 1 and 2 of the acquisition remain
    // to be compared.
    Instrument().ClearRecords();
    Test().SetItemText(FlowTest::kPercent[1], "12.5");
    ASSERT_TRUE(t::Click(Page(), FlowTest::kAcquire[1]));
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Shown(FlowTest::kPressure[1]), "100.000");
    // 4 + 16 x 0.125 = 6.000 mA. Cutting the entry to 12 % would give 5.920 mA and an error of
    // 0.500 instead of zero.
    EXPECT_EQ(Shown(FlowTest::kTheoreticalCurrent[1]), "6.000");
    EXPECT_EQ(Shown(FlowTest::kError[1]), "0.000");
}

TEST_F(UlmarinLinearityTest, TheUnitsAreTheRoomsNames) {
    const struct {
        std::uint8_t unit;
        const char* name;
    } cases[] = {{kSpecial, "Spcl"}, {kKiloPascal, "kPa"}, {kKgPerHour, "kg/h"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open([&c](tvx::sim::InstrumentState& s) {
            FlowRange(s);
            // Has to follow FlowRange, which sets both units to kg/h.
            s.pvUnit = s.rangeUnit = c.unit;
        });
        Show();
        EXPECT_EQ(Shown(FlowTest::kUpperUnit), c.name);
        EXPECT_EQ(Shown(FlowTest::kLowerUnit), c.name);
        // Holds when the range text with the unit's name occurs somewhere in the fifth header
        // line.
        EXPECT_EQ(Test().LevelLines()[4].find(std::string("0.000 ～ 800.000  ") + c.name) == std::string::npos, false)
            << Test().LevelLines()[4];
    }
}

TEST_F(UlmarinLinearityTest, OnlyTheOtherSectionInDataTvaReadsZeroAndAnErrorFails) {
    // Fills only a foreign section. Its precision of 0.5 would let an error of 0.1 pass, so the
    // failing verdict below also shows that it was not used.
    settings.Write("[NalbetPRINT]\r\nTitle=液位报告\r\nPrecision=0.5\r\nTitle01=制造单位\r\n");
    Open(FlowRange);
    Show();
    const auto& lines = Test().LevelLines();
    // Label and value are two missing keys, each read as "0.000" and joined by the wide colon.
    EXPECT_EQ(lines[0], "0.000：0.000");
    EXPECT_EQ(lines[1], "0.000：0.000");
    EXPECT_EQ(lines[7], "0.000：     0.000");
    const std::vector<std::string> percents{"0", "25", "50", "75", "100"};
    const std::vector<std::string> errors{"0.000", "0.100", "0.000", "0.000", "0.000"};
    for (std::size_t i = 0; i < percents.size(); ++i) {
        Test().SetItemText(FlowTest::kPercent[i], percents[i]);
        Test().SetItemText(FlowTest::kError[i], errors[i]);
    }
    // With the precision read as 0.000, the single 0.100 in the second row is enough to fail the
    // test. The failed test still gives a report.
    ASSERT_EQ(Test().CheckTestData(), 1);
    EXPECT_EQ(Test().Verdict(), "不合格");
    const auto ops = Report();
    EXPECT_FALSE(FindOps(ops, "text", "不合格").empty()) << "the report is drawn";
    EXPECT_EQ(settings.Key("Title", "NalbetPRINT"), "液位报告") << "the other section is left alone";
}

// ---- 5.2 ----

class UlmarinPrintHeaderTest : public PageHarness {
protected:
    UlmarinPrintHeaderTest() : PageHarness(UlmarinEntry(5, 2)) {}
    // Notes the question's text and clicks the given button. It must be called before Write,
    // because the box is modal and is answered while the click on the write button is still
    // running.
    void Answer(int button) {
        t::OnModal(kBoxTemplate, [this, button](ui::Dialog& box) {
            questions.push_back(box.GetItemText(kBoxText));
            t::Click(box, button);
        });
    }
    // A failed ASSERT in a helper leaves only the helper, so the test goes on with its own checks
    // after it.
    void Write() { ASSERT_TRUE(t::Click(Page(), tvx::pages::CPrintInfoDlg::kWriteButton)); }
    plugin_tests::ReportSettings settings{ulmarin::kPrintSection};
    std::vector<std::string> questions;
};

// The expected file order, with the contents stored only for 6 to 8. The tests compare the
// sequence as well as its length of seventeen.
const std::vector<std::string> kWriteOrder{"Title",   "Manufacture", "Model",   "Precision", "People",  "PeopleNo",
                                           "Title01", "Title02",     "Title03", "Title04",   "Title05", "Title06",
                                           "Title07", "Title08",     "Content6", "Content7", "Content8"};

TEST_F(UlmarinPrintHeaderTest, TheWriteStoresTheSeventeenKeysOfUlmarinPrintInOrder) {
    settings.Write("[NalbetPRINT]\r\nTitle=液位报告\r\n");
    Open([](tvx::sim::InstrumentState& s) {
        FlowRange(s);
        s.message = "FT 0042";
    });
    Show();
    // Command 12 reads the message and 15 the range. No other command is needed for the header.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{12, 15}));
    EXPECT_EQ(Shown(19017), "0.000") << "the Nalbet section is not read";
    EXPECT_EQ(Shown(19052), "精度");
    EXPECT_EQ(Shown(19013), "0.000 ～ 800.000  kg/h");
    Write();
    // Fields without a stored key read "0.000" and count as filled, so the write asks nothing.
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(KeysInOrder(settings.Read(), ulmarin::kPrintSection), kWriteOrder);
    EXPECT_EQ(settings.Key("Title03"), "精度");
    EXPECT_EQ(settings.Key("Title", "NalbetPRINT"), "液位报告");
}

TEST_F(UlmarinPrintHeaderTest, AnIncompleteHeaderAsksAndIsStoredOnlyAfterTheGoOnButton) {
    settings.WriteHeader("Title=靶式流量计校准报告\r\n");
    Open(FlowRange);
    Show();
    EXPECT_EQ(Shown(19017), "靶式流量计校准报告");
    // One emptied field is enough to make the header incomplete.
    Page().SetItemText(19017, "");
    Answer(kBoxRight);
    Write();
    EXPECT_EQ(settings.Key("Title"), "靶式流量计校准报告") << "退出";
    // The page still holds the empty title after the first answer, so the second write asks again
    // and this time stores it.
    Answer(kBoxLeft);
    Write();
    // Two copies of the same text: one question for each write.
    EXPECT_EQ(questions, std::vector<std::string>(2, kIncomplete));
    EXPECT_EQ(settings.Key("Title"), "");
    // An empty title could also mean a missing key. The full count shows that the key was written
    // with an empty value.
    EXPECT_EQ(KeysInOrder(settings.Read(), ulmarin::kPrintSection).size(), kWriteOrder.size());
}

}  // namespace
}  // namespace ulmarin::testing
