// Pages 5.1 and 5.2 of Morvane.so, loaded with dlopen against the simulated
// Morvane instrument: the linearity test's acquisitions, reads and print
// checks, the print header in the section "PRINT" of Data.tva (shared with
// Lumvar.so both ways), the calibration report with its normal title over a
// bold body as the scripted preview draws it on a page of 4800 x 6600 units,
// the preview standing in for the host window, and a full report printed
// from the preview into a PDF that stays under artifacts/. Each test has a
// program folder of its own, so that Data.tva starts known.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "morvane_fixture.h"
#include "plugin_tests/report_pages.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace morvane::testing {
namespace morvane_report_test {
namespace {

namespace fs = std::filesystem;
namespace simp = tvx::sim::pressure;
namespace t = ui::test;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::SentWithData;

// Page 5.1.
constexpr int kTestPage = 19039;
using Column = std::array<int, 6>;
// In this and the other Column arrays index i is table row i + 1, so the ids at one index belong
// to the same row: kPercent[4], kTheory[4] and kAcquire[4] all serve row 5.
constexpr Column kPercent{19012, 19013, 19014, 19015, 19016, 19017};
constexpr Column kPressure{19051, 19052, 19055, 19056, 19057, 19058};
constexpr Column kMeasured{19060, 19061, 19062, 19063, 19064, 19065};
constexpr Column kTheory{19067, 19068, 19069, 19070, 19071, 19072};
constexpr Column kCurrent{19084, 19085, 19086, 19087, 19088, 19089};
constexpr Column kError{19091, 19092, 19093, 19094, 19095, 19096};
// The button ids jump from 19003 to 19039, so a row's button must be taken from this array and not
// by adding to the first id. The last two equal kTestPage and kPrintPage, which does not clash,
// because those are looked up as dialogs and these as children of a page.
constexpr Column kAcquire{19000, 19001, 19002, 19003, 19039, 19040};
constexpr int kPercentMode = 19097, kPressureMode = 19102, kPrintButton = 19054;

// Page 5.2.
constexpr int kPrintPage = 19040, kWriteButton = 19000, kVerifierCaption = 19026;
// Parallel to kHeaderKeys: the text of edit i is stored under key i, so the two arrays must change
// together. The title's edit comes first although its id is the highest.
constexpr std::array<int, 6> kHeaderEdits{19017, 19007, 19008, 19009, 19010, 19011};
// PeopleNo holds a name and not a number: the report prints it after 核验员, while People is printed
// after 校验员.
constexpr std::array<const char*, 6> kHeaderKeys{"Title", "Manufacture", "Model", "Precision", "People", "PeopleNo"};

// The plug-in's two-button box.
constexpr int kBoxLeft = 19000, kBoxRight = 19002;

// Both the verdict and the seal on the report are expected in this colour.
constexpr ui::Color kRed = ui::Rgb(255, 0, 0);

// The report's texts the pages' checks and verdict show.
constexpr const char* kPass = "合  格";
constexpr const char* kFail = "不合格";
constexpr const char* kOrderText = "数据升降序不合理!";
constexpr const char* kNotAcquiredText = "请先完成采集操作，再进行打印!";
constexpr const char* kIncompleteText = "数据没有填充完整，确定更改吗？";

// The report page of the print-preview tests: X(k) = 48 k and Y(k) = 66 k.
using plugin_tests::kReportPage;

using QtUiTest = ui::test::UiQtTest;

// Base picks the UI backend: the default serves the scripted tests, UiQtTest the PDF test. Because
// the base class depends on a template parameter, inherited members have to be reached through
// this->, or the compiler does not look for them there.
template <class Base = ui::test::UiTest>
class ReportFixture : public MorvaneFixture<Base> {
protected:
    // A range of 0 to 100 with transfer function 0 makes pressure and percent the same number and
    // the expected current 4 + 16 * percent / 100, so 25 stands for 25 % and 8 mA. Tests that need
    // another state set it before they show a page, because the page reads the instrument as it
    // opens.
    void SetUp() override {
        MorvaneFixture<Base>::SetUp();
        // A fatal assertion in the base only leaves the base's SetUp; without this check the lines
        // below would go on with a fixture that is not ready.
        if (this->HasFatalFailure()) return;
        settings = std::make_unique<plugin_tests::ReportSettings>("PRINT");
        this->host.State().lowerRange = 0.0f;
        this->host.State().upperRange = 100.0f;
        this->host.State().transferFunction = 0;
    }
    // The settings object is kept until the base has finished its teardown. After an early return
    // from SetUp it is still null, and reset on a null pointer does nothing.
    void TearDown() override {
        MorvaneFixture<Base>::TearDown();
        settings.reset();
    }

    // The plug-in (started once) with entry (button, sub) shown; the
    // records start after it.
    ui::Window Show(int button, int sub, int dialogId) {
        // Clearing after the start and before the button press leaves the page's opening reads in
        // the records. Tests that look at a later step clear them once more. Callers assert on the
        // returned window before they use its children.
        if (!this->library.Loaded()) this->LoadAndStart();
        this->host.ClearRecords();
        this->library->setBtnDown(button, sub);
        return ui::test::FindDialog(dialogId);
    }
    // Another plug-in of the program folder in place of the loaded one.
    void SwitchTo(const std::string& file) {
        // Only the path changes here; the next Show finds no library loaded and starts the new
        // one. The assertion leaves just this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        if (this->library.Loaded()) {
            ASSERT_TRUE(this->EndAndUnload());
        }
        this->libraryPath = plugin_tests::BuildProgramFolder() + file;
    }
    std::string Key(const char* key) const { return settings->Key(key); }
    void WriteHeader(const std::string& lines) const { settings->WriteHeader(lines); }

    // The table as typed: percents and errors of rows 1 to 6 ("" empty).
    static void Rows(const ui::Window& page, const std::vector<std::string>& percents,
                     const std::vector<std::string>& errors) {
        // All six rows are written, with an empty text past the end of a shorter list, so nothing
        // from the page's defaults or an earlier case survives in these two columns. Errors go
        // straight into the result column, which lets the print checks and the verdict be tested
        // without an acquisition. The other columns are left alone.
        for (std::size_t i = 0; i < 6; ++i) {
            page.Child(kPercent[i]).SetText(i < percents.size() ? percents[i] : "");
            page.Child(kError[i]).SetText(i < errors.size() ? errors[i] : "");
        }
    }
    // "打印" with the preview closed at once: the page it drew.
    static std::vector<ui::DrawOp> PrintedPage(const ui::Window& page) {
        return plugin_tests::PrintedPage(page.Child(kPrintButton));
    }
    static std::vector<ui::DrawOp> Find(const std::vector<ui::DrawOp>& ops, const std::string& op,
                                        const std::string& text = {}) {
        // Without a text the operations of the kind match whatever their text is, which is how the
        // report's two polylines are fetched together.
        return plugin_tests::FindOps(ops, op, text);
    }
    void AnswerFailureBoxes(int count) {
        // One answer is queued per expected box, so a count of 0 queues none. The handlers run
        // later, while the page is being shown, and the test then compares failureBoxes with the
        // number it expected.
        for (int i = 0; i < count; ++i)
            t::OnModal(plugin_tests::kPluginBoxTemplate, [this](ui::Dialog& box) {
                ++failureBoxes;
                t::Click(box, plugin_tests::kPluginBoxOnlyButton);
            });
    }
    void AnswerBox(int button) {
        t::OnModal(plugin_tests::kPluginBoxTemplate, [this, button](ui::Dialog& box) {
            // The text is taken before the click, since the click answers the box and its controls
            // may be gone afterwards.
            boxes.push_back(box.GetItemText(plugin_tests::kPluginBoxText));
            t::Click(box, button);
        });
    }
    static std::vector<std::string> StandardBoxTexts() { return plugin_tests::StandardBoxTexts(); }

    std::unique_ptr<plugin_tests::ReportSettings> settings;
    // Adds up until a test sets it back, as the loop over the refused reads does for each case.
    int failureBoxes = 0;
    std::vector<std::string> boxes;
};

using MorvaneReportTest = ReportFixture<>;

// ---- Page 5.1: acquisitions ----

TEST_F(MorvaneReportTest, AFivePointLinearTestWithExactCurrentsHasNoErrorAndPasses) {
    WriteHeader("Precision=0.25\r\n");
    simp::ScriptLoopReadings(host.State(), {{0.0f, 4.0f}, {25.0f, 8.0f}, {50.0f, 12.0f}, {75.0f, 16.0f},
                                            {100.0f, 20.0f}});
    // The percents are not typed: the page comes up with 0, 25, 50, 75 and 100 in rows 1 to 5, and
    // the scripted pairs of pressure and current follow that order.
    const ui::Window page = Show(5, 1, kTestPage);
    ASSERT_TRUE(page);
    host.ClearRecords();
    for (std::size_t i = 0; i < 5; ++i) ASSERT_TRUE(t::Click(page.Child(kAcquire[i])));
    // An acquisition sends command 1 and then command 2. The page's opening reads are missing here
    // because the records were cleared just before the clicks.
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2, 1, 2}));
    // Five announcements of two steps, one for each button; the constructor takes the count first
    // and the value second.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>(5, 2)));
    const std::array<const char*, 5> theory{"4.000", "8.000", "12.000", "16.000", "20.000"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(page.Child(kTheory[i]).GetText(), theory[i]) << i;
        EXPECT_EQ(page.Child(kCurrent[i]).GetText(), theory[i]) << i;
        EXPECT_EQ(page.Child(kError[i]).GetText(), "0.000") << i;
    }
    EXPECT_EQ(page.Child(kMeasured[4]).GetText(), "100.000");
    // Row 6 was not acquired and keeps an empty error. Such an unused row does not stop the print
    // that follows.
    EXPECT_EQ(page.Child(kError[5]).GetText(), "");
    const auto report = PrintedPage(page);
    EXPECT_EQ(Find(report, "text", kPass).size(), 1u);
    EXPECT_TRUE(Find(report, "text", kFail).empty());
}

// The cases tell the rules apart. At 50 % the root gives 4 + 16 * sqrt(0.5) = 15.314. At 0.5 % the
// result is 4 + 16 * 0.005 = 4.080, as on the linear scale. At 0.7 % the linear scale would give
// 4.112 and the root 5.339, so 4.768 comes from a steeper straight piece between them. Unlimited,
// the linear function would give 3.840 at -1 % and 21.600 at 110 %.
TEST_F(MorvaneReportTest, TheTheoreticalCurrentByTransferFunctionWithItsLimits) {
    const struct {
        const char* what;
        std::uint8_t function;
        const char* percent;
        const char* theory;
    } cases[] = {
        {"square root, linear piece", 1, "0.7", "4.768"},
        {"square root, its start", 1, "0.5", "4.080"},
        {"square root of 0.5", 1, "50", "15.314"},
        {"linear, not below 3.9 mA", 0, "-1", "3.900"},
        {"linear, at most 21 mA", 0, "110", "21.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the page is shown: an acquisition sends only commands 1 and 2 and would not
        // notice a later change of the function.
        host.State().transferFunction = c.function;
        // The reading is the same whatever percent is typed, which shows that the theoretical
        // current follows the typed value and the current column the instrument.
        simp::ScriptLoopReadings(host.State(), {{50.0f, 12.0f}});
        const ui::Window page = Show(5, 1, kTestPage);   // reads 15: the transfer function
        ASSERT_TRUE(page);
        page.Child(kPercent[0]).SetText(c.percent);
        ASSERT_TRUE(t::Click(page.Child(kAcquire[0])));
        EXPECT_EQ(page.Child(kTheory[0]).GetText(), c.theory);
        EXPECT_EQ(page.Child(kCurrent[0]).GetText(), "12.000");
    }
}

TEST_F(MorvaneReportTest, PercentAndPressureModesComputeTheOtherColumn) {
    // 62.5 on the 0 to 100 range is 4 + 16 * 0.625 = 14 mA, so both scripted currents are exact
    // and the errors must come out as 0.000.
    simp::ScriptLoopReadings(host.State(), {{25.0f, 8.0f}, {62.5f, 14.0f}});
    const ui::Window page = Show(5, 1, kTestPage);
    ASSERT_TRUE(page);
    ASSERT_TRUE(t::Click(page.Child(kAcquire[1])));   // 25 %
    EXPECT_EQ(page.Child(kPressure[1]).GetText(), "25.000");

    // Changing the mode empties the column that the new mode computes: the percents here, the
    // pressures on the way back further down.
    ASSERT_TRUE(t::Click(page.Child(kPressureMode)));
    EXPECT_EQ(page.Child(kPercent[1]).GetText(), "");
    EXPECT_EQ(page.Child(kError[1]).GetText(), "0.000") << "the results stay";
    page.Child(kPressure[2]).SetText("62.5");
    // The typed pressure is turned into a percent, (62.5 - 0) / (100 - 0) = 62.5 %, and the
    // theoretical current belongs to that percent.
    ASSERT_TRUE(t::Click(page.Child(kAcquire[2])));
    EXPECT_EQ(page.Child(kPercent[2]).GetText(), "62.500");
    EXPECT_EQ(page.Child(kTheory[2]).GetText(), "14.000");
    EXPECT_EQ(page.Child(kError[2]).GetText(), "0.000");

    ASSERT_TRUE(t::Click(page.Child(kPercentMode)));
    EXPECT_EQ(page.Child(kPressure[2]).GetText(), "");
}

// Both refusals come before a command is sent. Functions other than linear and square root have no
// formula for the current. With both range limits at 0, turning a pressure into a percent would
// divide by zero; the third case switches to pressure mode because that is where this conversion
// is needed.
TEST_F(MorvaneReportTest, NoRuleForTheCurrentOrNoSpanRefusesTheAcquisition) {
    const struct {
        const char* what;
        std::uint8_t function;
        float urv;
        bool pressureMode;
        const char* box;
    } cases[] = {
        {"transfer function 2", 2, 100.0f, false, "输出函数不是线性或开方，无法计算理论电流!"},
        {"transfer function 250", 250, 100.0f, false, "输出函数不是线性或开方，无法计算理论电流!"},
        {"zero span in pressure mode", 0, 0.0f, true, "量程上限等于量程下限，无法由实际压力换算百分比!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.State().transferFunction = c.function;
        host.State().upperRange = c.urv;
        const ui::Window page = Show(5, 1, kTestPage);
        ASSERT_TRUE(page);
        if (c.pressureMode) {
            ASSERT_TRUE(t::Click(page.Child(kPressureMode)));
            page.Child(kPressure[0]).SetText("25");
        }
        host.ClearRecords();
        // Drops the scripts and boxes of the previous case; the check for exactly one box below
        // depends on it.
        t::ClearScripts();
        t::ExpectMessageBox(ui::kIdOk, c.box);
        ASSERT_TRUE(t::Click(page.Child(kAcquire[0])));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(page.Child(kError[0]).GetText(), "");
        ASSERT_EQ(t::MessageBoxes().size(), 1u);
        EXPECT_EQ(t::MessageBoxes()[0].caption, "警告");
        // The plug-in stays loaded through the loop, so a case in pressure mode hands the page
        // back in percent mode, the mode the other cases work in.
        if (c.pressureMode) {
            ASSERT_TRUE(t::Click(page.Child(kPercentMode)));
        }
    }
}

// ---- Page 5.1: reading the instrument ----

TEST_F(MorvaneReportTest, TheReadAnnouncesThreeAndShowsOneBoxHoweverManyFailed) {
    using Bytes = std::vector<std::uint8_t>;
    // Commands 14 and 15 are sent without data, 202 with the block it asks for.
    const Bytes none;
    // The reads form two chains: 15 goes out only when 14 was answered, and block 1 only when
    // block 0 was answered and reports a compensation. The chains are independent, so a refused 14
    // still leaves both blocks to be read. In the last case occurrence 2 of command 202 is block
    // 1, and the two failures together still give a single box.
    const struct {
        const char* what;
        bool compensated;
        std::vector<std::pair<std::uint8_t, int>> refused;   // command, its occurrence
        std::vector<std::pair<int, Bytes>> sent;
        int boxes;
    } cases[] = {
        {"no compensation", false, {}, {{14, none}, {15, none}, {202, Block202(0)}}, 0},
        {"compensation done", true, {}, {{14, none}, {15, none}, {202, Block202(0)}, {202, Block202(1)}}, 0},
        {"14 refused: no 15", true, {{14, 1}}, {{14, none}, {202, Block202(0)}, {202, Block202(1)}}, 1},
        {"15 refused", true, {{15, 1}}, {{14, none}, {15, none}, {202, Block202(0)}, {202, Block202(1)}}, 1},
        {"block 0 refused: no block 1", true, {{202, 1}}, {{14, none}, {15, none}, {202, Block202(0)}}, 1},
        {"14 and block 1 refused", true, {{14, 1}, {202, 2}}, {{14, none}, {202, Block202(0)}, {202, Block202(1)}}, 1},
    };
    // Started before the loop, so that the refusals and their occurrence counts meet the page's
    // read and not the start of the plug-in.
    LoadAndStart();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Block 0 tells the page whether a compensation was done. The other branch stores the
        // block afresh, so the case does not depend on what was there before.
        if (c.compensated) simp::SetTempCompSummary(host.State(), 3, 5);
        else tvx::plugin::testing::StoreBlock(host.State(), 0, 0, 0);
        for (const auto& [command, occurrence] : c.refused)
            host.Model().refusals.refuse(command, tvx::sim::rc::kInvalidSelection, occurrence);
        failureBoxes = 0;
        AnswerFailureBoxes(c.boxes);
        const ui::Window page = Show(5, 1, kTestPage);
        ASSERT_TRUE(page);
        EXPECT_EQ(SentWithData(host), c.sent);
        // Three steps are announced in each case, although three or four commands go out.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
        EXPECT_EQ(failureBoxes, c.boxes);
        EXPECT_TRUE(page.IsVisible());
        // A failed read neither closes the page nor takes away its default percents; row 5 still
        // holds 100.
        EXPECT_EQ(page.Child(kPercent[4]).GetText(), "100");
        EXPECT_TRUE(t::ScriptsDone());
    }
}

// ---- Page 5.1: the print checks ----

TEST_F(MorvaneReportTest, BadOrMissingRowsStopThePrintBeforeThePreview) {
    const std::vector<std::string> five(5, "0.000");
    // Equal neighbours count as out of order, so a second 100 is refused, while a falling table is
    // as good as a rising one. In the third case the order is right, and the print stops because
    // the sixth percent has no error beside it.
    const struct {
        const char* what;
        std::vector<std::string> percents;
        std::vector<std::string> errors;
        std::vector<std::string> boxes;   // empty: the preview opens
    } cases[] = {
        {"a row 6 of 100 after 100", {"0", "25", "50", "75", "100", "100"}, std::vector<std::string>(6, "0.000"),
         {kOrderText}},
        {"100 down to 0", {"100", "75", "50", "25", "0"}, five, {}},
        {"row 6 typed, not acquired", {"0", "25", "50", "75", "90", "100"}, five, {kNotAcquiredText}},
    };
    const ui::Window page = Show(5, 1, kTestPage);
    ASSERT_TRUE(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t::ClearScripts();
        Rows(page, c.percents, c.errors);
        for (const std::string& b : c.boxes) t::ExpectMessageBox(ui::kIdOk, b);
        // A preview is prepared only for the good table, as the others must stop at the box. For
        // the same reason the button is clicked directly here and not through PrintedPage, which
        // counts on a preview.
        if (c.boxes.empty()) t::ExpectPrintPreview(false);
        ASSERT_TRUE(t::Click(page.Child(kPrintButton)));
        EXPECT_EQ(StandardBoxTexts(), c.boxes);
        for (const auto& b : t::MessageBoxes()) EXPECT_EQ(b.caption, "警告");
        EXPECT_EQ(t::PrintPagesDrawn().size(), c.boxes.empty() ? 1u : 0u);
        EXPECT_TRUE(t::ScriptsDone());
    }
}

// ---- Page 5.2 ----

TEST_F(MorvaneReportTest, ThePrintHeaderPageAsksForAnEmptyModelAndOnlyTheConfirmationWrites) {
    // The old header lacks four of the six keys, and a second section has a Title too. This shows
    // what the page puts in for a missing key and whether a write stays within its own section.
    const std::string before = "[PRINT]\r\nTitle=旧标题\r\nModel=旧型号\r\n[Kestrin_RP_PRINT]\r\nTitle=其他\r\n";
    settings->Write(before);
    const ui::Window page = Show(5, 2, kPrintPage);
    ASSERT_TRUE(page);
    // The page's opening reads; unlike page 5.1 it does not ask for the compensation blocks with
    // 202.
    EXPECT_EQ(host.Commands(), (std::vector<int>{12, 14, 15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(page.Child(kWriteButton).GetText(), "更新");
    EXPECT_EQ(page.Child(kVerifierCaption).GetText(), "核验员：");
    EXPECT_EQ(page.Child(19017).GetText(), "旧标题");
    EXPECT_EQ(page.Child(19010).GetText(), "0.000") << "a missing key";

    // Index 2 is the model. It is the only empty field, so it alone can bring up the question.
    const std::array<std::string, 6> typed{"压力变送器校准报告", "仪表厂", "", "0.25", "张三", "李四"};
    for (std::size_t i = 0; i < typed.size(); ++i) page.Child(kHeaderEdits[i]).SetText(typed[i]);
    host.ClearRecords();
    AnswerBox(kBoxRight);   // "退出"
    ASSERT_TRUE(t::Click(page.Child(kWriteButton)));
    // The whole text is compared, so after a refused question the file must not even have been
    // rewritten in another order or layout.
    EXPECT_EQ(settings->Read(), before);

    AnswerBox(kBoxLeft);    // "确定"
    ASSERT_TRUE(t::Click(page.Child(kWriteButton)));
    EXPECT_EQ(boxes, (std::vector<std::string>(2, kIncompleteText)));
    // The confirmed write covers the empty model as well: the old one must no longer be read back.
    for (std::size_t i = 0; i < typed.size(); ++i) EXPECT_EQ(Key(kHeaderKeys[i]), typed[i]) << kHeaderKeys[i];
    EXPECT_EQ(settings->Key("Title", "Kestrin_RP_PRINT"), "其他");
    EXPECT_TRUE(host.Commands().empty()) << "the header is a file, not the instrument";
}

// The expected weights follow the reader, not the writer: Morvane.so prints a normal title (400)
// over a bold body (700), Lumvar.so the reverse.
TEST_F(MorvaneReportTest, AHeaderWrittenOnEitherPluginIsPrintedOnTheOthersReport) {
    const struct {
        const char* writer;
        const char* reader;
        int titleWeight, bodyWeight;
    } cases[] = {
        {"Lumvar.so", "Morvane.so", 400, 700},
        {"Morvane.so", "Lumvar.so", 700, 400},
    };
    // Both plug-ins talk to the same simulated instrument: the header is the file's.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.writer) + " writes, " + c.reader + " prints");
        std::error_code ec;
        // With the file gone, the header printed below can only come from this round's writer. The
        // overload with an error code reports a failure without throwing.
        fs::remove(settings->File(), ec);
        ASSERT_NO_FATAL_FAILURE(SwitchTo(c.writer));
        const ui::Window header = Show(5, 2, kPrintPage);
        ASSERT_TRUE(header);
        // The writer's name in the title makes the headers of the two rounds differ, so a leftover
        // from the first round would not be taken for the second.
        const std::array<std::string, 6> typed{std::string("报告 ") + c.writer, "仪表厂", "MV-3051", "0.25", "张三",
                                               "李四"};
        for (std::size_t i = 0; i < typed.size(); ++i) header.Child(kHeaderEdits[i]).SetText(typed[i]);
        ASSERT_TRUE(t::Click(header.Child(kWriteButton)));   // all filled: no question

        ASSERT_NO_FATAL_FAILURE(SwitchTo(c.reader));
        const ui::Window page = Show(5, 1, kTestPage);
        ASSERT_TRUE(page);
        // -0.250 has exactly the size of the precision 0.25: an error is judged by its absolute
        // value, and the limit itself still passes.
        Rows(page, {"0", "25", "50", "75", "100"}, {"0.000", "0.100", "-0.250", "0.000", "0.000"});
        const auto report = PrintedPage(page);
        const auto title = Find(report, "text", typed[0]);
        ASSERT_EQ(title.size(), 1u);
        EXPECT_EQ(title[0].font.face, "黑体");
        EXPECT_EQ(title[0].font.weight, c.titleWeight);
        for (const char* line : {"制造单位：      仪表厂", "变送器型号：    MV-3051", "精度等级：      0.25 %",
                                 "校验员：张三", "核验员：李四     "}) {
            const auto drawn = Find(report, "text", line);
            ASSERT_EQ(drawn.size(), 1u) << line;
            EXPECT_EQ(drawn[0].font.face, "宋体") << line;
            EXPECT_EQ(drawn[0].font.weight, c.bodyWeight) << line;
        }
        EXPECT_EQ(Find(report, "text", kPass).size(), 1u) << "0.25 passes at 0.25";
    }
}

// ---- The calibration report ----

class MorvaneReportPageTest : public MorvaneReportTest {
protected:
    void SetUp() override {
        MorvaneReportTest::SetUp();
        t::SetScriptedPrintPage(kReportPage, 600);
    }
    // The report of a table as typed.
    std::vector<ui::DrawOp> Report(const ui::Window& page, const std::vector<std::string>& errors) {
        // The percents rise, so the order check passes. Each of the five rows needs an error from
        // the caller, or the print would stop at a box.
        Rows(page, {"0", "25", "50", "75", "100"}, errors);
        t::SetScriptedPrintPage(kReportPage, 600);
        return PrintedPage(page);
    }
    // The rectangle must match exactly. For a line it holds the two end points, so a vertical line
    // has equal left and right values.
    static bool HasOp(const std::vector<ui::DrawOp>& ops, const std::string& op, const ui::Rect& rect) {
        for (const ui::DrawOp& o : ops)
            if (o.op == op && o.rect == rect) return true;
        return false;
    }
};

// Most expected coordinates are grid positions times 48 across and 66 down: the table box runs
// from X(12) = 576, Y(61) = 4026 to X(90) = 4320, Y(82) = 5412. Fractions are cut off, so the
// title's Y(2.6) = 171.6 becomes 171.
TEST_F(MorvaneReportPageTest, TheFrameTitleAxisTableAndFontsOnAPageOf4800By6600) {
    WriteHeader("Title=压力变送器校准报告\r\nManufacture=仪表厂\r\nPrecision=0.25\r\n");
    const ui::Window page = Show(5, 1, kTestPage);
    ASSERT_TRUE(page);
    // Rows does not touch the pressure and measured columns, so both long texts are still there
    // when the report is drawn.
    page.Child(kPressure[0]).SetText("123456789012");
    page.Child(kMeasured[0]).SetText("0.12345678901");
    const auto ops = Report(page, {"0.500", "0.000", "0.000", "0.000", "0.000"});
    ASSERT_EQ(t::PrintPagesDrawn().size(), 1u);

    EXPECT_TRUE(HasOp(ops, "rect", ui::Rect{100, 50, 4700, 6580})) << "border";
    EXPECT_TRUE(HasOp(ops, "line", ui::Rect{1056, 2376, 1056, 3564})) << "vertical axis at X(22)";
    EXPECT_TRUE(HasOp(ops, "line", ui::Rect{1008, 2970, 4224, 2970})) << "horizontal axis at Y(45)";
    EXPECT_TRUE(HasOp(ops, "rect", ui::Rect{576, 4026, 4320, 5412})) << "table box";

    const auto title = Find(ops, "text", "压力变送器校准报告");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].rect, (ui::Rect{100, 171, 4700, 6580})) << "centred on one line from Y(2.6)";
    EXPECT_EQ(title[0].flags, ui::kTextCenter | ui::kTextSingleLine);
    EXPECT_EQ(title[0].font, (ui::Font{"黑体", 117, 400}));
    const auto maker = Find(ops, "text", "制造单位：      仪表厂");
    ASSERT_EQ(maker.size(), 1u);
    EXPECT_EQ(maker[0].font, (ui::Font{"宋体", 100, 700}));
    // 480 is X(10) and, below, 462 is Y(7).
    EXPECT_EQ(maker[0].rect.left, 480);
    EXPECT_EQ(maker[0].rect.top, 462);
    const auto verdict = Find(ops, "text", kFail);   // 0.5 > 0.25
    ASSERT_EQ(verdict.size(), 1u);
    EXPECT_EQ(verdict[0].font, (ui::Font{"宋体", 133, 700}));
    EXPECT_EQ(verdict[0].color, kRed);

    // The curve: 0.5 at P 0.25 is drawn at its clamp 0.45, 14.4 hundredths
    // above the axis; its last point, 100 % without error, on the axis.
    const auto lines = Find(ops, "polyline");
    ASSERT_EQ(lines.size(), 2u);   // the curve, then the seal
    EXPECT_EQ(lines[0].text, "5 points");
    // 0 % lies at X(22) = 1056 and 100 % at X(82) = 3936, so 60 columns cover the span. The
    // clamped error stands at Y(45 - 14.4) = Y(30.6) = 2019.6, cut to 2019.
    EXPECT_EQ(lines[0].rect, (ui::Rect{1056, static_cast<int>(66.0f * 30.6f), 3936, 2970}));
    EXPECT_EQ(lines[1].color, kRed);

    // Cells in columns 2 to 6 are cut to 10 characters, a percent is printed whole.
    EXPECT_EQ(Find(ops, "text", "1234567890").size(), 1u);
    EXPECT_TRUE(Find(ops, "text", "123456789012").empty());
    // The decimal point counts as a character, so ten characters of 0.12345678901 are 0.12345678.
    EXPECT_EQ(Find(ops, "text", "0.12345678").size(), 1u);
    // A second print is needed, because ops holds the finished first page and does not follow the
    // edit.
    page.Child(kPercent[0]).SetText("0.000000000000");
    t::SetScriptedPrintPage(kReportPage, 600);
    const auto whole = PrintedPage(page);
    EXPECT_EQ(Find(whole, "text", "0.000000000000").size(), 1u);

    // Without a finished compensation nothing stands at Y(26).
    for (const ui::DrawOp& o : ops) EXPECT_FALSE(o.op == "text" && o.rect.top == 1716) << o.text;
}

// The page is opened once, before either header is written, so the second verdict can only be
// right if the precision is read again for the print. The error -0.3 decides both cases: its size
// is beyond 0.25 but equal to 0.3, and the limit passes.
TEST_F(MorvaneReportPageTest, TheVerdictByThePrecisionReadAtDrawing) {
    const struct {
        const char* precision;
        const char* verdict;
    } cases[] = {
        {"0.25", kFail},   // -0.3 is beyond it
        {"0.3", kPass},
    };
    const ui::Window page = Show(5, 1, kTestPage);
    ASSERT_TRUE(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.precision);
        WriteHeader(std::string("Precision=") + c.precision + "\r\n");
        t::ClearScripts();
        const auto ops = Report(page, {"0.1", "-0.3", "0.05", "0", "0.2"});
        const auto verdict = Find(ops, "text", c.verdict);
        ASSERT_EQ(verdict.size(), 1u);
        EXPECT_EQ(verdict[0].rect.left, 912);    // X(19)
        EXPECT_EQ(verdict[0].rect.top, 5874);    // Y(89)
        EXPECT_EQ(verdict[0].color, kRed);
    }
}

TEST_F(MorvaneReportPageTest, AFinishedCompensationIsPrintedAtY26) {
    // Stored before the page opens, because the page asks for the compensation blocks in its
    // opening read. The 3 and the 5 come back in the printed line as temperature and pressure
    // points.
    simp::SetTempCompSummary(host.State(), 3, 5);
    const ui::Window page = Show(5, 1, kTestPage);
    ASSERT_TRUE(page);
    const auto line = Find(Report(page, {"0", "0", "0", "0", "0"}), "text",
                           "温度补偿：      已经过3点温度，5点压力补偿");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].rect.left, 480);
    EXPECT_EQ(line[0].rect.top, 1716);
    EXPECT_EQ(line[0].font.weight, 700);
}

// ---- The preview ----

TEST_F(MorvaneReportTest, ThePreviewStandsInForTheHostWindowUntilItCloses) {
    const ui::Window page = Show(5, 1, kTestPage);
    ASSERT_TRUE(page);
    // A rising table with a result in each row passes the print checks, so no box comes between
    // the click and the preview.
    Rows(page, {"0", "25", "50", "75", "100"}, std::vector<std::string>(5, "0.000"));
    plugin_tests::ExpectPreviewStandsInForHost(*hostWindow, page, page.Child(kPrintButton));
}

// ---- A full report into a PDF (Qt backend, offscreen) ----

using MorvanePdfTest = ReportFixture<QtUiTest>;

TEST_F(MorvanePdfTest, AFullReportPrintedFromThePreviewIntoAPdf) {
    WriteHeader("Title=压力变送器校准报告\r\nManufacture=仪表厂\r\nModel=MV-3051\r\nPrecision=0.25\r\n"
                "People=张三\r\nPeopleNo=李四\r\n");
    // Errors 0, 0.1, 0.25, -0.1, 0 (% of span): a pass.
    simp::ScriptLoopReadings(host.State(), {{0.0f, 4.0f}, {25.0f, 8.016f}, {50.0f, 12.04f}, {75.0f, 15.984f},
                                            {100.0f, 20.0f}});
    simp::SetTempCompSummary(host.State(), 3, 5);
    host.State().message = "MV 0042";
    fs::create_directories(TVX_ARTIFACTS_DIR);
    const std::string artifacts = TVX_ARTIFACTS_DIR;

    const ui::Window header = Show(5, 2, kPrintPage);
    ASSERT_TRUE(header);
    EXPECT_TRUE(t::Screenshot(*hostWindow, artifacts + "/morvane_print_header_page.png"));
    // The preview's title is made from the host window's text, so this name is expected again with
    // (预览) behind it.
    hostWindow->SetText("Tavrix");
    const ui::Window page = Show(5, 1, kTestPage);
    ASSERT_TRUE(page);
    for (std::size_t i = 0; i < 5; ++i) ASSERT_TRUE(t::Click(page.Child(kAcquire[i])));
    EXPECT_EQ(page.Child(kError[2]).GetText(), "0.250");

    const std::string pdf = artifacts + "/morvane_calibration_report.pdf";
    // A file left by an earlier run would let the later check for its existence pass without a
    // print.
    fs::remove(pdf);
    bool hostHidden = false;
    // The callback runs while the preview is open, inside the click below; that is the moment when
    // the host window can be seen hidden. After the click it must be visible again.
    t::ExpectPrintPreviewToPdf(pdf, [&] { hostHidden = !hostWindow->IsVisible(); });
    ASSERT_TRUE(t::Click(page.Child(kPrintButton)));
    EXPECT_TRUE(hostHidden);
    EXPECT_TRUE(hostWindow->IsVisible());
    EXPECT_EQ(t::PrintPreviewTitles(), (std::vector<std::string>{"Tavrix (预览)"}));
    const auto pages = t::PrintPagesDrawn();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Find(pages[0], "text", kPass).size(), 1u);
    EXPECT_EQ(Find(pages[0], "text", "温度补偿：      已经过3点温度，5点压力补偿").size(), 1u);

    ASSERT_TRUE(fs::exists(pdf));
    const std::optional<std::string> text = plugin_tests::PdfText(pdf, artifacts + "/morvane_calibration_report.txt");
    // By now the drawn page and the existence of the file have been checked. Without pdftotext
    // only the text inside the PDF stays unread, and the test is reported as skipped.
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the PDF's text is not read";
    for (const char* line : {"校准报告", "MV-3051", "已经过3点温度，5点压力补偿", "核验员：李四", "第 1 页"})
        EXPECT_TRUE(plugin_tests::PdfTextHas(*text, line)) << line << "\n" << *text;
}

}  // namespace
}  // namespace morvane_report_test
}  // namespace morvane::testing
