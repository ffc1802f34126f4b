// Pages 5.1, 5.2 and 6.2 in-process at Corvel's entries against the
// simulated Corvel instrument: the print header in "CorvelPRINT" of
// Data.tva, the linearity test with the heads by measurement type, its
// acquisitions and print checks, the report on a recording canvas of
// 4800 x 6600 units (X(k) = 48 k, Y(k) = 66 k), and the self-test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "plugin_tests/report_pages.h"
#include "plugins/Corvel/src/profile.h"
#include "pressure/pressure_commands.h"
#include "tvx/pages/corvel/corvel_table.h"
#include "tvx/pages/level/level_report_pages.h"
#include "tvx/pages/print_info_dlg.h"
#include "tvx/pages/self_test_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/point_canvas.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace corvel_report_pages_test {
namespace {

using LevelTest = tvx::pages::level::CLinearityTestDlg;
using plugin_tests::FindOps;
using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;
using Rows = std::vector<std::string>;
namespace t = ui::test;

// Shows one page at a time through PageHarness and compares what it displays, sends and draws with
// fixed expectations. Open prepares the instrument's memory, Show runs the page's own reading, and
// where the commands of a click matter, ClearRecords first drops those of the show. Header lines
// have to be in the section below before Open. A modal box comes up inside the click or show that
// raises it, so its answer is scripted beforehand.
constexpr const char* kSection = "CorvelPRINT";
// One box template serves both the failure notice and the question about incomplete data. In the
// question the left button goes on with the write and the right one leaves; the failure notice is
// dismissed with the middle one.
constexpr int kBoxTemplate = 19025, kBoxText = 19033, kBoxLeft = 19000, kBoxMiddle = 19001, kBoxRight = 19002;
constexpr const char* kIncomplete = "数据没有填充完整，确定更改吗？";
// The report page's zero line (Y(45)).
constexpr int kZeroLine = 2970;

// button and sub must name an entry of Corvel's profile, as the result of Find is dereferenced
// directly.
PageSetup CorvelEntry(int button, int sub) {
    const tvx::plugin::PluginProfile p = corvel::Profile();
    return {*p.Find(button, sub), p.resourceModules, "Corvel", "corvel", 0, &tvx::pages::corvel::Decoder(), p.units};
}

// With 0 to 100 cm a percent and its level have the same number, which keeps expected values
// readable: 12.5 % is 12.5 cm, and its current is 4 + 16 x 0.125 = 6 mA.
void Range100(tvx::sim::InstrumentState& s) {
    s.lowerRange = 0.0f;
    s.upperRange = 100.0f;
    s.pvUnit = s.rangeUnit = tvx::sim::level::kUnitCentimetre;
}

// ---- 5.1 ----

class CorvelLinearityTest : public PageHarness {
protected:
    CorvelLinearityTest() : PageHarness(CorvelEntry(5, 1)) {}

    LevelTest& Test() { return dynamic_cast<LevelTest&>(Page()); }
    // Writes percents and errors straight into the cells, without acquisitions. Rows past the end
    // of a list are set to empty text, so a shorter table keeps nothing of a longer one before it.
    void Table(const Rows& percents, const Rows& errors) {
        for (std::size_t i = 0; i < LevelTest::kRows; ++i) {
            Test().SetItemText(LevelTest::kPercent[i], i < percents.size() ? percents[i] : "");
            Test().SetItemText(LevelTest::kError[i], i < errors.size() ? errors[i] : "");
        }
    }
    // Draws the page as it stands on a fresh canvas, so a cell changed by SetItemText counts at
    // the next call. curve receives the first polyline and stays untouched when none was drawn;
    // callers therefore assert its size before indexing.
    std::vector<ui::DrawOp> Report(std::vector<ui::Point>* curve = nullptr) {
        tvx::plugin::testing::PointCanvas canvas(plugin_tests::kReportPage, plugin_tests::kReportDpi);
        Test().DrawReportPage(canvas, ui::PrintInfo{});
        if (curve && !canvas.polylines.empty()) *curve = canvas.polylines.front();
        return canvas.Ops();
    }
    static bool DrawnAt(const std::vector<ui::DrawOp>& ops, const std::string& text, int x, int y) {
        for (const ui::DrawOp& o : FindOps(ops, "text", text))
            if (o.rect.left == x && o.rect.top == y) return true;
        return false;
    }
    Rows RowCells(std::size_t row) {
        return {Shown(LevelTest::kPressure[row]), Shown(LevelTest::kMeasuredPressure[row]),
                Shown(LevelTest::kTheoreticalCurrent[row]), Shown(LevelTest::kMeasuredCurrent[row]),
                Shown(LevelTest::kError[row])};
    }

    plugin_tests::ReportSettings settings{kSection};
};

// The show sends 144, 14 and 15 under one progress of three steps. When 144 is refused, the
// reading ends there with one warning and the page stays visible.
TEST_F(CorvelLinearityTest, TheShowReadsTheDisplacerRangeAndOutputAndAFailureIsThePlainWarning) {
    Open(Range100);
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{144, 14, 15}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Shown(LevelTest::kUpperRange), "100.000");
    EXPECT_EQ(Shown(LevelTest::kUpperUnit), "cm");
    EXPECT_FALSE(ui::Window(Page().Item(LevelTest::kPressureMode)).IsVisible()) << "percent input only";

    Open(Range100);
    // The refusal lasts from the first 144 onwards, so a repeated attempt would fail as well; the
    // single 144 expected below means the page makes none.
    Instrument().Model().refusals.refuse(144, tvx::sim::rc::kBusy, 1, tvx::sim::RefusalPlan::Repeat::FromThenOn);
    t::ExpectMessageBox(ui::kIdOk, LevelTest::kReadFailedText);
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{144}));
    ASSERT_EQ(t::MessageBoxes().size(), 1u);
    EXPECT_EQ(t::MessageBoxes()[0].caption, "警告");
    EXPECT_NE(t::MessageBoxes()[0].flags & ui::kMbIconWarning, 0u);
    EXPECT_TRUE(ui::Window(Page().GetWindow()).IsVisible()) << "the page still shows";
}

TEST_F(CorvelLinearityTest, TheHeadsFollowTheMeasurementTypeOnThePageAndTheReport) {
    // Types 1 and 2 share the interface heads. Without the third case a page that tests for type 1
    // alone would pass.
    const struct {
        std::uint8_t type;
        const char *actual, *measured;
    } cases[] = {{0, "实际液位", "测量液位"}, {1, "实际界位", "测量界位"}, {2, "实际界位", "测量界位"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Open([&c](tvx::sim::InstrumentState& s) {
            tvx::sim::level::DisplacerRecord d;
            d.measureType = c.type;
            tvx::sim::level::SetDisplacer(s, d);
        });
        Show();
        EXPECT_EQ(Shown(LevelTest::kActualHead), c.actual);
        EXPECT_EQ(Shown(LevelTest::kMeasuredHead), c.measured);
        const auto ops = Report();
        EXPECT_TRUE(DrawnAt(ops, c.actual, 1344, 4092));
        EXPECT_TRUE(DrawnAt(ops, c.measured, 1968, 4092));
    }
}

// The error comes from the currents, as a percentage of the 16 mA span: (6.016 - 6.000) / 16 x 100
// = 0.100. The levels would give 12.4 - 12.5 = -0.100, so the sign tells the two apart.
TEST_F(CorvelLinearityTest, TwelveAndAHalfPercentOfZeroToHundredIsTwelveAndAHalfAtSixMilliamps) {
    Open([](tvx::sim::InstrumentState& s) {
        Range100(s);
        tvx::sim::pressure::ScriptLoopReadings(s, {{12.4f, 6.016f}});
    });
    Show();
    Instrument().ClearRecords();
    Test().SetItemText(LevelTest::kPercent[0], "12.5");
    ASSERT_TRUE(t::Click(Page(), LevelTest::kAcquire[0]));
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(RowCells(0), (Rows{"12.500", "12.400", "6.000", "6.016", "0.100"}));

    Instrument().ClearRecords();
    Test().SetItemText(LevelTest::kPercent[1], "");
    t::ExpectMessageBox(ui::kIdOk, LevelTest::kPercentEmptyText);
    ASSERT_TRUE(t::Click(Page(), LevelTest::kAcquire[1]));
    EXPECT_TRUE(Instrument().Commands().empty()) << "an empty percent sends nothing";
}

TEST_F(CorvelLinearityTest, ARefusedAcquisitionShowsTheCachedFailureAndEmptiesTheRowsResults) {
    // Refusing 1 ends the acquisition before a reading has arrived; refusing 2 ends it with the
    // measured level already there, which must not stay as half a result.
    for (int refused : {1, 2}) {
        SCOPED_TRACE(refused);
        Open([](tvx::sim::InstrumentState& s) {
            Range100(s);
            tvx::sim::pressure::ScriptLoopReadings(s, {{50.0f, 12.0f}});
        });
        Show();
        Test().SetItemText(LevelTest::kPercent[2], "50");
        ASSERT_TRUE(t::Click(Page(), LevelTest::kAcquire[2]));
        ASSERT_EQ(Shown(LevelTest::kError[2]), "0.000");
        Instrument().Model().refusals.refuse(static_cast<std::uint8_t>(refused), tvx::sim::rc::kBusy);
        std::vector<std::string> boxes;
        t::OnModal(kBoxTemplate, [&boxes](ui::Dialog& box) {
            boxes.push_back(box.GetItemText(kBoxText));
            t::Click(box, kBoxMiddle);
        });
        // The changed percent tells old from new: the level is recomputed to 75.000, while
        // measured level, both currents and error are emptied, even though the theoretical current
        // needs no reading.
        Test().SetItemText(LevelTest::kPercent[2], "75");
        ASSERT_TRUE(t::Click(Page(), LevelTest::kAcquire[2]));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], tvx::texts::Warnings().warning[0]);
        EXPECT_EQ(RowCells(2), (Rows{"75.000", "", "", "", ""})) << "no result of the earlier acquisition stays";
    }
}

TEST_F(CorvelLinearityTest, ThePrintChecksOfOrderRangeAndAcquiredRows) {
    const Rows done{"0.000", "0.000", "0.000", "0.000", "0.000", "0.000"};
    // Percents may rise or fall but must not repeat, and 120 is out of range. One click can raise
    // both boxes, the order box first. An empty last row is not counted, while a counted row
    // without an error stops the print.
    const struct {
        const char* what;
        Rows percents, errors;
        std::vector<const char*> boxes;
        int rows;
    } cases[] = {
        {"falling", {"100", "80", "60", "40", "20", "0"}, done, {}, 6},
        {"a repeated percent", {"0", "20", "20", "60", "80", "100"}, done, {LevelTest::kOrderText}, 6},
        {"120", {"0", "20", "40", "60", "80", "120"}, done, {LevelTest::kPercentRangeText}, 6},
        {"both for one click", {"0", "20", "20", "60", "80", "120"}, done,
         {LevelTest::kOrderText, LevelTest::kPercentRangeText}, 6},
        {"row 6 empty", {"0", "25", "50", "75", "100"}, Rows(done.begin(), done.begin() + 5), {}, 5},
        {"row 4 not acquired", {"0", "25", "50", "75", "100"}, {"0.000", "0.000", "0.000", "", "0.000"},
         {LevelTest::kNotAcquiredText}, 5},
    };
    Open(Range100);
    Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops answers left over from the case before, which could otherwise answer a box of this
        // one.
        t::ClearScripts();
        Table(c.percents, c.errors);
        for (const char* box : c.boxes) t::ExpectMessageBox(ui::kIdOk, box);
        const std::size_t before = t::MessageBoxes().size();
        const int data = Test().CheckTestData();
        // The rows are looked at only after the order and range checks returned 1; the 0 stands
        // for a check not made.
        const int acquired = data == 1 ? Test().CheckRowsAcquired() : 0;
        std::vector<std::string> shown;
        for (std::size_t i = before; i < t::MessageBoxes().size(); ++i) shown.push_back(t::MessageBoxes()[i].text);
        EXPECT_EQ(shown, std::vector<std::string>(c.boxes.begin(), c.boxes.end()));
        EXPECT_EQ(data == 1 && acquired == 1, c.boxes.empty());
        EXPECT_EQ(Test().RowCount(), c.rows);
    }
}

TEST_F(CorvelLinearityTest, TheReportAtPrecisionHalfClipsTheCurveAndJudgesTheLimitAsAPass) {
    settings.WriteHeader("Precision=0.5\r\n");
    Open(Range100);
    Show();
    Table({"0", "25", "50", "75", "100"}, {"0.500", "3.000", "-0.500", "0.100", "0.000"});
    ASSERT_EQ(Test().CheckTestData(), 1);
    EXPECT_EQ(Test().RowCount(), 5);
    EXPECT_FLOAT_EQ(Test().PlotError(1), 0.7f) << "3.0 drawn at L + 0.2";
    std::vector<ui::Point> curve;
    auto ops = Report(&curve);
    ASSERT_EQ(curve.size(), 5u) << "five rows, five points";
    // The limit lies 8 grid rows of 66 units from the zero line, so the clipped 0.7 lies 0.7 / 0.5
    // x 8 = 11.2 rows above it: 45 - 11.2 = 33.8. One unit of tolerance allows for rounding.
    EXPECT_NEAR(curve[1].y, 66 * 33.8, 1.0) << "Y 33.8 %";
    EXPECT_EQ(curve[0].y, kZeroLine - 528) << "+L on the +L tick";
    EXPECT_EQ(curve[2].y, kZeroLine + 528);
    EXPECT_EQ(FindOps(ops, "text", LevelTest::kFailText).size(), 1u) << "3.0 exceeds 0.5";

    // With row 1 at 0.200 the largest errors are 0.500 and -0.500, both exactly the limit, so the
    // comparison for a failure must be strict.
    Test().SetItemText(LevelTest::kError[1], "0.200");
    EXPECT_EQ(FindOps(Report(), "text", LevelTest::kPassText).size(), 1u) << "an error equal to the limit passes";
    // Just past the limit on the negative side: the verdict goes by magnitude, not by the signed
    // value.
    Test().SetItemText(LevelTest::kError[1], "-0.501");
    EXPECT_EQ(FindOps(Report(), "text", LevelTest::kFailText).size(), 1u);
}

TEST_F(CorvelLinearityTest, TheHeaderLinesArePaddedByDisplayWidthAndALongTitleTakesNoBlanks) {
    settings.WriteHeader("Title=浮筒液位计校准报告\r\nTitle03=别的\r\nPrecision=0.5\r\nTitle04=产品编号ABCD\r\n"
                         "Title05=测量范围\r\nPeople=张三\r\nPeopleNo=李四\r\n");
    Open([](tvx::sim::InstrumentState& s) {
        Range100(s);
        s.message = "LT 0042";
    });
    Show();
    const auto& lines = Test().LevelLines();
    // The blanks shrink as the title grows: 4 columns leave four, 8 columns leave two (the range
    // line below) and 12 leave none.
    EXPECT_EQ(lines[2], "别的：    0.5 %");
    EXPECT_EQ(lines[3].rfind("产品编号ABCD：", 0), 0u) << "12 columns: no blanks before the message";
    EXPECT_EQ(lines[4], "测量范围：  0.000 ～ 100.000  cm");
    const auto ops = Report();
    EXPECT_EQ(FindOps(ops, "text", "浮筒液位计校准报告").size(), 1u);
    EXPECT_TRUE(DrawnAt(ops, "校验员：张三", 2640, 5742));
    EXPECT_TRUE(DrawnAt(ops, "核验员：李四     ", 2640, 5940));
}

TEST_F(CorvelLinearityTest, WithoutDataTvaTheCurveLiesOnTheZeroLineAndEveryNonZeroErrorFails) {
    Open(Range100);
    Show();
    // No header is written, so the limit is 0. Rows 1 and 3 have non-zero errors of both signs;
    // the zeros would become 0 / 0 if they were scaled by the limit.
    Table({"0", "25", "50", "75", "100"}, {"0.000", "0.100", "0.000", "-3.000", "0.000"});
    ASSERT_EQ(Test().CheckTestData(), 1);
    EXPECT_EQ(Test().Precision(), 0.0f);
    std::vector<ui::Point> curve;
    const auto ops = Report(&curve);
    ASSERT_EQ(curve.size(), 5u);
    for (const ui::Point& p : curve) EXPECT_EQ(p.y, kZeroLine);
    EXPECT_EQ(FindOps(ops, "text", LevelTest::kFailText).size(), 1u);
    for (const ui::DrawOp& o : FindOps(ops, "text")) EXPECT_EQ(o.text.find("nan"), std::string::npos) << o.text;
}

TEST_F(CorvelLinearityTest, ThePreviewStandsInForTheHostWindowUntilItCloses) {
    settings.WriteHeader("Precision=0.5\r\n");
    Open(Range100);
    Show();
    Table({"0", "25", "50", "75", "100"}, Rows(5, "0.000"));
    plugin_tests::ExpectPreviewStandsInForHost(HostWindow(), ui::Window(Page().GetWindow()),
                                               ui::Window(Page().Item(LevelTest::kPrintButton)));
}

// ---- 5.2 ----

class CorvelPrintHeaderTest : public PageHarness {
protected:
    CorvelPrintHeaderTest() : PageHarness(CorvelEntry(5, 2)) {}
    // The question answered with `button` (0: Escape), its text noted.
    void Answer(int button) {
        // The handler holds this and a copy of button, so it still works after Answer has
        // returned, and questions collects the texts of several writes.
        t::OnModal(kBoxTemplate, [this, button](ui::Dialog& box) {
            questions.push_back(box.GetItemText(kBoxText));
            if (button == 0) t::PressKey(box.GetWindow(), ui::Key::Escape);
            else t::Click(box, button);
        });
    }
    void Write() { ASSERT_TRUE(t::Click(Page(), tvx::pages::CPrintInfoDlg::kWriteButton)); }
    // Fills the edits of the first six keys in kWriteOrder. With all six filled a write goes
    // through unasked, as the other edits still hold the 0.000 shown for a missing key; an empty
    // verifier brings up the question.
    void FillSix() {
        const std::pair<int, const char*> six[] = {{19017, "浮筒液位计校准报告"}, {19007, "仪表厂"}, {19008, "LT-901"},
                                                   {19009, "0.5"}, {19010, "张三"}, {19011, "李四"}};
        for (const auto& [id, text] : six) Page().SetItemText(id, text);
    }

    plugin_tests::ReportSettings settings{kSection};
    std::vector<std::string> questions;
};

// Compared as a sequence, so it fixes the order of the keys in the section as well as their
// number, 6 + 8 + 3 = 17.
const std::vector<std::string> kWriteOrder{"Title",   "Manufacture", "Model",   "Precision", "People",  "PeopleNo",
                                           "Title01", "Title02",     "Title03", "Title04",   "Title05", "Title06",
                                           "Title07", "Title08",     "Content6", "Content7", "Content8"};
// Sixteen edits for the 17 keys: 19052, the third title, is left out because it shows a fixed word
// and not 0.000.
const std::vector<int> kStoredEdits{19017, 19007, 19008, 19009, 19010, 19011, 19050, 19051,
                                    19055, 19056, 19057, 19058, 19059, 19014, 19015, 19016};

TEST_F(CorvelPrintHeaderTest, WithoutDataTvaEveryFieldReadsZeroAndSixFieldsWriteTheSeventeenKeysUnasked) {
    Open([](tvx::sim::InstrumentState& s) {
        Range100(s);
        s.message = "LT 0042";
    });
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{12, 15}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
    for (int id : kStoredEdits) EXPECT_EQ(Shown(id), "0.000") << id;
    EXPECT_EQ(Shown(19052), "精度");
    EXPECT_EQ(Shown(19013), "0.000 ～ 100.000  cm");
    FillSix();
    Instrument().ClearRecords();
    Write();
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(Instrument().Commands().empty()) << "the header is a file";
    EXPECT_EQ(plugin_tests::SectionKeys(settings.Read(), kSection), kWriteOrder);
    EXPECT_EQ(settings.Key("Title03"), "精度");
    EXPECT_EQ(settings.Key("Model"), "LT-901");
}

TEST_F(CorvelPrintHeaderTest, AnEmptyVerifierAsksAndOnlyTheGoOnButtonWritesAndRestoresTheThirdTitle) {
    settings.WriteHeader("Title03=手改\r\n");
    Open();
    Show();
    EXPECT_EQ(Shown(19052), "精度") << "whatever the file holds";
    FillSix();
    Page().SetItemText(19011, "");
    const std::string before = settings.Read();
    // The two refusals come first, because the write that goes on changes the file the others are
    // compared with.
    Answer(kBoxRight);
    Write();
    EXPECT_EQ(settings.Read(), before) << "退出 leaves the file byte for byte";
    Answer(0);
    Write();
    EXPECT_EQ(settings.Read(), before) << "Escape";
    Answer(kBoxLeft);
    Write();
    EXPECT_EQ(questions, std::vector<std::string>(3, kIncomplete));
    EXPECT_EQ(settings.Key("PeopleNo"), "");
    EXPECT_EQ(settings.Key("Title03"), "精度");
}

// ---- 6.2 ----

class CorvelSelfTestTest : public PageHarness {
protected:
    CorvelSelfTestTest() : PageHarness(CorvelEntry(6, 2)) {}
};

TEST_F(CorvelSelfTestTest, TheFiveStatesFromCommandFortyEightAndAFailureKeepsThePreviousBytes) {
    using tvx::pages::CSelfTestDlg;
    // Bytes 0 and 4 are both non-zero, yet the first field alone turns abnormal.
    Open([](tvx::sim::InstrumentState& s) { s.additionalStatus = {1, 0, 0, 0, 3, 0}; });
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{48}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{1}));
    const Rows states{"异常", "正常", "正常", "正常", "正常"};
    Rows shown;
    for (int id : CSelfTestDlg::kFields) shown.push_back(Shown(id));
    EXPECT_EQ(shown, states) << "A/D from byte 4";

    // The instrument now holds zeros, so the abnormal state still shown below cannot come from a
    // new reading; it comes from the bytes of the first one.
    Instrument().State().additionalStatus = {0, 0, 0, 0, 0, 0};
    Instrument().Model().refusals.refuse(48, tvx::sim::rc::kBusy);
    int boxes = 0;
    t::OnModal(kBoxTemplate, [&boxes](ui::Dialog& box) {
        ++boxes;
        t::Click(box, kBoxMiddle);
    });
    ASSERT_TRUE(t::Click(Page(), 19000));
    EXPECT_EQ(boxes, 1);
    shown.clear();
    for (int id : CSelfTestDlg::kFields) shown.push_back(Shown(id));
    EXPECT_EQ(shown, states) << "recomputed from the bytes held";
}

}  // namespace
}  // namespace corvel_report_pages_test
