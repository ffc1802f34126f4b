// Page 5.1 in-process against the simulated instrument: the theoretical
// current, an acquisition and its refusals, the read of the compensation
// summary, the print checks, and the calibration report drawn on a
// recording canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "controls/message_box.h"
#include "pressure/pressure_commands.h"
#include "program_folder.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/ini/ini.h"
#include "tvx/pages/linearity_test_dlg.h"
#include "tvx/plugin/testing/damaged_files.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/point_canvas.h"

namespace tvx::pages {
namespace {

using plugin::testing::PageSetup;
using P = CLinearityTestDlg;
namespace simp = sim::pressure;

// Function 0 is linear, 4 + 0.16 times the percent: 25 % gives 8.0. Its ends are held, since -1 %
// would be 3.84 and becomes 3.9, and 110 % would be 21.6 and becomes 21.0. Function 1 takes the
// root of the fraction in the cases from 1 % up: 25 % gives 4 + 16 x 0.5 = 12.
TEST(LinearityTheoreticalCurrent, LinearAndSquareRootWithTheirLimits) {
    // Near zero function 1 starts on the straight line: 0.5 % gives 4 + 0.16 x 0.5 = 4.08. At 0.7
    // % the line would give 4.112 and the root 5.339; the expected 4.768 lies between them and
    // pins the transition. Below 0 % this function stops at 4.0, not at 3.9.
    const struct {
        int function;
        float percent;
        float mA;
    } cases[] = {
        {0, 25.0f, 8.0f},   {0, -1.0f, 3.9f},  {0, 110.0f, 21.0f}, {0, 0.0f, 4.0f},
        {1, 25.0f, 12.0f},  {1, 0.5f, 4.08f},  {1, 0.7f, 4.768f},  {1, 1.0f, 5.6f},
        {1, 50.0f, 15.314f}, {1, -3.0f, 4.0f}, {1, 110.0f, 20.781f},
    };
    for (const auto& c : cases) {
        const auto t = P::TheoreticalCurrent(c.percent, c.function);
        // Stops before the line below reads an empty result.
        ASSERT_TRUE(t) << c.function << " " << c.percent;
        EXPECT_NEAR(*t, c.mA, 0.0006) << c.function << " " << c.percent;
    }
    // An unknown function gives no current at all, which the page turns into a refusal instead of
    // a guess.
    EXPECT_FALSE(P::TheoreticalCurrent(25.0f, 2));
    EXPECT_FALSE(P::TheoreticalCurrent(25.0f, 250));
}

// Opens page 5.1 alone in the test process. Rows can be filled in two ways: Acquire goes through
// the button and the instrument, while Cell and Rows write the controls directly, which lets a
// test set up errors that no reading has to produce.
class LinearityPageTest : public plugin::testing::PageHarness {
protected:
    // The header options are a parameter so that a derived fixture can run the same page with
    // another section and other fonts.
    explicit LinearityPageTest(PrintHeaderOptions options = PrintHeaderOptions{"Kestrin_RP_PRINT"})
        : PageHarness(PageSetup{{5, 1, P::kDialogId, "CLinearityTestDlg", &plugin::MakePage<CLinearityTestDlg>,
                                 plugin::HideRule::WhenVisible, plugin::PageOptions::Of(std::move(options))},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {
        NameSection("IDD_DIALOG5_1_001");
    }
    P& Test() { return dynamic_cast<P&>(Page()); }
    // A failed assertion here leaves only this helper, and the test goes on with the row as it is.
    void Acquire(int row) { ASSERT_TRUE(ui::test::Click(Test(), P::kAcquire[static_cast<std::size_t>(row)])); }
    void Cell(const P::RowIds& column, int row, const std::string& text) {
        Test().SetItemText(column[static_cast<std::size_t>(row)], text);
    }
    std::string CellText(const P::RowIds& column, int row) {
        return Shown(column[static_cast<std::size_t>(row)]);
    }
    // Rows as typed: the percents, and the errors as an acquisition left them.
    void Rows(const std::vector<std::string>& percents, const std::vector<std::string>& errors) {
        for (int i = 0; i < P::kRows; ++i) {
            const auto k = static_cast<std::size_t>(i);
            Cell(P::kPercent, i, k < percents.size() ? percents[k] : "");
            Cell(P::kError, i, k < errors.size() ? errors[k] : "");
        }
    }
    // The next notice box answered with its one button and counted.
    static void AnswerNotice(int& count) {
        ui::test::OnModal(controls::kMessageBoxDialogId, [&count](ui::Dialog& box) {
            ++count;
            ui::test::Click(box, controls::kMessageBoxMiddleId);
        });
    }
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> out;
        for (const auto& b : ui::test::MessageBoxes()) out.push_back(b.text);
        return out;
    }
    // The report on a 4800 x 6600 page.
    std::vector<ui::DrawOp> Report() {
        plugin::testing::PointCanvas canvas(ui::Size{4800, 6600}, 600);
        Test().DrawReportPage(canvas, ui::PrintInfo{});
        // The curve is the first polyline (the seal's follows it).
        curve = canvas.polylines.empty() ? std::vector<ui::Point>{} : canvas.polylines.front();
        return canvas.Ops();
    }
    std::vector<ui::Point> curve;
    // Returns all matches, so a test can tell a missing text from one drawn twice.
    static std::vector<ui::DrawOp> Texts(const std::vector<ui::DrawOp>& ops, const std::string& text) {
        std::vector<ui::DrawOp> out;
        for (const auto& o : ops)
            if (o.op == "text" && o.text == text) out.push_back(o);
        return out;
    }

    report_tests::ProgramFolderCopy folder;
};

// The first 202 tells whether a compensation was done, and only then is a second one sent. The
// progress is announced as three steps in both cases, so the extra request doesn't change it.
TEST_F(LinearityPageTest, ShowingReadsTheRangeAndTheCompensationSummaryAnnouncingThree) {
    const struct {
        const char* what;
        bool compensated;
        std::vector<int> commands;
        int boxes;
    } cases[] = {
        {"no compensation", false, {14, 15, 202}, 0},
        {"compensation done", true, {14, 15, 202, 202}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens the page anew with an instrument state of its own.
        Open([&](sim::InstrumentState& s) {
            if (c.compensated) simp::SetTempCompSummary(s, 3, 5);
            s.upperRange = 160.0f;
            s.damping = 0.25f;
        });
        Show();
        EXPECT_EQ(Instrument().Commands(), c.commands);
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
        EXPECT_EQ(Test().TempCompDone(), c.compensated ? 1 : 0);
        EXPECT_EQ(Shown(P::kUpperRange), "160.000");
        EXPECT_EQ(Shown(P::kDamping), "0.250");
        EXPECT_EQ(Shown(P::kUpperUnit), "kPa");
        EXPECT_EQ(Shown(P::kOutputFunction), "线性");
        // The defaults fill five rows up to 100 % and leave the sixth row empty for the user.
        EXPECT_EQ(CellText(P::kPercent, 4), "100");
        EXPECT_EQ(CellText(P::kPercent, 5), "");
    }
}

// Command 15 fails, yet both 202 requests still follow and the compensation is known afterwards.
// The failure is reported once for the whole read, not once for each command.
TEST_F(LinearityPageTest, AFailedReadGoesOnWithTheBlocksAndShowsOneBox) {
    Open([](sim::InstrumentState& s) { simp::SetTempCompSummary(s, 3, 5); });
    // Only 15 is silent. The options test shows the other case, where a silent 14 keeps 15 from
    // being sent.
    Instrument().SetSilent({15});
    int boxes = 0;
    ui::test::OnModal(controls::kMessageBoxDialogId, [&](ui::Dialog& box) {
        ++boxes;
        ui::test::Click(box, controls::kMessageBoxMiddleId);   // a notice's one button
    });
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{14, 15, 202, 202}));
    EXPECT_EQ(Test().TempCompDone(), 1);
    EXPECT_EQ(boxes, 1);
}

// One scripted reading is taken at 25 %. Its pressure and its current deviate by different
// amounts, so the error shows which of the two it was computed from.
TEST_F(LinearityPageTest, AnAcquisitionShowsThePressureTheCurrentsAndTheError) {
    Open([](sim::InstrumentState& s) { simp::ScriptLoopReadings(s, {{25.02f, 8.016f}}); });
    Show();
    // Forgets the commands of the showing, so only those of the acquisition are compared.
    Instrument().ClearRecords();
    Acquire(1);   // 25 %
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
    // The nominal pressure, computed from the percent and the range; the next line has the
    // measured one.
    EXPECT_EQ(CellText(P::kPressure, 1), "25.000");
    EXPECT_EQ(CellText(P::kMeasuredPressure, 1), "25.020");
    EXPECT_EQ(CellText(P::kTheoreticalCurrent, 1), "8.000");
    EXPECT_EQ(CellText(P::kMeasuredCurrent, 1), "8.016");
    // From the currents: (8.016 - 8.000) / 16 mA is 0.1 % of the span. The pressures would have
    // given 0.02 %.
    EXPECT_EQ(CellText(P::kError, 1), "0.100");
}

// An acquisition that gives no reading: a silent command 2, or a current
// that is no number.
struct FailedReading {
    const char* what;
    bool silent;
    sim::LoopReading reading;
};
// The second entry is answered properly by the instrument, but its current can't be used for an
// error.
const FailedReading kFailedReadings[] = {
    {"command 2 unanswered", true, {25.0f, 8.0f}},
    {"a current that is not a number", false, {25.0f, std::numeric_limits<float>::quiet_NaN()}},
};

// The row has no results yet here; the next test covers a row that already had some.
TEST_F(LinearityPageTest, AFailedOrNonNumericReadingLeavesTheResultsAsTheyWere) {
    for (const FailedReading& c : kFailedReadings) {
        SCOPED_TRACE(c.what);
        Open([&](sim::InstrumentState& s) { simp::ScriptLoopReadings(s, {c.reading}); });
        // Command 2 isn't part of the showing's read, so silencing it beforehand doesn't disturb
        // the page's start.
        if (c.silent) Instrument().SetSilent({2});
        Show();
        int boxes = 0;
        AnswerNotice(boxes);
        Acquire(1);
        EXPECT_EQ(boxes, 1);
        // Only the measurements are missing: the nominal pressure comes from the percent and needs
        // no answer.
        EXPECT_EQ(CellText(P::kPressure, 1), "25.000");   // the computed input stays
        EXPECT_EQ(CellText(P::kMeasuredCurrent, 1), "");
        EXPECT_EQ(CellText(P::kError, 1), "");
    }
}

// An old result beside a failed measurement would look like a new one, on the screen and in print.
TEST_F(LinearityPageTest, AFailedAcquisitionAfterAGoodOneEmptiesTheRowAndItsReportLine) {
    // The columns an acquisition fills from the reading or for comparison with it. The nominal
    // pressure is not among them since it stays.
    const std::array<const P::RowIds*, 4> results{&P::kMeasuredPressure, &P::kTheoreticalCurrent, &P::kMeasuredCurrent,
                                                  &P::kError};
    for (const FailedReading& c : kFailedReadings) {
        SCOPED_TRACE(c.what);
        // The good reading is taken by the first click and the bad one by the second.
        Open([&](sim::InstrumentState& s) { simp::ScriptLoopReadings(s, {{25.02f, 8.016f}, c.reading}); });
        Show();
        Acquire(1);
        ASSERT_EQ(CellText(P::kError, 1), "0.100");
        const std::vector<ui::DrawOp> before = Report();
        // Proves that the texts are in the report to begin with; otherwise their absence below
        // would show nothing.
        for (const char* text : {"25.020", "8.016", "0.100"}) ASSERT_EQ(Texts(before, text).size(), 1u) << text;
        // Set only after the first acquisition, which needs an answer to command 2.
        if (c.silent) Instrument().SetSilent({2});
        int boxes = 0;
        AnswerNotice(boxes);
        Acquire(1);
        EXPECT_EQ(boxes, 1);
        for (const P::RowIds* column : results) EXPECT_EQ(CellText(*column, 1), "");
        // Drawn anew, because the report takes its rows from the page's state at the time of
        // drawing.
        const std::vector<ui::DrawOp> after = Report();
        for (const char* text : {"25.020", "8.016", "0.100"}) EXPECT_TRUE(Texts(after, text).empty()) << text;
    }
}

// In this mode the user enters the pressure and the percent is computed, so the two columns change
// roles.
TEST_F(LinearityPageTest, PressureModeGivesThePercentOfTheRange) {
    Show();
    ASSERT_TRUE(ui::test::Click(Test(), P::kPressureMode));
    EXPECT_TRUE(Test().GetEdit(P::kPercent[0]).IsReadOnly());
    EXPECT_FALSE(Test().GetEdit(P::kPressure[0]).IsReadOnly());
    // Switching the mode removes the default percent, which would otherwise stand beside a
    // pressure it doesn't belong to.
    EXPECT_EQ(CellText(P::kPercent, 0), "");
    Cell(P::kPressure, 0, "25");
    Acquire(0);
    // On a range of 0 to 100 a pressure of 25 is 25 %. The three decimals show it was computed; a
    // default reads plain 0 or 25.
    EXPECT_EQ(CellText(P::kPercent, 0), "25.000");
    EXPECT_EQ(CellText(P::kTheoreticalCurrent, 0), "8.000");
    // A read puts the defaults back, read-only, and empties the pressures.
    ASSERT_TRUE(ui::test::Click(Test(), P::kReadButton));
    EXPECT_EQ(CellText(P::kPercent, 0), "0");
    EXPECT_EQ(CellText(P::kPressure, 0), "");
    // The mode itself outlives the read: the percents are back, but still can't be typed.
    EXPECT_TRUE(Test().GetEdit(P::kPercent[0]).IsReadOnly());
}

// Each case must raise exactly one box before any command goes out. The inputs cover both modes;
// the last two rows have a good input and fail later, one on the range and one on the current.
TEST_F(LinearityPageTest, RefusedAcquisitionsSendNothingAndLeaveTheResultsEmpty) {
    // A comma is no decimal point, so 1,5 is refused as a number. Blanks alone count as empty and
    // get the text for an empty entry, not the one for a bad number.
    const struct {
        const char* what;
        bool pressureMode;
        std::string input;
        int function;
        float urv;
        const char* box;
    } cases[] = {
        {"empty percent", false, "", 0, 100.0f, P::kPercentEmptyText},
        {"blank percent", false, "  ", 0, 100.0f, P::kPercentEmptyText},
        {"percent not a number", false, "abc", 0, 100.0f, P::kPercentRangeText},
        {"empty pressure", true, "", 0, 100.0f, P::kPressureEmptyText},
        {"pressure not a number", true, "1,5", 0, 100.0f, P::kPressureWrongText},
        {"URV equal to LRV", true, "25", 0, 0.0f, P::kEqualRangeText},
        {"no rule for the current", false, "25", 2, 100.0f, P::kNoCurrentRuleText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open([&](sim::InstrumentState& s) {
            s.transferFunction = static_cast<std::uint8_t>(c.function);
            s.upperRange = c.urv;
            s.lowerRange = 0.0f;
        });
        Show();
        if (c.pressureMode) {
            ASSERT_TRUE(ui::test::Click(Test(), P::kPressureMode));
        }
        Cell(c.pressureMode ? P::kPressure : P::kPercent, 2, c.input);
        // Stands for the result of an earlier acquisition, so the end of the case can tell a kept
        // row from an emptied one.
        Cell(P::kError, 2, "0.100");   // an earlier result goes
        Instrument().ClearRecords();
        // Drops what the earlier case left, and the failure handler is set again after it, so an
        // unexpected box fails this case by name.
        ui::test::ClearScripts();
        ui::test::SetFailureHandler([](const std::string& what) { ADD_FAILURE() << "ui: " << what; });
        ui::test::ExpectMessageBox(ui::kIdOk, c.box);
        Acquire(2);
        // The refusal must not cost the instrument a request.
        EXPECT_TRUE(Instrument().Commands().empty());
        ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
        EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "警告");
        // A refused input leaves the row as it was; a refused rule empties its results.
        const bool inputRefused = c.input.empty() || c.input == "  " || c.input == "abc" || c.input == "1,5";
        EXPECT_EQ(CellText(P::kError, 2), inputRefused ? "0.100" : "");
    }
}

// The percents may rise, fall or stay equal but not turn back, and must lie within 0 and 110, both
// allowed. Order and range are checked independently and each has its box. Every row with a
// percent needs an error.
TEST_F(LinearityPageTest, PrintChecksOrderRangeAndAcquiredRows) {
    // Five acquired rows. A sixth row typed without an error of its own is thereby not acquired.
    const std::vector<std::string> done{"0.0", "0.0", "0.0", "0.0", "0.0"};
    // In the case below 0, the step from 0 to -1 falls and the step to 50 rises, so the order box
    // comes first and the range box second.
    const struct {
        const char* what;
        std::vector<std::string> percents;
        std::vector<std::string> errors;
        std::vector<std::string> boxes;   // empty: the preview opens
        int rows;
    } cases[] = {
        {"rising", {"0", "25", "50", "75", "100"}, done, {}, 5},
        {"rising, then 50", {"0", "25", "50", "75", "100", "50"}, {"0", "0", "0", "0", "0", "0"}, {P::kOrderText}, 6},
        {"100 down to 0", {"100", "75", "50", "25", "0"}, done, {}, 5},
        {"five equal values", {"50", "50", "50", "50", "50"}, done, {}, 5},
        {"110 passes", {"0", "25", "50", "75", "110"}, done, {}, 5},
        {"110.1", {"0", "25", "50", "75", "110.1"}, done, {P::kPercentRangeText}, 5},
        {"below 0 and out of order", {"0", "-1", "50", "75", "100"}, done, {P::kOrderText, P::kPercentRangeText}, 5},
        {"row 6 typed, not acquired", {"0", "25", "50", "75", "100", "100.5"}, done, {P::kNotAcquiredText}, 6},
        {"row 3 not acquired", {"0", "25", "50", "75", "100"}, {"0", "0", "", "0", "0"}, {P::kNotAcquiredText}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        Show();
        Rows(c.percents, c.errors);
        ui::test::ClearScripts();
        ui::test::SetFailureHandler([](const std::string& what) { ADD_FAILURE() << "ui: " << what; });
        // Prepared in the order in which they must open.
        for (const auto& b : c.boxes) ui::test::ExpectMessageBox(ui::kIdOk, b);
        if (c.boxes.empty()) ui::test::ExpectPrintPreview(false);
        ASSERT_TRUE(ui::test::Click(Test(), P::kPrintButton));
        // The exact list catches a box too many as well as a wrong order.
        EXPECT_EQ(BoxTexts(), c.boxes);
        // Rows are counted by their percents, whether acquired or not: row 3 without an error
        // still leaves 5.
        EXPECT_EQ(Test().RowCount(), c.rows);
        // A single refusal is enough to keep the page from being drawn.
        EXPECT_EQ(ui::test::PrintPagesDrawn().size(), c.boxes.empty() ? 1u : 0u);
    }
}

// Positions are in hundredths of the page, 48 device units across and 66 down. The curve's zero
// line is at 45 down and the precision mark at 37; the range runs from 22 to 82 across.
TEST_F(LinearityPageTest, TheReportsCurveAxesAndTableOnAPageOf4800By6600) {
    folder.WriteData("[Kestrin_RP_PRINT]\nPrecision=0.5\nTitle=校准报告\n");
    Show();
    Rows({"0", "25", "50", "75", "100"}, {"0.000", "0.500", "3.0", "-0.3", "0.2"});
    // Too long for its table cell, to show where the text is cut.
    Cell(P::kPressure, 0, "123456789012");
    Cell(P::kPercent, 5, "");
    // An error beyond the precision doesn't stop the report. It shows in the verdict instead.
    ASSERT_EQ(Test().CheckTestData(), 1);
    EXPECT_FLOAT_EQ(Test().PlotError(2), 0.7f);
    const auto ops = Report();
    // Points by row: 0 % on the axis at the zero line, +precision at its
    // mark, 3.0 at the clip 0.7 (11.2 units above the zero line), 100 % at X(82).
    ASSERT_EQ(curve.size(), 5u);
    // 0 % at 22 x 48 = 1056 and no error at 45 x 66 = 2970.
    EXPECT_EQ(curve[0], (ui::Point{1056, 2970}));
    // 25 % is 15 units on, 37 x 48 = 1776; an error equal to the precision is 8 units up, 37 x 66
    // = 2442.
    EXPECT_EQ(curve[1], (ui::Point{1776, 2442}));
    // The clipped 0.7 is 0.7 / 0.5 x 8 = 11.2 units up, and 33.8 x 66 = 2230.8 is cut to 2230.
    EXPECT_EQ(curve[2], (ui::Point{2496, 2230}));
    // -0.3 is 4.8 units down, 316.8 device units, cut to 316.
    EXPECT_EQ(curve[3].y, 2970 + 316);
    EXPECT_EQ(curve[4].x, 3936);
    // The +precision tick and the zero line.
    bool tick = false, axis = false;
    for (const auto& o : ops) {
        // From 21 to 22 across, just left of the vertical axis, at the height of the second point.
        tick = tick || (o.op == "line" && o.rect == ui::Rect{1008, 2442, 1056, 2442});
        axis = axis || (o.op == "line" && o.rect == ui::Rect{1008, 2970, 4224, 2970});
    }
    EXPECT_TRUE(tick);
    EXPECT_TRUE(axis);
    EXPECT_EQ(Texts(ops, "0.50").size(), 1u);
    EXPECT_EQ(Texts(ops, "1234567890").size(), 1u);   // a 12-character pressure as its first 10
    EXPECT_EQ(Texts(ops, "校准报告").size(), 1u);
    // Without a finished compensation nothing is drawn at Y(26).
    for (const auto& o : ops) EXPECT_FALSE(o.op == "text" && o.rect.top == 1716) << o.text;
    EXPECT_EQ(Texts(ops, "不合格").size(), 1u);   // 3.0 > 0.5
}

// The limit belongs to the pass: 0.5 at a precision of 0.5 passes and 0.51 fails, whatever the
// sign. A counted row without an error fails too, since nothing shows that it is within the limit.
TEST_F(LinearityPageTest, TheVerdictByThePrecisionOfDataTva) {
    folder.WriteData("[Kestrin_RP_PRINT]\nPrecision=0.5\n");
    const struct {
        const char* what;
        std::vector<std::string> errors;
        const char* verdict;
    } cases[] = {
        {"within and at the precision", {"0.2", "-0.3", "0.5", "-0.5", "0.0"}, P::kPassText},
        {"0.51", {"0.2", "0.51", "0.0", "0.0", "0.0"}, P::kFailText},
        {"-0.51", {"0.2", "0.0", "0.0", "0.0", "-0.51"}, P::kFailText},
        {"an empty counted row", {"0.2", "0.0", "", "0.0", "0.0"}, P::kFailText},
    };
    // Shown once for all cases; only the rows change, and CheckTestData takes them over before
    // each drawing.
    Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rows({"0", "25", "50", "75", "100"}, c.errors);
        Test().CheckTestData();
        const auto ops = Report();
        const auto verdict = Texts(ops, c.verdict);
        // Exactly one, so the verdict is neither missing nor drawn over a second one.
        ASSERT_EQ(verdict.size(), 1u);
        EXPECT_EQ(verdict[0].color, ui::Rgb(255, 0, 0));
        EXPECT_EQ(verdict[0].rect.left, 912);   // X(19)
        EXPECT_EQ(verdict[0].rect.top, 5874);   // Y(89)
        EXPECT_EQ(verdict[0].font.weight, 700);
    }
}

// The accuracy class as Data.tva holds it: a whole number, "%" after it
// allowed, judges as before; missing, it is 0; present and damaged, the
// print is refused naming the file and the key, and nothing is judged.
TEST_F(LinearityPageTest, ADamagedPrecisionRefusesThePrintByName) {
    // Used where the value can't be read as a number, among them 0x1p4, an empty value and 1e40,
    // which is too large for a float.
    const std::string refused = "文件 Data.tva 中的 Precision 不是完整的数值，没有使用该文件的数据。";
    // Used where the number reads well but can't be an accuracy class. 3e38 still fits a float, so
    // it ends here and not with 1e40.
    const std::string outside = "文件 Data.tva 中的 Precision 超出允许的范围，没有使用该文件的数据。";
    // A line break after the 0 must not leave a precision of 0 behind, and neither may a NUL. The
    // text with the NUL is built with its length, 15 bytes, because a plain literal would end at
    // the NUL.
    const struct {
        const char* what;
        std::string data;
        std::string refusal;   // "" the preview opens
        float precision;
        const char* verdict;
    } cases[] = {
        {"0.5", "Precision=0.5\n", "", 0.5f, P::kPassText},
        {"0.5 %", "Precision=0.5%\n", "", 0.5f, P::kPassText},
        {"0.5 and a blank %", "Precision=0.5 %\n", "", 0.5f, P::kPassText},
        {"missing", "Title=t\n", "", 0.0f, P::kFailText},
        {"hexadecimal", "Precision=0x1p4\n", refused, 0.0f, nullptr},
        {"1e40", "Precision=1e40\n", refused, 0.0f, nullptr},
        {"a line break inside", "Precision=0\n.5\n", refused, 0.0f, nullptr},
        {"a NUL inside", std::string("Precision=0\0.5\n", 15), refused, 0.0f, nullptr},
        {"no number", "Precision=abc\n", refused, 0.0f, nullptr},
        {"empty", "Precision=\n", refused, 0.0f, nullptr},
        {"cut short in the value", "Precision=0.", refused, 0.0f, nullptr},
        // Whole numbers, but no accuracy class.
        {"3e38", "Precision=3e38\n", outside, 0.0f, nullptr},
        {"1e20", "Precision=1e20\n", outside, 0.0f, nullptr},
        {"65536", "Precision=65536\n", outside, 0.0f, nullptr},
        {"-5", "Precision=-5\n", outside, 0.0f, nullptr},
        {"-0", "Precision=-0\n", outside, 0.0f, nullptr},
        {"100.0001", "Precision=100.0001%\n", outside, 0.0f, nullptr},
        {"100", "Precision=100\n", "", 100.0f, P::kPassText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.WriteData("[Kestrin_RP_PRINT]\n" + c.data);
        // The file is rewritten for each case; a cached read could otherwise hand this case the
        // previous text.
        ini::testing::ClearReadCache();
        Open();
        Show();
        // The largest errors are exactly 0.5, so they pass at 0.5 and at 100 but fail at the 0 of
        // a missing key.
        Rows({"0", "25", "50", "75", "100"}, {"0.2", "-0.3", "0.5", "-0.5", "0.0"});
        ui::test::ClearScripts();
        ui::test::SetFailureHandler([](const std::string& what) { ADD_FAILURE() << "ui: " << what; });
        // Counts from here, so only the box raised by the print button is judged.
        const std::size_t before = ui::test::MessageBoxes().size();
        if (!c.refusal.empty()) ui::test::ExpectMessageBox(ui::kIdOk, c.refusal);
        else ui::test::ExpectPrintPreview(false);
        ASSERT_TRUE(ui::test::Click(Test(), P::kPrintButton));
        EXPECT_EQ(ui::test::MessageBoxes().size(), before + (c.refusal.empty() ? 0u : 1u));
        EXPECT_EQ(ui::test::PrintPagesDrawn().size(), c.refusal.empty() ? 1u : 0u);
        if (c.refusal.empty()) {
            // Compared exactly, which 0, 0.5 and 100 allow since a float holds them without
            // rounding.
            EXPECT_EQ(Test().Precision(), c.precision);
            EXPECT_EQ(Texts(Report(), c.verdict).size(), 1u);
        }
    }
}

// The header's texts through the damaged-file table: a text the file holds
// damaged refuses the print naming its key, and nothing is drawn; a key
// whose name is damaged is missing and prints as "0.000", as the header
// always has (so does every key of a file whose lines end in CR alone: it
// is one line).
TEST_F(LinearityPageTest, ADamagedHeaderTextRefusesThePrintByName) {
    // The undamaged file. Each case is made from this text, and its printout is the one the others
    // are compared with.
    const std::string file = "[Kestrin_RP_PRINT]\r\nTitle=校准报告\r\nManufacture=仪表厂ABC\r\nModel=KR-3051\r\n"
                             "Precision=0.5\r\nPeople=张工\r\nPeopleNo=李工\r\n";
    // Runs one print with the given bytes as the file. Returns the boxes it raised and fills the
    // texts of the page, which stay empty if nothing was drawn.
    const auto print = [&](const std::string& bytes, std::vector<std::string>& texts, bool refused) {
        plugin::testing::WriteBytes(folder.DataFile(), bytes);
        Open();
        Show();
        Rows({"0", "25", "50", "75", "100"}, {"0.2", "-0.3", "0.5", "-0.5", "0.0"});
        ui::test::ClearScripts();
        ui::test::SetFailureHandler([](const std::string& what) { ADD_FAILURE() << "ui: " << what; });
        const std::size_t before = ui::test::MessageBoxes().size();
        // Accepts any text here; the caller compares it, since some entries of the table leave it
        // open.
        if (refused) ui::test::ExpectMessageBox(ui::kIdOk);
        else ui::test::ExpectPrintPreview(false);
        // An assertion that returns can't be used in a lambda with a result, so a failed click is
        // only noted.
        EXPECT_TRUE(ui::test::Click(Test(), P::kPrintButton));
        std::vector<std::string> boxes = BoxTexts();
        // Leaves only the boxes this print raised.
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(before));
        texts.clear();
        // The report is drawn again for its texts only if the print drew a page, so a refused
        // print can't appear to have texts.
        if (ui::test::PrintPagesDrawn().size() == 1)
            for (const ui::DrawOp& o : Report()) if (o.op == "text") texts.push_back(o.text);
        ui::test::ClearScripts();
        return boxes;
    };
    std::vector<std::string> undamaged;
    // Checks first that the good file prints without a box; otherwise no refusal below would mean
    // much.
    ASSERT_TRUE(print(file, undamaged, false).empty());
    ASSERT_FALSE(undamaged.empty());
    const struct {
        const char* key;
        const char* good;
    } keys[] = {{"Title", "校准报告"}, {"Manufacture", "仪表厂ABC"}, {"Model", "KR-3051"}, {"People", "张工"},
                {"PeopleNo", "李工"}};
    for (const auto& k : keys) {
        const std::string refusal = "文件 Data.tva 中的 " + std::string(k.key) + " 不是完整的文本，没有使用该文件的数据。";
        std::vector<plugin::testing::Damage> damages =
            plugin::testing::ValueDamages(k.key, k.good, refusal, "", refusal, plugin::testing::ValueKind::Text);
        // The tab stands between two good copies of the value, so only the tab can be the reason
        // for the refusal.
        damages.push_back({"a tab inside", std::string(k.key) + "=" + k.good,
                           std::string(k.key) + "=" + k.good + "\t" + k.good, false, refusal});
        // Replaces the whole text and expects no box: read as one line, the file holds none of the
        // keys.
        damages.push_back({"CR-only lines", file, [&] {
                               std::string cr = file;
                               // Removes the LF of each pair and searches on from the CR that
                               // stays, so a CR LF b becomes a CR b.
                               for (std::size_t at = cr.find("\r\n"); at != std::string::npos; at = cr.find("\r\n", at))
                                   cr.erase(at + 1, 1);
                               return cr;
                           }(), false, ""});
        for (const plugin::testing::Damage& d : damages) {
            SCOPED_TRACE(std::string(k.key) + ": " + d.what);
            std::vector<std::string> printed;
            const std::vector<std::string> boxes = print(plugin::testing::Damaged(file, d), printed, !d.box.empty());
            // An empty box text in the table means that the key counts as missing and the print
            // goes through.
            if (d.box.empty()) {
                // The key is missing: the header's default, and no box.
                EXPECT_TRUE(boxes.empty());
                // The page keeps its number of texts, because the default takes the place of the
                // missing one.
                EXPECT_EQ(printed.size(), undamaged.size());
                EXPECT_NE(printed, undamaged);
                continue;
            }
            ASSERT_EQ(boxes.size(), 1u);
            // A star stands for any text: a box must come, but its words are not fixed.
            if (d.box != "*") { EXPECT_EQ(boxes.front(), d.box); }
            EXPECT_TRUE(printed.empty()) << "printed after a refusal";
        }
    }
}

// The height of a point is its error divided by the precision, which has no value at 0. The page
// puts all points on the zero line instead.
TEST_F(LinearityPageTest, APrecisionOfZeroDrawsEveryPointOnTheZeroLine) {
    Show();
    // Errors of both signs, small and large, so none of them escapes to the edge.
    Rows({"0", "25", "50", "75", "100"}, {"0.1", "-0.2", "0.0", "3.0", "-3.0"});
    Test().CheckTestData();
    EXPECT_EQ(Test().Precision(), 0.0f);
    Report();
    ASSERT_EQ(curve.size(), 5u);
    for (const ui::Point& p : curve) EXPECT_EQ(p.y, 2970);
}

// An error of 0.5 is 5e11 times this precision, and at 528 device units for each precision that is
// far beyond an int. The points must be held at the page's edges before they become coordinates.
TEST_F(LinearityPageTest, APrecisionOfAlmostNothingKeepsTheCurveOnThePage) {
    folder.WriteData("[Kestrin_RP_PRINT]\nPrecision=1e-12\n");
    Show();
    Rows({"0", "25", "50", "75", "100"}, {"0.5", "-0.5", "0.0", "0.0", "0.0"});
    Test().CheckTestData();
    Report();
    ASSERT_EQ(curve.size(), 5u);
    // The clip of the error alone doesn't do this: if it grew with the precision, the point would
    // stop at 2230 as it does at 0.5.
    EXPECT_EQ(curve[0].y, 0);      // far above: the page's top edge
    EXPECT_EQ(curve[1].y, 6600);   // far below: its bottom edge
    EXPECT_EQ(curve[2].y, 2970);
}

// The counterpart to the curve test, which has no compensation and finds nothing at that height.
TEST_F(LinearityPageTest, AFinishedCompensationIsPrintedAtY26) {
    Open([](sim::InstrumentState& s) { simp::SetTempCompSummary(s, 3, 5); });
    Show();
    Rows({"0", "25", "50", "75", "100"}, {"0", "0", "0", "0", "0"});
    Test().CheckTestData();
    // The 3 and the 5 are those set in the instrument, so the line shows what command 202
    // reported.
    const auto line = Texts(Report(), "温度补偿：      已经过3点温度，5点压力补偿");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].rect.left, 480);
    EXPECT_EQ(line[0].rect.top, 1716);
}

// The same page with a section shared between families and the fonts with a bold body, to show
// that both come from the options.
class SharedHeaderPageTest : public LinearityPageTest {
protected:
    SharedHeaderPageTest() : LinearityPageTest(PrintHeaderOptions{"PRINT", kBoldBodyReportFonts}) {}
};

// Both sections are in the file with different titles, so a page that read the wrong one would
// show its own title.
TEST_F(SharedHeaderPageTest, TheSharedSectionAndABoldBodyUnderANormalTitle) {
    folder.WriteData("[Kestrin_RP_PRINT]\nTitle=own\n[PRINT]\nTitle=shared\nManufacture=仪表厂\n");
    Show();
    EXPECT_EQ(Test().Lines().titleText, "shared");
    EXPECT_EQ(Test().Lines().manufacturerLine, "制造单位：      仪表厂");
    Rows({"0", "25", "50", "75", "100"}, {"0", "0", "0", "0", "0"});
    Test().CheckTestData();
    const auto ops = Report();
    ASSERT_EQ(Texts(ops, "shared").size(), 1u);
    EXPECT_EQ(Texts(ops, "shared")[0].font.weight, 400);
    EXPECT_EQ(Texts(ops, "制造单位：      仪表厂")[0].font.weight, 700);
    // 12 / 72 of an inch at 600 units to the inch.
    EXPECT_EQ(Texts(ops, "制造单位：      仪表厂")[0].font.height, 100);   // 12 points at 600 dpi
}


// The nine captions of the page: 14 pixels, upright, light grey and black.
TEST_F(LinearityPageTest, TheNineCaptionsAreFourteenPixelsUpright) {
    Show();
    for (int id : {19020, 19021, 19022, 19023, 19024, 19026, 19027, 19028, 19029}) {
        const ui::Window label = Page().Item(id);
        EXPECT_EQ(label.GetFont().height, 14) << id;
        EXPECT_FALSE(label.GetFont().italic) << id;
        EXPECT_EQ(label.GetBkColor(), ui::Rgb(220, 220, 220)) << id;
        EXPECT_EQ(label.GetTextColor(), ui::Rgb(0, 0, 0)) << id;
    }
}

// The report's header lines, signatures, date, table heads and page number
// where the drawer puts them on a page of 4800 x 6600 (X(n) = 48 n,
// Y(n) = 66 n).
TEST_F(LinearityPageTest, TheReportsLinesSignaturesDateAndHeadsStandWhereTheyBelong) {
    folder.WriteData("[Kestrin_RP_PRINT]\nPrecision=0.5\nPeople=张工\nPeopleNo=李工\n");
    Open([](sim::InstrumentState& s) {
        s.message = "SN-2024-0815";
        s.sensorLowerLimit = -50.0f;
        s.sensorUpperLimit = 250.0f;
        s.lowerRange = 0.0f;
        s.upperRange = 160.0f;
        s.damping = 0.25f;
        s.transferFunction = 0;
    });
    // The product number is the message another page read.
    hart::SetRequestLength(0);
    ASSERT_EQ(hart::RunHartCommand(12), 1);
    Show();
    Rows({"0", "25", "50", "75", "100"}, {"0", "0", "0", "0", "0"});
    Test().CheckTestData();
    const auto ops = Report();
    // Gives the position if the text is there exactly once. Otherwise it gives a single number,
    // the count of matches, so the comparison fails and says whether the text was missing or
    // repeated.
    const auto at = [&](const std::string& text) -> std::vector<int> {
        const auto found = Texts(ops, text);
        if (found.size() != 1) return {static_cast<int>(found.size())};
        return {found[0].rect.left, found[0].rect.top};
    };
    // Taken from the page, so the report must use the same unit as the control.
    const std::string unit = Test().GetItemText(19026);
    EXPECT_EQ(at(Test().Lines().productNoLine), (std::vector<int>{480, 1056}));
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the line and leaves what follows it open.
    EXPECT_EQ(Test().Lines().productNoLine.rfind("产品编号：      SN-2024-0815", 0), 0u);
    EXPECT_EQ(at("传感器上下限：  -50.000 ～ 250.000  " + unit), (std::vector<int>{480, 1188}));
    EXPECT_EQ(at("变送器量程：    0.000 ～ 160.000  " + unit), (std::vector<int>{480, 1320}));
    EXPECT_EQ(at(Test().Lines().outputLine), (std::vector<int>{480, 1452}));
    EXPECT_EQ(Test().Lines().outputLine.rfind("输出特性：      ", 0), 0u);
    EXPECT_EQ(at("阻尼：          0.250S"), (std::vector<int>{480, 1584}));
    EXPECT_EQ(at("校验员：张工"), (std::vector<int>{2640, 5742}));
    EXPECT_EQ(at("核验员：李工     "), (std::vector<int>{2640, 5940}));
    EXPECT_EQ(at("第 1 页"), (std::vector<int>{2256, 6402}));
    // The columns begin at 15 across and are 13 units wide: 15 x 48 = 720, then 624 more for each
    // head.
    const std::vector<std::pair<std::string, int>> heads = {{"百分比", 720},   {"实际压力", 1344}, {"测量压力", 1968},
                                                           {"理论电流", 2592}, {"测量电流", 3216}, {"误差％", 3840}};
    for (const auto& [head, x] : heads) EXPECT_EQ(at(head), (std::vector<int>{x, 4092})) << head;
    // "检验日期：" and the local date and time, "%d-%02d-%02d %02d:%02d".
    int dates = 0;
    for (const auto& o : ops) {
        if (o.op != "text" || o.text.rfind("检验日期：", 0) != 0) continue;
        ++dates;
        // The label's length is taken in bytes, as the cut needs it, since its characters take
        // several bytes each.
        const std::string when = o.text.substr(std::string("检验日期：").size());
        // Year, month, day, hour and minute with their four separators: 4 + 2 + 2 + 2 + 2 + 4.
        EXPECT_EQ(when.size(), 16u) << when;
        for (std::size_t i = 0; i < when.size(); ++i) {
            // Gives the separator due at this place, or 0 for any digit. The value itself is the
            // time of the run and can't be compared.
            const char expected = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 ? ':' : '0';
            if (expected == '0') EXPECT_TRUE(when[i] >= '0' && when[i] <= '9') << when;
            else EXPECT_EQ(when[i], expected) << when;
        }
        EXPECT_EQ(o.rect.left, 2640);
        EXPECT_EQ(o.rect.top, 6138);
    }
    // Without the count, a report with no date would pass the loop unchecked.
    EXPECT_EQ(dates, 1);
}

}  // namespace
}  // namespace tvx::pages
