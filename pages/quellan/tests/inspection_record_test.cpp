// The factory inspection record inside its scrolling host (entry 5.1) in
// the page harness, in Quellan's and Rostiv's forms: the capture of the
// strokes, the pass/fail pairs, the three figures, the host's read and
// fill, and the scroll requests and the wheel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tvx/pages/quellan/quellan_table.h"
#include "tvx/pages/quellan/record_host_dlg.h"
#include "record_buttons_fixture.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/gtest.h"

namespace tvx::pages::quellan {
namespace {

using plugin::testing::PageSetup;
using R = CInspectionRecordDlg;

class RecordHostTest : public plugin::testing::PageHarness {
protected:
    RecordHostTest() : PageHarness(buttons_testing::ButtonsHostSetup()) {}

    // A fresh plug-in with the record in `form`, shown once.
    void ShowForm(const InspectionRecordOptions& form, const plugin::testing::InstrumentSetup& instrument = {}) {
        // The options have to be in place before Open, because the record takes its form from them
        // when the page is created.
        SetEntryOptions(form);
        Open(instrument);
        Show();
    }
    // A page of another type makes the reference cast throw, which ends the test at once and not
    // at a later, less clear check.
    CRecordHostDlg& Host() { return dynamic_cast<CRecordHostDlg&>(Page()); }
    CInspectionRecordDlg& Rec() { return Host().Record(); }
    std::string Cell(int id) { return Rec().GetItemText(id); }
    void Put(int id, const std::string& text) { Rec().SetItemText(id, text); }
    // Command 2 answers this percent of range.
    void AnswerPercent(float percent) {
        // The percent is captured by value, since the handler runs later, when the command
        // arrives. The data is eight bytes: the loop current first and the percent behind it, in
        // the order of HART command 2.
        Instrument().Model().setCommand(2, {[percent](sim::InstrumentState& s, const sim::Request&) {
                                                std::vector<std::uint8_t> out;
                                                sim::wire::PutFloat(out, s.loopCurrent);
                                                sim::wire::PutFloat(out, percent);
                                                sim::Reply reply;
                                                reply.data = out;
                                                return reply;
                                            }});
    }
    ui::ScrollBar Bar() { return ui::ScrollBar(Host().Item(CRecordHostDlg::kScrollBar)); }
    // Scrolling shifts the controls inside the record while its window stays in place, so the
    // title's top edge serves as the measure.
    int TitleTop() { return Rec().Item(R::kTitle).GetRect().top; }
};

// ---- The record as it starts ----

TEST_F(RecordHostTest, AFreshRecordHoldsItsInitialTextsFontsChooserAndDate) {
    ShowForm(QuellanRecordForm());
    ASSERT_TRUE(Rec().IsCreated());
    EXPECT_EQ(Rec().Parent(), Host().GetWindow());
    EXPECT_TRUE(Rec().IsVisible());
    EXPECT_EQ(Rec().GetRect().left, 4);
    EXPECT_EQ(Rec().GetRect().top, 4);
    const char* points[] = {"0%", "25%", "50%", "75%", "100%"};
    // The outputs follow the points over 4 to 20: 25% gives 4 + 0.25 × 16 = 8.000.
    const char* outputs[] = {"4.000", "8.000", "12.000", "16.000", "20.000"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Cell(R::kPointCells[i]), points[i]);
        EXPECT_EQ(Cell(R::kOutputCells[i]), outputs[i]);
    }
    EXPECT_EQ(Cell(R::kVerdict), "合格");
    EXPECT_EQ(Cell(R::kHeading), "浮筒液位变送器");
    EXPECT_EQ(Cell(R::kTitle), "出厂检验记录");
    EXPECT_EQ(Rec().Item(R::kTitle).GetFont(), (ui::Font{"宋体", 20, 600}));
    EXPECT_EQ(Rec().Item(R::kVerdict).GetFont(), (ui::Font{"宋体", 20, 600}));
    EXPECT_EQ(Rec().Item(19209).GetFont(), (ui::Font{"宋体", 16, 600}));
    EXPECT_EQ(Rec().GetCombo(R::kStrokeChooser).GetCurSel(), 0);
    EXPECT_EQ(Rec().GetCombo(R::kStrokeChooser).GetItemText(0), "下行(1)");
    // The date is today's and changes from run to run, so it is checked for being valid and not
    // before 2024, without an exact value.
    const ui::Date d = Rec().GetDatePicker(R::kDatePicker).GetDate();
    EXPECT_TRUE(ui::IsValidDate(d));
    EXPECT_GE(d.year, 2024);
    for (int id : R::TextFields()) EXPECT_TRUE(ui::Edit(Rec().Item(id))) << id;
    for (int id : R::kBoxes) EXPECT_EQ(Rec().GetButton(id).GetCheck(), 0) << id;
    EXPECT_EQ(Rec().Item(19156).GetBkColor(), R::kLabelGrey) << "Quellan: grey labels";
    EXPECT_EQ(Rec().Item(19168).GetBkColor(), R::kLabelGrey);
    // The grey goes to labels and boxes. A field has no colour set, which is different from having
    // a white one.
    EXPECT_EQ(Rec().Item(19057).GetBkColor(), ui::kNoColor) << "fields keep their colours";
    // The edit cursor over the 93 fields, the page cursor elsewhere.
    for (int id : R::TextFields()) EXPECT_EQ(Rec().Item(id).GetCursor().id, 19071) << id;
    EXPECT_EQ(Rec().Item(19156).GetCursor().id, 19031);
    EXPECT_EQ(Rec().Item(R::kStrokeChooser).GetCursor().id, 19031);
}

TEST_F(RecordHostTest, RostivsRecordIsThePlainDialogWithItsOwnHeading) {
    ShowForm(RostivRecordForm());
    EXPECT_EQ(Cell(R::kHeading), "浮球液位变送器");
    // The same label and box that are grey in Quellan have no colour here; the colouring belongs
    // to the form.
    EXPECT_EQ(Rec().Item(19156).GetBkColor(), ui::kNoColor);
    EXPECT_EQ(Rec().Item(19168).GetBkColor(), ui::kNoColor);
    EXPECT_EQ(Cell(R::kVerdict), "合格");
}

// ---- Capture ----

TEST_F(RecordHostTest, ACaptureWritesThePercentOfRangeIntoTheChosenStrokesCell) {
    ShowForm(QuellanRecordForm());
    AnswerPercent(49.876f);
    // The chooser goes through the strokes in pairs, down before up, so index 3 is the second
    // upward stroke.
    ASSERT_TRUE(ui::test::Select(Rec().Item(R::kStrokeChooser), 3));   // 上行(2)
    // Showing the page has sent its own commands. They are dropped here so that the list below
    // holds the capture's alone.
    Instrument().ClearRecords();
    ASSERT_TRUE(ui::test::Click(Rec(), 19002));                        // row 3
    // 49.876 is rounded to two decimals, not cut, which would give "49.87".
    EXPECT_EQ(Cell(19099), "49.88");
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{2}));
    EXPECT_TRUE(Instrument().Requests()[0].empty());
    EXPECT_TRUE(Instrument().ProgressSteps().empty()) << "no progress for a capture";
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(RecordHostTest, AFailedCaptureOrAPercentThatIsNoNumberKeepsTheCell) {
    const float percents[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    ShowForm(QuellanRecordForm());
    // The cell holds a value beforehand, so a failed capture that cleared it or wrote over it
    // would show.
    Put(19073, "12.34");
    Instrument().Model().refusals.refuse(2, sim::rc::kNotImplemented);
    ui::test::ExpectMessageBox(ui::kIdOk, R::kCaptureFailedText);
    ASSERT_TRUE(ui::test::Click(Rec(), 19000));
    EXPECT_EQ(Cell(19073), "12.34");
    // A reply can arrive in good order and still carry no usable number. It ends in the same box
    // as a refused command, and "nan" or "inf" never gets into the record.
    for (float p : percents) {
        AnswerPercent(p);
        ui::test::ExpectMessageBox(ui::kIdOk, R::kCaptureFailedText);
        ASSERT_TRUE(ui::test::Click(Rec(), 19000));
        EXPECT_EQ(Cell(19073), "12.34") << p;
    }
    const auto boxes = ui::test::MessageBoxes();
    // One box for the refusal and one for each of the two percents.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "错误");
    EXPECT_EQ(boxes[0].flags & 0xF0u, ui::kMbIconError);
}

// ---- Pass/fail pairs ----

TEST_F(RecordHostTest, APassFailBoxSetsItsPartnerToTheOppositeAndTheHandBoxesStandAlone) {
    ShowForm(QuellanRecordForm());
    // Lists the boxes in the order of kBoxes: index 0 and 1 are the pair 19168 and 19169, index 2
    // and 3 the hand boxes 19174 and 19175.
    auto checks = [&] {
        std::vector<int> c;
        for (int id : R::kBoxes) c.push_back(Rec().GetButton(id).GetCheck());
        return c;
    };
    ASSERT_TRUE(ui::test::Click(Rec(), 19168));
    EXPECT_EQ(checks(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Clearing a box checks its partner. The pair can be empty on both sides only until its first
    // click.
    ASSERT_TRUE(ui::test::Click(Rec(), 19168));
    EXPECT_EQ(checks(), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(ui::test::Click(Rec(), 19181));   // 耐压试验 fail
    EXPECT_EQ(Rec().GetButton(19181).GetCheck(), 1);
    EXPECT_EQ(Rec().GetButton(19178).GetCheck(), 0);
    // The state before is kept so that the whole list can be compared: the two hand boxes may both
    // be checked, and no other box may move with them.
    const std::vector<int> before = checks();
    ASSERT_TRUE(ui::test::Click(Rec(), 19174));
    ASSERT_TRUE(ui::test::Click(Rec(), 19175));
    std::vector<int> after = before;
    after[2] = 1;
    after[3] = 1;
    EXPECT_EQ(checks(), after);
}

// ---- The figures ----

struct FigureCase {
    const char* what;
    // Typed over the initial texts of a fresh form, in this order, so a later entry for the same
    // cell wins.
    std::vector<std::pair<int, std::string>> cells;
    const char* basic;
    const char* hysteresis;
    const char* repeatability;
};

// Every cell of a stroke, row by row.
std::vector<std::pair<int, std::string>> StrokeColumn(int stroke, std::initializer_list<const char*> rows) {
    // The index moves on for an empty text too, so {"", "", "50"} reaches the third row. There
    // must be no more texts than the stroke has rows.
    std::vector<std::pair<int, std::string>> cells;
    int i = 0;
    for (const char* r : rows) cells.push_back({R::kStrokeCells[stroke][i++], r});
    return cells;
}
std::vector<std::pair<int, std::string>> Join(std::initializer_list<std::vector<std::pair<int, std::string>>> parts) {
    // The order of the parts is kept. A part behind a full table can therefore replace single
    // cells of it.
    std::vector<std::pair<int, std::string>> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
// Row 2 (index 1) as 25.1, 25.2, 25.0 down and 24.9, 25.0, 24.8 up.
std::vector<std::pair<int, std::string>> RowTwo() {
    // The means are 25.1 down and 24.9 up. Against the point 25 both are off by 0.1, and between
    // them lie 0.2. Even stroke indices go down, odd ones up.
    return {{R::kStrokeCells[0][1], "25.1"}, {R::kStrokeCells[2][1], "25.2"}, {R::kStrokeCells[4][1], "25.0"},
            {R::kStrokeCells[1][1], "24.9"}, {R::kStrokeCells[3][1], "25.0"}, {R::kStrokeCells[5][1], "24.8"}};
}

TEST_F(RecordHostTest, QuellansFiguresLeaveEmptyStrokeCellsOut) {
    // In the first case the up stroke meets its points and the down stroke lies 0.1 above, which
    // gives 0.100 % for error and hysteresis; with one run in each direction there is nothing to
    // repeat. Row 2 takes the means 25.1 and 24.9: error 0.1, hysteresis 0.2. With the point typed
    // as 48, the single 50 is off by 2, and without a down stroke there is no hysteresis.
    const FigureCase cases[] = {
        {"first strokes only",
         Join({StrokeColumn(1, {"0", "25", "50", "75", "100"}), StrokeColumn(0, {"0.1", "25.1", "50.1", "75.1", "100.1"})}),
         "0.100 %", "0.100 %", "无数据"},
        {"row 2 only", RowTwo(), "0.100 %", "0.200 %", "0.100 %"},
        {"a fresh record", {}, "无数据", "无数据", "无数据"},
        {"a point typed as 48", Join({{{R::kPointCells[2], "48"}}, StrokeColumn(1, {"", "", "50", "", ""})}), "2.000 %",
         "无数据", "无数据"},
    };
    for (const FigureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The form is opened anew for each case, because cells left over from the one before would
        // enter the figures.
        ShowForm(QuellanRecordForm());
        for (const auto& [id, text] : c.cells) Put(id, text);
        ASSERT_TRUE(ui::test::Click(Rec(), R::kCalculate));
        EXPECT_EQ(Cell(R::kBasicError), c.basic);
        EXPECT_EQ(Cell(R::kHysteresis), c.hysteresis);
        EXPECT_EQ(Cell(R::kRepeatability), c.repeatability);
        // The basic error of 2.000 % in the last case does not change it either.
        EXPECT_EQ(Cell(R::kVerdict), "合格") << "the verdict is the user's";
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
    }
}

TEST_F(RecordHostTest, RostivsFiguresAreThePlainMeansOfAFullTable) {
    ShowForm(RostivRecordForm());
    const char* points[] = {"0", "25", "50", "75", "100"};
    // All thirty cells meet their points at first, so those rows add nothing, and row 2 alone,
    // typed over next, decides the figures.
    for (int s = 0; s < R::kStrokeCount; ++s)
        for (int i = 0; i < R::kRowCount; ++i) Put(R::kStrokeCells[s][i], points[i]);
    for (const auto& [id, text] : RowTwo()) Put(id, text);
    ASSERT_TRUE(ui::test::Click(Rec(), R::kCalculate));
    // These are the same figures Quellan gives for row 2 alone; the forms differ in how they treat
    // empty cells, not in the result for a complete row.
    EXPECT_EQ(Cell(R::kHysteresis), "0.200 %");
    EXPECT_EQ(Cell(R::kBasicError), "0.100 %");
    EXPECT_EQ(Cell(R::kRepeatability), "0.100 %");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(RecordHostTest, ATableTheFormCannotCalculateIsRefusedAndTheFiguresStay) {
    struct Case {
        const char* what;
        bool rostiv;
        std::vector<std::pair<int, std::string>> cells;
        const char* text;
    };
    // A complete table, so that each Rostiv case built on it fails for the one cell put behind it
    // and for no other reason.
    const std::vector<std::pair<int, std::string>> full = Join(
        {StrokeColumn(0, {"0", "25", "50", "75", "100"}), StrokeColumn(1, {"0", "25", "50", "75", "100"}),
         StrokeColumn(2, {"0", "25", "50", "75", "100"}), StrokeColumn(3, {"0", "25", "50", "75", "100"}),
         StrokeColumn(4, {"0", "25", "50", "75", "100"}), StrokeColumn(5, {"0", "25", "50", "75", "100"})});
    // Quellan leaves an empty stroke cell out, but it cannot do without a point, so an empty one
    // counts as unreasonable. Rostiv tells two cases apart: an empty cell makes the table
    // incomplete, and a text that is no number makes it unreasonable.
    const Case cases[] = {
        {"Quellan: abc in a stroke cell", false, {{R::kStrokeCells[3][2], "abc"}}, R::kUnreasonableText},
        {"Quellan: an empty point", false, {{R::kPointCells[4], ""}}, R::kUnreasonableText},
        {"Quellan: a point with no number", false, {{R::kPointCells[0], "零"}}, R::kUnreasonableText},
        {"Rostiv: a fresh record", true, {}, R::kIncompleteText},
        {"Rostiv: one empty cell", true, Join({full, {{R::kStrokeCells[5][4], ""}}}), R::kIncompleteText},
        {"Rostiv: abc", true, Join({full, {{R::kStrokeCells[0][0], "abc"}}}), R::kUnreasonableText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowForm(c.rostiv ? RostivRecordForm() : QuellanRecordForm());
        // Three different values stand in for earlier results. They show both that a refusal
        // clears nothing and that no figure is written before the whole table has been checked.
        Put(R::kBasicError, "1");
        Put(R::kHysteresis, "2");
        Put(R::kRepeatability, "3");
        for (const auto& [id, text] : c.cells) Put(id, text);
        // The boxes of earlier cases are still in the list, so the increase is what counts.
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        ASSERT_TRUE(ui::test::Click(Rec(), R::kCalculate));
        EXPECT_EQ(Cell(R::kBasicError), "1");
        EXPECT_EQ(Cell(R::kHysteresis), "2");
        EXPECT_EQ(Cell(R::kRepeatability), "3");
        ASSERT_EQ(ui::test::MessageBoxes().size(), before + 1);
        EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
    }
}

TEST(InspectionValueFunctions, MissingValuesAreLeftOutAndNeverWin) {
    const double m = MissingValue();
    // The missing value is tested with IsMissing and not with a comparison, here and in all the
    // checks below.
    EXPECT_TRUE(IsMissing(m));
    EXPECT_TRUE(IsMissing(AbsOrEmpty(m)));
    EXPECT_EQ(AbsOrEmpty(-2.5), 2.5);
    // A missing value stands first and one in the middle, so it is neither taken as the starting
    // maximum nor allowed to end the search.
    const double values[] = {m, 1.0, m, 3.0, 2.0};
    EXPECT_EQ(MaxOfPresent(values), 3.0);
    const double none[] = {m, m};
    EXPECT_TRUE(IsMissing(MaxOfPresent(none)));
    // The mean divides by the number of values present: (1 + 2) / 2 = 1.5. Counting the missing
    // one as zero would give 1.0.
    EXPECT_EQ(MeanOfPresent(m, 1.0, 2.0), 1.5);
    EXPECT_TRUE(IsMissing(MeanOfPresent(m, m, m)));
    const double plain[] = {-1.0, 4.0, 2.0};
    EXPECT_EQ(MaxValue(plain), 4.0);
    EXPECT_EQ(AbsValue(-0.5), 0.5);
    EXPECT_EQ(FigureText(m), "无数据");
    // An infinite result is no figure for a record either and gets the same text as a missing one.
    EXPECT_EQ(FigureText(std::numeric_limits<double>::infinity()), "无数据");
    EXPECT_EQ(FigureText(0.1), "0.100 %");
}

// ---- The host's read and fill ----

TEST_F(RecordHostTest, ShowingReadsZeroTwelveFourteenFifteenAndFillsTheSixDeviceFields) {
    struct Case {
        bool rostiv;
        const char* lower;
        const char* upper;
    };
    // The same lower limit of 12.6 is rounded to whole millimetres by Quellan and shown with three
    // decimals by Rostiv.
    const Case cases[] = {{false, "13 mm", "1500 mm"}, {true, "12.600 mm", "1500.000 mm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rostiv ? "Rostiv" : "Quellan");
        ShowForm(c.rostiv ? RostivRecordForm() : QuellanRecordForm(), [](sim::InstrumentState& s) {
            s.rangeUnit = s.pvUnit = 49;   // mm
            s.lowerRange = 12.6f;
            s.upperRange = 1500.0f;
            s.damping = 1.56f;
            // Blanks behind the text tell the two fields apart below: one shows the message as it
            // came, the other without them.
            s.message = "LOT 42  ";
            s.tag = "LT-101";
        });
        // The order is part of the check: identification first, then message, range and damping.
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{0, 12, 14, 15}));
        // One progress of four steps, matching the four commands.
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{4}));
        EXPECT_EQ(Cell(R::kLowerRange), c.lower);
        EXPECT_EQ(Cell(R::kUpperRange), c.upper);
        EXPECT_EQ(Cell(R::kDamping), "1.6 s");
        const std::string message = Cell(R::kMessage);
        // A HART message is 32 characters long and filled up with blanks.
        EXPECT_EQ(message.size(), 32u) << "the message as read, its blanks kept";
        EXPECT_EQ(message.rfind("LOT 42 ", 0), 0u);
        EXPECT_EQ(Cell(R::kProductNumber), "LOT 42");
        // The instrument does have a tag here, LT-101, so the empty cell is not just a matter of
        // missing data.
        EXPECT_EQ(Cell(R::kTag), "") << "the host does not read the tag";
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
    }
}

TEST_F(RecordHostTest, AFailedCommandEndsTheReadWithItsBoxAndLeavesWhatItDidNotBringEmpty) {
    struct Case {
        int refused;
        // The refused command is the last one in each list: the read stops there and sends none of
        // those behind it.
        std::vector<int> sent;
        const char* text;
        // The product number comes from the message, so it is filled when command 12 was answered,
        // even though a later command failed.
        bool messageShown;   // 12 read before the failure
    };
    const Case cases[] = {
        {0, {0}, "错误: 仪表通讯失败!", false},
        {12, {0, 12}, "错误: 读取仪表MESSAGE失败!", false},
        {14, {0, 12, 14}, "错误: 读取仪表量程上下限失败!", true},
        {15, {0, 12, 14, 15}, "错误: 读取阻尼失败!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        ShowForm(QuellanRecordForm(), [](sim::InstrumentState& s) {
            s.damping = 2.0f;
            s.message = "LOT 42";
            s.upperRange = 1500.0f;
        });
        // The first show has to succeed. Without values on the page, the empty cells checked below
        // would prove nothing.
        ASSERT_EQ(Cell(R::kDamping), "2.0 s");
        Put(19057, "typed");
        Instrument().State().damping = 5.0f;
        // Command 0 fails by silence and the others by a refusal code. All four are silenced, so a
        // read that went on after the first would show up in the commands sent.
        if (c.refused == 0) Instrument().SetSilent({0, 12, 14, 15});
        else Instrument().Model().refusals.refuse(static_cast<std::uint8_t>(c.refused), sim::rc::kNotImplemented);
        Instrument().ClearRecords();
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        // The page is shown again without being opened anew, which is why the earlier values and
        // the typed text are still there when the read begins.
        Show();
        EXPECT_EQ(Instrument().Commands(), c.sent);
        ASSERT_EQ(ui::test::MessageBoxes().size(), before + 1);
        EXPECT_EQ(ui::test::MessageBoxes().back().caption, "错误");
        // Nothing of the earlier show stands as read.
        EXPECT_EQ(Cell(R::kDamping), "");
        // This holds for the last case too: command 14 was answered there, and the upper limit is
        // still left empty when command 15 fails.
        EXPECT_EQ(Cell(R::kUpperRange), "");
        EXPECT_EQ(Cell(R::kProductNumber), c.messageShown ? "LOT 42" : "");
        EXPECT_EQ(Cell(19057), "typed");
        EXPECT_TRUE(Host().IsVisible());
    }
}

// ---- Scrolling ----

TEST_F(RecordHostTest, TheScrollRequestsMoveTheRecordWithinItsRange) {
    using Q = ui::ScrollRequest;
    struct Case {
        const char* what;
        int from;
        Q request;
        // Counts for the thumb requests; the others are sent with 0.
        int thumb;
        int to;
    };
    // A page is 5 positions, so 42 + 5 is held at 44 and 3 - 5 at 0. Tracking moves the record
    // while the thumb is dragged. The thumb position request behind it, here with 30, leaves the
    // record at 10.
    const Case cases[] = {
        {"line down at the end", 44, Q::LineDown, 0, 44}, {"line up at the start", 0, Q::LineUp, 0, 0},
        {"line down", 10, Q::LineDown, 0, 11},           {"line up", 10, Q::LineUp, 0, 9},
        {"page down near the end", 42, Q::PageDown, 0, 44}, {"page up near the start", 3, Q::PageUp, 0, 0},
        {"bottom", 10, Q::Bottom, 0, 44},                {"top", 44, Q::Top, 0, 0},
        {"thumb track", 0, Q::ThumbTrack, 20, 20},       {"thumb track past the end", 0, Q::ThumbTrack, 93, 44},
        {"thumb track before the start", 10, Q::ThumbTrack, -7, 0},
        {"thumb position", 10, Q::ThumbPosition, 30, 10}, {"end of scrolling", 10, Q::EndScroll, 0, 10},
    };
    ShowForm(QuellanRecordForm());
    const int top0 = TitleTop();
    // With a range of 0 to 93 and a page of 50, the last position is 93 - 50 + 1 = 44, which is
    // the limit in the cases above.
    EXPECT_EQ(Bar().GetScrollInfo(), (ui::ScrollInfo{0, 93, 50, 0, 0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tracking is used to reach the starting position, and the check behind it keeps a failure
        // here from being blamed on the request under test.
        ASSERT_TRUE(ui::test::Scroll(Bar(), Q::ThumbTrack, c.from));
        ASSERT_EQ(Bar().GetScrollPos(), c.from);
        const int before = TitleTop();
        ASSERT_TRUE(ui::test::Scroll(Bar(), c.request, c.thumb));
        EXPECT_EQ(Bar().GetScrollPos(), c.to);
        EXPECT_EQ(Host().ScrollPosition(), c.to);
        // One position is ten pixels, and the contents move against the thumb: from 10 to 11 the
        // title rises by 10.
        EXPECT_EQ(TitleTop() - before, (c.from - c.to) * 10);
        // The distance is also measured from the very first place, so small errors cannot add up
        // from case to case.
        EXPECT_EQ(TitleTop(), top0 - c.to * 10);
    }
    ASSERT_TRUE(ui::test::Scroll(Bar(), Q::ThumbTrack, 0));
    EXPECT_EQ(TitleTop(), top0) << "the record's contents stand where they started";
    EXPECT_EQ(Rec().GetRect().left, 4);
    EXPECT_EQ(Rec().GetRect().top, 4);
}

TEST_F(RecordHostTest, AWheelStepIsAPageAndTheRecordsFieldsPassItOn) {
    ShowForm(QuellanRecordForm());
    // One notch of the wheel is 120, negative towards the user, and scrolls down by a page of 5.
    // The field, the host and the record's own window are tried in turn, and all three must reach
    // the host's bar.
    EXPECT_TRUE(ui::test::Wheel(Rec().Item(19057), -120));   // towards the user
    EXPECT_EQ(Bar().GetScrollPos(), 5);
    EXPECT_TRUE(ui::test::Wheel(Host().GetWindow(), -120));
    EXPECT_EQ(Bar().GetScrollPos(), 10);
    EXPECT_TRUE(ui::test::Wheel(Rec().GetWindow(), 120));
    EXPECT_EQ(Bar().GetScrollPos(), 5);
}

TEST_F(RecordHostTest, ThePositionAndTheTypedEntriesSurviveAnotherShow) {
    ShowForm(QuellanRecordForm());
    ASSERT_TRUE(ui::test::Scroll(Bar(), ui::ScrollRequest::Bottom));
    Put(19057, "浮筒液位计");
    Put(R::kStrokeCells[0][0], "0.05");
    ASSERT_TRUE(ui::test::Click(Rec(), 19168));
    // A second show reads the instrument again. That read may fill the device fields but must
    // leave the position, the typed texts and the boxes alone.
    Show();
    EXPECT_EQ(Bar().GetScrollPos(), 44);
    EXPECT_EQ(Cell(19057), "浮筒液位计");
    EXPECT_EQ(Cell(R::kStrokeCells[0][0]), "0.05");
    EXPECT_EQ(Rec().GetButton(19168).GetCheck(), 1);
}

// On screen (the Qt backend), keys as the keyboard sends them: a space is
// typed into the record's fields, in both forms.
using RecordOnScreenTest = ui::test::OnQt<RecordHostTest>;

TEST_F(RecordOnScreenTest, SpacesAreTypedIntoTheNamesAndTheBasis) {
    for (const auto& form : {QuellanRecordForm(), RostivRecordForm()}) {
        ShowForm(form);
        // The first pair names its type, and the plain braces behind it take theirs from it.
        for (const auto& [id, text] : {std::pair{19214, "Li Si"}, {19215, "A B"}, {19170, "JJG 882-2019"}}) {
            // Typing adds to what a field holds, so it is emptied first; the comparison would
            // otherwise include an initial text.
            Put(id, "");
            // Put sets the text directly and would pass even if a space were taken as a key for
            // the dialog. Typing sends the keys one by one through the window.
            ui::test::Type(Rec().Item(id), text);
            EXPECT_EQ(Cell(id), text) << form.heading;
        }
        EXPECT_TRUE(Host().IsVisible());
    }
}

}  // namespace
}  // namespace tvx::pages::quellan
