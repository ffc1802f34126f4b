// Fenrow.so's pages of menus 5 and 6 against the simulated Fenrow
// instrument: the linearity test reading 14 and 15 alone, its print checks
// and its report (the standard one, never with the compensation line) as the
// scripted preview draws it on a page of 4800 x 6600 units, the print header
// in section "Fenrow_PRINT" of Data.tva, the materials read with 15 first,
// and the self-test page that asks the instrument nothing. Each test has a
// program folder of its own, so that Data.tva starts known.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ostrel_fixture.h"
#include "plugin_tests/report_pages.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace fenrow::testing {
namespace {

namespace simp = tvx::sim::pressure;
namespace t = ui::test;
using ostrel::testing::CommandBytes;
using plugin_tests::kReportPage;

// Page 5.1.
constexpr int kTestPage = 19039;
using Column = std::array<int, 6>;
// Index i means the same table row in these four arrays. The control numbers are not continuous,
// as the jump from 19003 to 19039 among the acquire buttons shows, so they cannot be counted up
// from the first.
constexpr Column kPercent{19012, 19013, 19014, 19015, 19016, 19017};
constexpr Column kMeasured{19060, 19061, 19062, 19063, 19064, 19065};
constexpr Column kError{19091, 19092, 19093, 19094, 19095, 19096};
constexpr Column kAcquire{19000, 19001, 19002, 19003, 19039, 19040};
constexpr int kReadButton = 19053, kPrintButton = 19054;

// Page 5.2.
constexpr int kPrintPage = 19040, kWriteButton = 19000;
// Edits and keys are paired by index: the title is edit 19017 and key "Title". An entry moved in
// one array must move in the other, since the write test checks them side by side.
constexpr std::array<int, 6> kHeaderEdits{19017, 19007, 19008, 19009, 19010, 19011};
constexpr std::array<const char*, 6> kHeaderKeys{"Title", "Manufacture", "Model", "Precision", "People", "PeopleNo"};

constexpr const char* kPass = "合  格";
constexpr const char* kFail = "不合格";
constexpr const char* kOrderText = "数据升降序不合理!";
constexpr const char* kPercentText = "百分比数据不合理!";
constexpr const char* kNotAcquiredText = "请先完成采集操作，再进行打印!";
constexpr const char* kIncompleteText = "数据没有填充完整，确定更改吗？";
constexpr ui::Color kRed = ui::Rgb(255, 0, 0);

// Positions are given in percent of the page: 4800 units wide makes 48 per percent and 6600 high
// makes 66. X(50) is 2400 and Y(45) is 2970; a fraction is cut off, not rounded.
int X(double percent) { return static_cast<int>(48.0 * percent); }
int Y(double percent) { return static_cast<int>(66.0 * percent); }

class FenrowReportTest : public ostrel::testing::OstrelFixture<> {
protected:
    FenrowReportTest() : OstrelFixture<>("Fenrow.so", "fenrow") {}
    void SetUp() override {
        OstrelFixture<>::SetUp();
        // A fatal failure in the base's SetUp only returns from that function, so it has to be
        // asked for here before anything is built on top of it.
        if (HasFatalFailure()) return;
        settings = std::make_unique<plugin_tests::ReportSettings>("Fenrow_PRINT");
        // A range of 0 to 100 makes a pressure equal to its percent of range, which lets the tests
        // write expected values without converting.
        host.State().lowerRange = 0.0f;
        host.State().upperRange = 100.0f;
        host.State().transferFunction = 0;
    }
    void TearDown() override {
        OstrelFixture<>::TearDown();
        // The settings are released after the base has finished, in the reverse order of SetUp, so
        // they outlast everything that the base takes down.
        settings.reset();
    }
    // The plug-in (started once) with entry (button, sub) shown; the
    // records start after it unless `keepShow`.
    ui::Window ShowEntry(int button, int sub, int dialogId, bool keepShow = false) {
        // A test that needs the plug-in running before it sets a refusal calls LoadAndStart
        // itself, and this then leaves that load as it is.
        if (!library.Loaded()) LoadAndStart();
        // This first clearing drops the start's read of page one; the second, below, drops the
        // read of the entry just shown.
        host.ClearRecords();
        library->setBtnDown(button, sub);
        if (!keepShow) host.ClearRecords();
        return Page(dialogId);
    }
    static void Rows(const ui::Window& page, const std::vector<std::string>& percents,
                     const std::vector<std::string>& errors) {
        // Rows beyond the end of a list are blanked, so five values also empty row 6 of whatever
        // an earlier call left there. The measured column is not touched.
        for (std::size_t i = 0; i < 6; ++i) {
            page.Child(kPercent[i]).SetText(i < percents.size() ? percents[i] : "");
            page.Child(kError[i]).SetText(i < errors.size() ? errors[i] : "");
        }
    }
    static std::vector<ui::DrawOp> Find(const std::vector<ui::DrawOp>& ops, const std::string& op,
                                        const std::string& text = {}) {
        return plugin_tests::FindOps(ops, op, text);
    }
    static std::vector<ui::DrawOp> Report(const ui::Window& page) {
        return plugin_tests::PrintedPage(page.Child(kPrintButton));
    }
    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

// ---- 5.1: the read ----

TEST_F(FenrowReportTest, TheLinearityTestReadsFourteenAndFifteenAloneEvenWhenCompensated) {
    // The instrument is made to report a temperature compensation, so that a page or report that
    // looked for one would have something to find.
    simp::SetTempCompSummary(host.State(), 3, 5);
    const ui::Window page = ShowEntry(5, 1, kTestPage, true);
    ASSERT_TRUE(page);
    // Both requests carry no data. Sent pairs a command with its bytes, where Commands gives the
    // numbers alone.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{14, {}}, {15, {}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    host.ClearRecords();
    ASSERT_TRUE(t::Click(page.Child(kReadButton)));
    EXPECT_EQ(host.Commands(), (std::vector<int>{14, 15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));

    // The report has no compensation line whatever the instrument holds.
    Rows(page, {"0", "25", "50", "75", "100"}, std::vector<std::string>(5, "0.000"));
    const auto report = Report(page);
    // Without this check an empty report would pass the loop below, as it has no text in which the
    // compensation line could be found.
    ASSERT_FALSE(report.empty());
    for (const ui::DrawOp& o : report) EXPECT_EQ(o.text.find("温度补偿"), std::string::npos) << o.text;
}

TEST_F(FenrowReportTest, ARefusedFourteenShowsOneBoxAndSendsNoFifteen) {
    LoadAndStart();
    // The refusal is set after the start because page one reads command 14 too and would otherwise
    // be the one to meet it.
    host.Model().refusals.refuse(14, tvx::sim::rc::kBusy);
    AnswerBox();
    const ui::Window page = ShowEntry(5, 1, kTestPage, true);
    ASSERT_TRUE(page);
    EXPECT_EQ(host.Commands(), (std::vector<int>{14}));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(page.IsVisible());
}

// ---- 5.1: acquiring and the print checks ----

TEST_F(FenrowReportTest, AcquiringFillsTheRowFromCommandsOneAndTwo) {
    // The pair is a pressure and a loop current. In the range 0 to 100 a pressure of 50 is half,
    // and half of the 4 to 20 mA span is 4 + 16 x 0.5 = 12 mA, so the error must come out as 0.
    simp::ScriptLoopReadings(host.State(), {{50.0f, 12.0f}});
    const ui::Window page = ShowEntry(5, 1, kTestPage);
    ASSERT_TRUE(page);
    ASSERT_TRUE(t::Click(page.Child(kAcquire[2])));
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 2}));
    EXPECT_EQ(page.Child(kMeasured[2]).GetText(), "50.000");
    EXPECT_EQ(page.Child(kError[2]).GetText(), "0.000");
}

TEST_F(FenrowReportTest, BadOrMissingRowsStopThePrintBeforeThePreview) {
    const std::vector<std::string> five(5, "0.000");
    // A row breaks one rule at a time, so the expected box can come from a single check. 25 twice
    // is neither rising nor falling, 110.1 and -1 lie just outside the allowed percents, and the
    // last case has six percents against five errors, which leaves row 6 with a blank error.
    const struct {
        const char* what;
        std::vector<std::string> percents;
        std::vector<std::string> errors;
        const char* box;
    } cases[] = {
        {"a repeated percent", {"0", "25", "25", "50", "75"}, five, kOrderText},
        {"a percent above 110", {"0", "25", "50", "75", "110.1"}, five, kPercentText},
        {"a percent below 0", {"-1", "25", "50", "75", "100"}, five, kPercentText},
        {"row 6 typed, not acquired", {"0", "25", "50", "75", "90", "100"}, five, kNotAcquiredText},
    };
    const ui::Window page = ShowEntry(5, 1, kTestPage);
    ASSERT_TRUE(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One page serves all the cases, so a round begins by clearing what the round before it
        // left behind; the check below expects exactly one box.
        t::ClearScripts();
        Rows(page, c.percents, c.errors);
        // The box is modal and opens inside the click, so its answer has to be in place before the
        // button is pressed.
        t::ExpectMessageBox(ui::kIdOk, c.box);
        ASSERT_TRUE(t::Click(page.Child(kPrintButton)));
        EXPECT_EQ(plugin_tests::StandardBoxTexts(), (std::vector<std::string>{c.box}));
        EXPECT_TRUE(t::PrintPagesDrawn().empty());
        EXPECT_TRUE(t::ScriptsDone());
    }
}

// ---- The report ----

TEST_F(FenrowReportTest, TheReportScalesItsCurveByThePrecisionAndFailsBeyondIt) {
    // The precision is the largest error allowed and also the scale of the error axis, so 0.5 here
    // decides both the labels and the verdict.
    settings->WriteHeader("Title=压力变送器校准报告\r\nPrecision=0.5\r\n");
    const ui::Window page = ShowEntry(5, 1, kTestPage);
    ASSERT_TRUE(page);
    // The last error, -1.2, lies beyond the precision and also beyond the drawing limit, which
    // lets one report show both the clamped curve and the failed verdict.
    Rows(page, {"0.000000000000", "10", "20", "30", "50"}, {"0", "0", "0", "0", "-1.2"});
    page.Child(kMeasured[0]).SetText("123456789012");
    const auto ops = Report(page);
    ASSERT_FALSE(ops.empty());

    // The last point: 50 % at X(52), -1.2 drawn at its clamp -0.7.
    const auto lines = Find(ops, "polyline");
    ASSERT_EQ(lines.size(), 2u);   // the curve, then the stamp
    EXPECT_EQ(lines[0].text, "5 points");
    // The rectangle of a polyline holds its first point in left and top and its last in right and
    // bottom. 0 % lies at X(22) and 50 % at X(52), so a percent of range takes 0.6 % of the page
    // width.
    EXPECT_EQ(lines[0].rect.left, X(22));
    EXPECT_EQ(lines[0].rect.top, Y(45));
    EXPECT_EQ(lines[0].rect.right, X(52));
    // One precision is 8 % of the page height and a negative error goes downwards. The clamp at
    // 0.7 gives 8 x 0.7 / 0.5 = 11.2, so the point lies at Y(56.2) = 3709; without the clamp it
    // would be at Y(64.2).
    EXPECT_EQ(lines[0].rect.bottom, Y(45.0 + 8.0 * 0.7 / 0.5));
    EXPECT_EQ(lines[1].color, kRed);

    // The labels are the precision, its half, zero and the two negatives, so they change with the
    // header and are not fixed texts.
    for (const char* label : {"0.50", "0.25", "0.0", "-0.25", "-0.50"})
        EXPECT_EQ(Find(ops, "text", label).size(), 1u) << label;
    const auto verdict = Find(ops, "text", kFail);
    ASSERT_EQ(verdict.size(), 1u);
    EXPECT_EQ(verdict[0].font, (ui::Font{"宋体", 133, 700}));
    EXPECT_EQ(verdict[0].color, kRed);
    const auto title = Find(ops, "text", "压力变送器校准报告");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].font, (ui::Font{"黑体", 117, 700}));
    for (const char* head : {"实际压力", "测量压力"}) {
        const auto drawn = Find(ops, "text", head);
        ASSERT_EQ(drawn.size(), 1u) << head;
        EXPECT_EQ(drawn[0].font, (ui::Font{"宋体", 100, 400})) << head;
    }
    // The cut to ten characters applies to the measured column. The percent in the same row is
    // longer than that and still has to appear in full.
    EXPECT_EQ(Find(ops, "text", "1234567890").size(), 1u) << "a measured pressure cut to 10";
    EXPECT_TRUE(Find(ops, "text", "123456789012").empty());
    EXPECT_EQ(Find(ops, "text", "0.000000000000").size(), 1u) << "a percent printed whole";
}

TEST_F(FenrowReportTest, FiveRowsPlotAndJudgeFiveAndSixSix) {
    settings->WriteHeader("Precision=0.5\r\n");
    const ui::Window page = ShowEntry(5, 1, kTestPage);
    ASSERT_TRUE(page);
    Rows(page, {"0", "25", "50", "75", "100"}, std::vector<std::string>(5, "0.1"));
    page.Child(kError[5]).SetText("");
    auto ops = Report(page);
    EXPECT_EQ(Find(ops, "polyline")[0].text, "5 points");
    EXPECT_EQ(Find(ops, "text", kPass).size(), 1u);

    // Rows 1 to 5 keep an error of 0.1, within the 0.5 allowed, and row 6 alone exceeds it with
    // 0.6. A verdict taken from the first five rows would still be a pass.
    Rows(page, {"0", "20", "40", "60", "80", "100"}, {"0.1", "0.1", "0.1", "0.1", "0.1", "0.6"});
    ops = Report(page);
    EXPECT_EQ(Find(ops, "polyline")[0].text, "6 points");
    EXPECT_EQ(Find(ops, "text", kFail).size(), 1u) << "row 6 is judged too";
}

TEST_F(FenrowReportTest, WithoutAUsablePrecisionEveryNonZeroErrorFails) {
    const ui::Window page = ShowEntry(5, 1, kTestPage);
    ASSERT_TRUE(page);
    // The header is written after the page is shown and still decides the report, so the precision
    // is read when printing and not when the page opens. With no precision the allowed error is in
    // effect 0: five zeros pass and a single 0.001 fails.
    settings->WriteHeader("Title=x\r\n");
    t::ClearScripts();
    Rows(page, {"0", "25", "50", "75", "100"}, {"0", "0", "0", "0", "0"});
    EXPECT_EQ(Find(Report(page), "text", kPass).size(), 1u) << "no error: a pass";
    t::ClearScripts();
    Rows(page, {"0", "25", "50", "75", "100"}, {"0", "0.001", "0", "0", "0"});
    EXPECT_EQ(Find(Report(page), "text", kFail).size(), 1u);
    // A class that is there but no number judges nothing: the print is
    // refused naming the file and the key.
    settings->WriteHeader("Precision=abc\r\n");
    t::ClearScripts();
    const std::string refusal = "文件 Data.tva 中的 Precision 不是完整的数值，没有使用该文件的数据。";
    t::ExpectMessageBox(ui::kIdOk, refusal);
    EXPECT_TRUE(Report(page).empty());
    EXPECT_EQ(plugin_tests::StandardBoxTexts(), (std::vector<std::string>{refusal}));
    t::ClearScripts();   // the preview never opened
}

// ---- 5.2 ----

TEST_F(FenrowReportTest, ThePrintHeaderWritesFenrowsSectionAndAsksForAnEmptyField) {
    // Two sections hold a title. The page has to show and replace the one in Fenrow_PRINT; the one
    // in PRINT is there to prove that another section survives the write.
    const std::string before = "[Fenrow_PRINT]\r\nTitle=旧标题\r\n[PRINT]\r\nTitle=其他\r\n";
    settings->Write(before);
    const ui::Window page = ShowEntry(5, 2, kPrintPage, true);
    ASSERT_TRUE(page);
    EXPECT_EQ(host.Commands(), (std::vector<int>{12, 14, 15}));
    EXPECT_EQ(page.Child(19017).GetText(), "旧标题");

    // The third field, the model, is left empty on purpose, since an empty field is what makes the
    // page ask before writing.
    const std::array<std::string, 6> typed{"压力变送器校准报告", "仪表厂", "", "0.25", "张三", "李四"};
    for (std::size_t i = 0; i < typed.size(); ++i) page.Child(kHeaderEdits[i]).SetText(typed[i]);
    // "退出", then Escape: the file stays byte for byte.
    AnswerBox(ostrel::testing::kBoxRight);
    ASSERT_TRUE(t::Click(page.Child(kWriteButton)));
    // Escape is a key and not one of the box's buttons, so this round handles the box itself. It
    // also records the box, because the count of three below includes it.
    t::OnModal(plugin_tests::kPluginBoxTemplate, [this](ui::Dialog& box) {
        boxes.push_back({box.GetItemText(plugin_tests::kPluginBoxText), box.GetText(), 2});
        t::PressKey(box.GetWindow(), ui::Key::Escape);
    });
    ASSERT_TRUE(t::Click(page.Child(kWriteButton)));
    // Neither way of declining may write anything, and the whole file is compared, so even a
    // reordered or reformatted line would be noticed.
    EXPECT_EQ(settings->Read(), before);

    AnswerBox(ostrel::testing::kBoxLeft);
    ASSERT_TRUE(t::Click(page.Child(kWriteButton)));
    // There is one box for each press: declined by button, declined by Escape, then accepted. An
    // earlier answer is not remembered for the next press.
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& b : boxes) EXPECT_EQ(b.text, kIncompleteText);
    // The empty model has to read back as empty as well, which shows that accepting writes the
    // blank field and does not put some other text in its place.
    for (std::size_t i = 0; i < typed.size(); ++i) EXPECT_EQ(settings->Key(kHeaderKeys[i]), typed[i]) << kHeaderKeys[i];
    EXPECT_EQ(settings->Key("Title", "PRINT"), "其他");
}

// ---- 6.1 ----

constexpr int kMaterialsPage = 19041;

TEST_F(FenrowReportTest, TheMaterialsReadFifteenFirstAndWriteTheElevenCodes) {
    const ui::Window page = ShowEntry(6, 1, kMaterialsPage, true);
    ASSERT_TRUE(page);
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 128}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    host.ClearRecords();
    // Flange material: codes 0, 2, 3, 4, 251, 252, 253 by position.
    const int shown = ui::ComboBox(page.Child(19044)).GetCurSel();
    // The choice must differ from the one shown, so that the write has a change to send. Position
    // 1 is taken unless it is already selected, and then position 2.
    const int chosen = shown == 1 ? 2 : 1;
    ASSERT_TRUE(t::Select(page.Child(19044), chosen));
    ASSERT_TRUE(t::Click(page.Child(19001)));
    ASSERT_EQ(host.Commands(), (std::vector<int>{129}));
    ASSERT_EQ(Sent()[0].second.size(), 11u);
    // The second of the eleven bytes carries the flange material as a code, not as a list
    // position: position 1 is code 2 and position 2 is code 3.
    EXPECT_EQ(Sent()[0].second[1], chosen == 1 ? 2 : 3);
}

TEST_F(FenrowReportTest, ARefusedFifteenOnTheMaterialsPageShowsOneBoxAndNoOneTwentyEight) {
    LoadAndStart();
    // Page one reads command 15 as well, so the refusal has to wait until the start is over.
    host.Model().refusals.refuse(15, tvx::sim::rc::kBusy);
    AnswerBox();
    ASSERT_TRUE(ShowEntry(6, 1, kMaterialsPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15}));
    EXPECT_EQ(boxes.size(), 1u);
}

// ---- 6.2 ----

constexpr int kSelfTestPage = 19042;
constexpr std::array<int, 5> kSelfTestFields{19007, 19008, 19009, 19010, 19011};

TEST_F(FenrowReportTest, TheSelfTestAsksNothingAndClaimsNothing) {
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent);
        LoadAndStart();
        // The silence begins after the start, which needs its answers. In this round a page that
        // did wait for the instrument would be held up or show a failure.
        if (silent) host.SetSilent({0, 1, 2, 12, 13, 14, 15, 16, 48});
        const ui::Window page = ShowEntry(6, 2, kSelfTestPage);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsVisible());
        for (int field : kSelfTestFields) EXPECT_EQ(page.Child(field).GetText(), "未检测") << field;
        EXPECT_EQ(page.Child(19000).GetText(), "读取自检信息");
        ASSERT_TRUE(t::Click(page.Child(19000)));
        // The click must leave the fields as they were: a result that no command has brought must
        // not be shown. The records were cleared when the page was shown, so the two lists below
        // count from the click.
        for (int field : kSelfTestFields) EXPECT_EQ(page.Child(field).GetText(), "未检测") << field;
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace fenrow::testing
