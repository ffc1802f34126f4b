// Pages 5.1 and 5.2 of the Ostrel frame's form, on each plug-in that carries
// it (Ostrel.so, Tolvane.so) loaded with dlopen against its simulated
// instrument: the five- and six-point test, its reads and
// acquisitions, the point check before the preview, the calibration report
// as the scripted preview draws it on a page of 4800 x 6600 units, the print
// header in the plug-in's section of Data.tva, the preview standing in
// for the host window, and a full report printed from the preview into a PDF
// that stays under artifacts/ with a picture of its page. Each test has a
// program folder of its own, so that Data.tva starts known.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ostrel_fixture.h"
#include "plugin_tests/report_pages.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace ostrel::testing {
namespace {

namespace fs = std::filesystem;
namespace simp = tvx::sim::pressure;
namespace t = ui::test;
using plugin_tests::FindOps;
using plugin_tests::StandardBoxTexts;
using tvx::plugin::testing::Block202;

// Page 5.1.
constexpr int kTestPage = 19039;
using Column = std::array<int, 6>;
// In each of these arrays index i is row i + 1 of the table. The ids have gaps, as from 19052 to
// 19055, so a row's control has to be looked up here and cannot be computed from the first.
constexpr Column kPercent{19012, 19013, 19014, 19015, 19016, 19017};
constexpr Column kPressure{19051, 19052, 19055, 19056, 19057, 19058};
constexpr Column kMeasured{19060, 19061, 19062, 19063, 19064, 19065};
constexpr Column kTheory{19067, 19068, 19069, 19070, 19071, 19072};
constexpr Column kCurrent{19084, 19085, 19086, 19087, 19088, 19089};
constexpr Column kError{19091, 19092, 19093, 19094, 19095, 19096};
constexpr Column kAcquire{19000, 19001, 19002, 19003, 19039, 19040};
constexpr int kFivePoint = 19097, kSixPoint = 19102, kReadButton = 19053, kPrintButton = 19054;
// Cursor ids are a number space apart from control ids: 19071 is also the theory cell of row 5.
constexpr int kEditCursor = 19071, kPageCursor = 19031;

// Page 5.2.
constexpr int kPrintPage = 19040, kWriteButton = 19000;
constexpr std::array<int, 6> kHeaderEdits{19017, 19007, 19008, 19009, 19010, 19011};
// Same order as kHeaderEdits: the edit at index i holds the value of the key at index i.
constexpr std::array<const char*, 6> kHeaderKeys{"Title", "Manufacture", "Model", "Precision", "People", "PeopleNo"};

constexpr ui::Color kRed = ui::Rgb(255, 0, 0);
constexpr const char* kPass = "合  格";
constexpr const char* kFail = "不合格";
constexpr const char* kUnreasonable = "数据不合理";
constexpr const char* kNoCurrentRule = "输出函数不是线性或开方，无法计算理论电流!";
constexpr const char* kIncomplete = "数据没有填充完整，确定更改吗？";

// The sixth entry is empty and not missing, so that it compares equal to the six cells read by
// Texts().
const std::vector<std::string> kFivePercents{"0", "25", "50", "75", "100", ""};
const std::vector<std::string> kSixPercents{"0", "20", "40", "60", "80", "100"};

// On the report page (X(k) = 48 k, Y(k) = 66 k) the curve's zero line lies
// at 2970, ±P on 2442 and 3498.
constexpr int kZeroLine = 2970;

using QtUiTest = ui::test::UiQtTest;

// A plug-in with the frame's linearity test: its model word (the file is
// word + ".so"), its simulated instrument and its section of Data.tva.
struct ReportPlugin {
    std::string word;
    std::string model;
    std::string section;

    // GoogleTest finds this function through the argument's namespace and prints the word as the
    // parameter; without it a failure would show the object's raw bytes.
    friend void PrintTo(const ReportPlugin& p, std::ostream* os) { *os << p.word; }
};
const ReportPlugin kOstrel{"Ostrel", "ostrel", "OstrelRPPRINT"};

// The base selects the backend: the default for most tests, the Qt one for the PDF. Because the
// base depends on the template parameter, inherited members are reached through this-> or the
// base's name.
template <class Base = ui::test::UiTest>
class ReportFixture : public OstrelFixture<Base> {
protected:
    // A base is initialised before the members, so word and model are read for the library name
    // and the instrument before the parameter is moved into plugin.
    explicit ReportFixture(ReportPlugin p = kOstrel)
        : OstrelFixture<Base>(p.word + ".so", p.model), plugin(std::move(p)) {}
    void SetUp() override {
        OstrelFixture<Base>::SetUp();
        // A fatal failure in the base's SetUp only returns from that function, so without this
        // check the code below would go on with a fixture that is half set up.
        if (this->HasFatalFailure()) return;
        settings = std::make_unique<plugin_tests::ReportSettings>(plugin.section);
        // A span of 0 to 100 with linear output makes a row's pressure equal to its percent, which
        // keeps the expected figures of the tests easy to work out.
        this->host.State().lowerRange = 0.0f;
        this->host.State().upperRange = 100.0f;
        this->host.State().transferFunction = 0;
    }
    void TearDown() override {
        // The base goes first, so the settings object outlives what the base tears down.
        OstrelFixture<Base>::TearDown();
        settings.reset();
    }

    // The plug-in (started once) with entry (button, sub) shown; the
    // records start after it.
    ui::Window Open(int button, int sub, int dialogId) {
        // The library is loaded on the first call only; later calls switch pages in the running
        // plug-in. Clearing the records after the start but before setBtnDown keeps the start out
        // of them and the page's own reads in.
        if (!this->library.Loaded()) this->LoadAndStart();
        this->host.ClearRecords();
        this->library->setBtnDown(button, sub);
        return ui::test::FindDialog(dialogId);
    }
    static std::vector<std::string> Texts(const ui::Window& page, const Column& ids) {
        std::vector<std::string> out;
        for (int id : ids) out.push_back(page.Child(id).GetText());
        return out;
    }
    // The errors of rows 1 to 6 as an acquisition would have left them.
    static void Errors(const ui::Window& page, const std::vector<std::string>& errors) {
        // Only the text of the cells is set, and missing entries are emptied. The other columns
        // stay as they are, which is enough for the curve and the verdict.
        for (std::size_t i = 0; i < 6; ++i) page.Child(kError[i]).SetText(i < errors.size() ? errors[i] : "");
    }
    static std::vector<ui::DrawOp> PrintedPage(const ui::Window& page) {
        return plugin_tests::PrintedPage(page.Child(kPrintButton));
    }
    static bool DrawnAt(const std::vector<ui::DrawOp>& ops, const std::string& text, int x, int y) {
        // The same text can be drawn in several places of the report, so each match is compared
        // with the position and not just the first.
        for (const ui::DrawOp& o : FindOps(ops, "text", text))
            if (o.rect.left == x && o.rect.top == y) return true;
        return false;
    }
    // The curve: the first polyline (the seal's follows it).
    static ui::DrawOp Curve(const std::vector<ui::DrawOp>& ops) {
        // The recorded operation has the text "5 points" or "6 points", and its rectangle is the
        // first point (left, top) and the last point (right, bottom). It is not a bounding box, so
        // top may be larger than bottom.
        const auto lines = FindOps(ops, "polyline");
        return lines.empty() ? ui::DrawOp{} : lines.front();
    }
    void AnswerFailureBoxes(int count) {
        for (int i = 0; i < count; ++i) this->AnswerBox();
    }

    const ReportPlugin plugin;
    // Held by pointer because it can only be made in SetUp, after the base has finished its own.
    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

// Each TEST_P runs once for each plug-in named in the instantiation. The parameter is already set
// when the fixture is constructed, so the constructor can use it to choose the library.
class OstrelReportTest : public ReportFixture<>, public ::testing::WithParamInterface<ReportPlugin> {
protected:
    OstrelReportTest() : ReportFixture<>(GetParam()) {}
};

// ---- Page 5.1: the test sizes ----

TEST_P(OstrelReportTest, TheRadiosChooseTheSizeAndAReadKeepsItWithThePercentsAndTypedPressures) {
    // 0 percent should give 4 mA, so the scripted 4.0 makes row 1 come out with an error of
    // exactly 0.000.
    simp::ScriptLoopReadings(host.State(), {{0.0f, 4.0f}});
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(page.Child(kFivePoint).GetText(), "5点测试");
    EXPECT_EQ(page.Child(kSixPoint).GetText(), "6点测试");
    EXPECT_EQ(ui::Button(page.Child(kFivePoint)).GetCheck(), 1);
    EXPECT_EQ(ui::Button(page.Child(kSixPoint)).GetCheck(), 0);
    EXPECT_EQ(Texts(page, kPercent), kFivePercents);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(ui::Edit(page.Child(kPercent[i])).IsReadOnly()) << i;
        EXPECT_FALSE(ui::Edit(page.Child(kPressure[i])).IsReadOnly()) << i;
        EXPECT_EQ(page.Child(kPercent[i]).GetCursor().id, kEditCursor) << i;
        EXPECT_EQ(page.Child(kPressure[i]).GetCursor().id, kEditCursor) << i;
        EXPECT_EQ(page.Child(kMeasured[i]).GetCursor().id, kPageCursor) << i;
    }

    // The row is acquired before the size changes, so that there are results which the change
    // could wrongly clear.
    ASSERT_TRUE(t::Click(page.Child(kAcquire[0])));
    EXPECT_EQ(page.Child(kError[0]).GetText(), "0.000");
    ASSERT_TRUE(t::Click(page.Child(kSixPoint)));
    EXPECT_EQ(ui::Button(page.Child(kFivePoint)).GetCheck(), 0);
    EXPECT_EQ(ui::Button(page.Child(kSixPoint)).GetCheck(), 1);
    EXPECT_EQ(Texts(page, kPercent), kSixPercents);
    EXPECT_EQ(page.Child(kError[0]).GetText(), "0.000") << "an acquired row stays";
    EXPECT_EQ(page.Child(kTheory[0]).GetText(), "4.000");

    // Typed pressures belong to the user. They are put in rows 2 and 6 to show that neither a read
    // nor a change of size removes them, even in the row a five-point test does not use.
    page.Child(kPressure[1]).SetText("20.02");
    page.Child(kPressure[5]).SetText("99.98");
    // Used after the read button and after coming back to the page, because both must keep the
    // same things and empty the same four result columns.
    const auto kept = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(ui::Button(page.Child(kSixPoint)).GetCheck(), 1);
        EXPECT_EQ(Texts(page, kPercent), kSixPercents);
        EXPECT_EQ(page.Child(kPressure[1]).GetText(), "20.02");
        EXPECT_EQ(page.Child(kPressure[5]).GetText(), "99.98");
        for (const auto* column : {&kMeasured, &kTheory, &kCurrent, &kError})
            EXPECT_EQ(Texts(page, *column), std::vector<std::string>(6, ""));
    };
    ASSERT_TRUE(t::Click(page.Child(kReadButton)));
    kept("after 读取");
    // The row is filled again first; otherwise the empty columns found after returning could still
    // be the work of the read above.
    ASSERT_TRUE(t::Click(page.Child(kAcquire[0])));
    ASSERT_TRUE(Open(5, 2, kPrintPage));
    ASSERT_TRUE(Open(5, 1, kTestPage));
    kept("shown again");

    ASSERT_TRUE(t::Click(page.Child(kFivePoint)));
    EXPECT_EQ(Texts(page, kPercent), kFivePercents);
    EXPECT_EQ(page.Child(kPressure[5]).GetText(), "99.98") << "the size changes only the percents";
}

// ---- Page 5.1: reading the instrument ----

TEST_P(OstrelReportTest, TheReadAnnouncesThreeAndShowsOneBoxHoweverManyFailed) {
    const Bytes none;
    const struct {
        const char* what;
        bool compensated;
        // The occurrence counts requests of the same command: 202 is sent for block 0 and then for
        // block 1, so {202, 2} refuses block 1 alone.
        std::vector<std::pair<std::uint8_t, int>> refused;   // command, its occurrence
        std::vector<CommandBytes> sent;
        int boxes;
    } cases[] = {
        {"no compensation", false, {}, {{14, none}, {15, none}, {202, Block202(0)}}, 0},
        {"compensation present", true, {}, {{14, none}, {15, none}, {202, Block202(0)}, {202, Block202(1)}}, 0},
        {"14 refused: no 15, the blocks all the same", true, {{14, 1}},
         {{14, none}, {202, Block202(0)}, {202, Block202(1)}}, 1},
        {"block 0 refused: no block 1", true, {{202, 1}}, {{14, none}, {15, none}, {202, Block202(0)}}, 1},
        {"15 and block 1 refused", true, {{15, 1}, {202, 2}},
         {{14, none}, {15, none}, {202, Block202(0)}, {202, Block202(1)}}, 1},
    };
    // Loaded ahead of the loop, because Open() would otherwise start the plug-in with the refusals
    // already set, and traffic from the start could use them up.
    LoadAndStart();
    for (const bool byButton : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (byButton ? ", 读取" : ", shown"));
            // The instrument is shared by the cases, so one without compensation has to clear
            // block 0 itself or it would find the summary of the case before.
            if (c.compensated) simp::SetTempCompSummary(host.State(), 3, 5);
            else tvx::plugin::testing::StoreBlock(host.State(), 0, 0, 0);
            // For the button the page is opened now, with nothing refused yet. For the showing it
            // is opened further down, so that its own reads meet the refusals.
            ui::Window page = byButton ? Open(5, 1, kTestPage) : ui::Window{};
            host.ClearRecords();
            for (const auto& [command, occurrence] : c.refused)
                host.Model().refusals.refuse(command, tvx::sim::rc::kInvalidSelection, occurrence);
            boxes.clear();
            AnswerFailureBoxes(c.boxes);
            if (byButton) ASSERT_TRUE(Press(kTestPage, kReadButton));
            else page = Open(5, 1, kTestPage);
            ASSERT_TRUE(page);
            EXPECT_EQ(Sent(), c.sent);
            // Three steps are announced in each case, although two refused commands can shorten
            // the list to three requests and a compensation can lengthen it to four.
            EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
            ASSERT_EQ(boxes.size(), static_cast<std::size_t>(c.boxes));
            for (const Box& b : boxes) {
                EXPECT_NE(b.text.find(kReadFailure), std::string::npos);
                EXPECT_EQ(b.buttons, 1);
            }
            EXPECT_TRUE(page.IsVisible());
            EXPECT_TRUE(t::ScriptsDone());
            // A refusal that was not reached would otherwise still be waiting in the next case.
            host.Model().refusals.clear();
        }
    }
}

// ---- Page 5.1: acquisitions ----

TEST_P(OstrelReportTest, RowThreeOfALinearTransmitterAgainstTheSixteenMilliampSpan) {
    // Row 3 of a five-point test is 50 percent: 4 + 16 x 0.5 = 12 mA in theory, and (12.016 - 12)
    // / 16 = 0.1 percent of the span. The second pair is there so that a row taken from the wrong
    // reading would show as 49.000 or 11.000.
    simp::ScriptLoopReadings(host.State(), {{50.01f, 12.016f}, {49.0f, 11.0f}});
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    host.ClearRecords();
    ASSERT_TRUE(t::Click(page.Child(kAcquire[2])));
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 2}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    for (const auto& request : host.Requests()) EXPECT_TRUE(request.empty());
    EXPECT_EQ(page.Child(kMeasured[2]).GetText(), "50.010");
    EXPECT_EQ(page.Child(kTheory[2]).GetText(), "12.000");
    EXPECT_EQ(page.Child(kCurrent[2]).GetText(), "12.016");
    EXPECT_EQ(page.Child(kError[2]).GetText(), "0.100");
    EXPECT_EQ(page.Child(kPercent[2]).GetText(), "50") << "no input mode rewrites the percent";
    EXPECT_EQ(page.Child(kPressure[2]).GetText(), "");

    // A refused command 1: no 2, one box, nothing measured left in the row.
    host.ClearRecords();
    host.Model().refusals.refuse(1, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(t::Click(page.Child(kAcquire[2])));
    // The row stops at the refused command 1. Its four result cells are emptied, so the figures of
    // the earlier acquisition cannot pass for this one.
    EXPECT_EQ(host.Commands(), (std::vector<int>{1}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(kReadFailure), std::string::npos);
    for (const auto* column : {&kMeasured, &kTheory, &kCurrent, &kError}) EXPECT_EQ(page.Child((*column)[2]).GetText(), "");
}

TEST_P(OstrelReportTest, TheTheoreticalCurrentByTransferFunctionWithItsLimits) {
    // Square root at 25 percent gives 4 + 16 x 0.5 = 12 mA. Near zero another rule holds: 0.5
    // percent gives 4 + 16 x 0.005 = 4.08, as on a straight line. The 4.768 at 0.7 fits neither
    // rule: a straight line would give 4.112 and the root 5.339. From 0.8 on it is the root.
    // Linear output at -1 percent would be 3.84 and is raised to 3.9; at 110 percent it would be
    // 21.6 and is held at 21.
    const struct {
        const char* what;
        std::uint8_t function;
        const char* percent;
        const char* theory;
    } cases[] = {
        {"square root at 0", 1, "0", "4.000"},
        {"square root, its linear start", 1, "0.5", "4.080"},
        {"square root, the transition", 1, "0.7", "4.768"},
        {"square root at 0.8", 1, "0.8", "5.431"},
        {"square root at 25", 1, "25", "12.000"},
        {"square root at 100", 1, "100", "20.000"},
        {"linear, not below 3.9 mA", 0, "-1", "3.900"},
        {"linear, at most 21 mA", 0, "110", "21.000"},
        {"an empty percent counts 0", 0, "", "4.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.State().transferFunction = c.function;
        simp::ScriptLoopReadings(host.State(), {{50.0f, 12.0f}});
        const ui::Window page = Open(5, 1, kTestPage);   // reads 15: the transfer function
        ASSERT_TRUE(page);
        // The percent cells are read-only for the user, but SetText still reaches them, which lets
        // the test use percents that neither size offers.
        page.Child(kPercent[2]).SetText(c.percent);
        ASSERT_TRUE(t::Click(page.Child(kAcquire[2])));
        EXPECT_EQ(page.Child(kTheory[2]).GetText(), c.theory);
        EXPECT_EQ(page.Child(kCurrent[2]).GetText(), "12.000");
    }
}

TEST_P(OstrelReportTest, AnOutputFunctionWithoutACurrentRuleRefusesTheRowAndEmptiesIt) {
    for (const std::uint8_t function : {2, 250}) {
        SCOPED_TRACE(function);
        host.State().transferFunction = function;
        const ui::Window page = Open(5, 1, kTestPage);
        ASSERT_TRUE(page);
        page.Child(kError[2]).SetText("0.100");   // an earlier result goes
        host.ClearRecords();
        // Clears the previous round's scripts and box record, so that exactly one box can be
        // expected in each round.
        t::ClearScripts();
        t::ExpectMessageBox(ui::kIdOk, kNoCurrentRule);
        ASSERT_TRUE(t::Click(page.Child(kAcquire[2])));
        // The transfer function is known from the read when the page was shown, so the row is
        // refused before anything is measured.
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(page.Child(kError[2]).GetText(), "");
        EXPECT_EQ(page.Child(kTheory[2]).GetText(), "") << "a percent is never shown as mA";
        ASSERT_EQ(t::MessageBoxes().size(), 1u);
        EXPECT_EQ(t::MessageBoxes()[0].caption, "警告");
    }
}

// ---- Page 5.1: the point check before the preview ----

TEST_P(OstrelReportTest, ThePercentsChooseTheCurveAndRowsThatFitNeitherSizeStopThePrint) {
    settings->WriteHeader("Precision=0.5\r\n");
    // 30 in row 2 is neither 25 nor 20, and 80 in row 6 is neither 100 nor empty. One such row is
    // enough to stop the print.
    const struct {
        const char* what;
        std::vector<std::string> percents;
        const char* points;   // nullptr: refused with "数据不合理"
    } cases[] = {
        {"five points", kFivePercents, "5 points"},
        {"six points", kSixPercents, "6 points"},
        {"row 6 at 80", {"0", "20", "40", "60", "80", "80"}, nullptr},
        {"row 2 at 30", {"0", "30", "50", "75", "100", ""}, nullptr},
    };
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t::ClearScripts();
        for (std::size_t i = 0; i < 6; ++i) page.Child(kPercent[i]).SetText(c.percents[i]);
        std::vector<ui::DrawOp> ops;
        if (c.points) {
            ops = PrintedPage(page);
        } else {
            t::ExpectMessageBox(ui::kIdOk, kUnreasonable);
            // Clicked directly and not through PrintedPage(), since a refused check opens no
            // preview that could deliver a page.
            ASSERT_TRUE(t::Click(page.Child(kPrintButton)));
        }
        EXPECT_EQ(StandardBoxTexts(), c.points ? std::vector<std::string>{} : std::vector<std::string>{kUnreasonable});
        if (!c.points) {
            EXPECT_EQ(t::MessageBoxes()[0].caption, "");
            EXPECT_TRUE(t::PrintPagesDrawn().empty()) << "no preview";
            continue;
        }
        // Before any acquisition: every error counts 0 on the curve and
        // fails the verdict.
        const ui::DrawOp curve = Curve(ops);
        EXPECT_EQ(curve.text, c.points);
        // First and last point both lie at 2970: an empty error is drawn as 0 but not judged as 0,
        // so the curve looks perfect while the verdict is a fail.
        EXPECT_EQ(curve.rect, (ui::Rect{1056, kZeroLine, 3936, kZeroLine}));
        EXPECT_EQ(FindOps(ops, "text", kFail).size(), 1u);
    }
}

// ---- The calibration report ----

TEST_P(OstrelReportTest, TheReportOfAFivePointTestAtPrecisionHalf) {
    settings->WriteHeader("Title=压力变送器校准报告\r\nManufacture=仪表厂\r\nPrecision=0.5\r\n");
    // Set before the page opens, because the report prints the damping that the page read when it
    // was shown.
    host.State().damping = 2.0f;
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    page.Child(kPressure[0]).SetText("123456789012");
    page.Child(kPressure[1]).SetText("一二三四五六");
    // A Chinese character takes two columns. Twelve digits are cut to ten, six characters to five,
    // and here 1 + 4 x 2 = 9 columns remain, because the next character would end at column 11.
    page.Child(kPressure[2]).SetText("1一二三四五");
    // Rows 1 and 5 sit exactly on plus and minus P, which still passes. The 9.000 in row 6 lies
    // far outside and must not affect a five-point verdict.
    Errors(page, {"0.500", "0.250", "0.000", "-0.250", "-0.500", "9.000"});
    const auto ops = PrintedPage(page);
    ASSERT_EQ(t::PrintPagesDrawn().size(), 1u);

    // The axis labels of P = 0.5, top to bottom.
    EXPECT_TRUE(DrawnAt(ops, "0.50", 720, 2376));
    // Labels start one unit above their strokes: this one at Y(40) = 2640 for the stroke at 41.
    EXPECT_TRUE(DrawnAt(ops, "0.25", 720, 2640));
    EXPECT_TRUE(DrawnAt(ops, "0.0", 720, 2904));
    // A negative label starts one unit further left, at X(14) = 672 and not X(15) = 720, which
    // leaves room for the minus sign.
    EXPECT_TRUE(DrawnAt(ops, "-0.25", 672, 3168));
    EXPECT_TRUE(DrawnAt(ops, "-0.50", 672, 3432));
    // Errors of exactly ±P lie on the strokes at 37 and 53 (the first and
    // the last point) and pass; row 6 of a five-point test is printed but not
    // judged.
    EXPECT_EQ(Curve(ops).rect, (ui::Rect{1056, 2442, 3936, 3498}));
    EXPECT_EQ(FindOps(ops, "text", kPass).size(), 1u);
    // Table rows are 3 units apart. Row 1 stands at Y(65) = 4290, so row 6 is at Y(80) = 5280.
    EXPECT_TRUE(DrawnAt(ops, "9.000", 3792, 5280));

    // Fonts: a normal title over a bold body, the verdict in red.
    const auto title = FindOps(ops, "text", "压力变送器校准报告");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].font, (ui::Font{"黑体", 117, 400}));
    const auto maker = FindOps(ops, "text", "制造单位：      仪表厂");
    ASSERT_EQ(maker.size(), 1u);
    EXPECT_EQ(maker[0].font, (ui::Font{"宋体", 100, 700}));
    const auto verdict = FindOps(ops, "text", kPass);
    EXPECT_EQ(verdict[0].font, (ui::Font{"宋体", 133, 700}));
    EXPECT_EQ(verdict[0].color, kRed);
    EXPECT_TRUE(DrawnAt(ops, kPass, 912, 5874));
    EXPECT_TRUE(DrawnAt(ops, "阻尼：          2.000S", 480, 1584));

    // Cells cut at 10 display columns, never inside a character.
    EXPECT_TRUE(DrawnAt(ops, "1234567890", 1296, 4290));
    EXPECT_TRUE(DrawnAt(ops, "一二三四五", 1296, 4488));
    EXPECT_TRUE(DrawnAt(ops, "1一二三四", 1296, 4686));
    // Without a compensation in the instrument nothing stands at Y(26).
    for (const ui::DrawOp& o : ops) EXPECT_FALSE(o.op == "text" && o.rect.top == 1716) << o.text;
}

TEST_P(OstrelReportTest, TheVerdictJudgesRowsOneToFiveAndRowSixOnlyAtOneHundred) {
    settings->WriteHeader("Precision=0.5\r\n");
    // The recording canvas keeps a polyline's first and last point.
    const struct {
        // An error beyond P is not drawn to scale. 0.510 is 1.02 P and would lie at 2431, yet it
        // stands at 45 - 9.6 units, 2336, just like 0.650. The empty cell in row 3 cannot be seen
        // in the first and last point, so only the verdict reveals it.
        const char* what;
        bool six;
        std::vector<std::string> errors;
        int first, last;   // the curve's first and last point's height
        const char* verdict;
    } cases[] = {
        {"1.3 × P on row 1, drawn at 45 − 9.6", false, {"0.650", "0.000", "0.000", "0.000", "0.000"}, 2336, kZeroLine,
         kFail},
        {"−1.3 × P on row 5", false, {"0.000", "0.000", "0.000", "0.000", "-0.650"}, kZeroLine, 3603, kFail},
        {"an empty error cell", false, {"0.000", "0.000", "", "0.000", "0.000"}, kZeroLine, kZeroLine, kFail},
        {"a six-point test within P", true, {"0.500", "0.000", "0.000", "0.000", "0.000", "-0.500"}, 2442, 3498, kPass},
        {"row 6 at 100 beyond P", true, {"0.000", "0.000", "0.000", "0.000", "0.000", "0.510"}, kZeroLine, 2336, kFail},
        {"row 6 at 100 empty", true, {"0.000", "0.000", "0.000", "0.000", "0.000", ""}, kZeroLine, kZeroLine, kFail},
    };
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t::ClearScripts();
        // The radio writes the percents, and these decide how many points are drawn and whether
        // row 6 is judged. The errors are set afterwards and overwrite what the case before left.
        ASSERT_TRUE(t::Click(page.Child(c.six ? kSixPoint : kFivePoint)));
        Errors(page, c.errors);
        const auto ops = PrintedPage(page);
        const ui::DrawOp curve = Curve(ops);
        EXPECT_EQ(curve.text, c.six ? "6 points" : "5 points");
        EXPECT_EQ(curve.rect.top, c.first);
        // For a curve that ends higher than it starts, bottom is smaller than top: with row 6
        // beyond P the pair is 2970 and 2336.
        EXPECT_EQ(curve.rect.bottom, c.last);
        EXPECT_EQ(FindOps(ops, "text", c.verdict).size(), 1u);
    }
}

TEST_P(OstrelReportTest, ACompensationInTheInstrumentIsPrintedAtY26) {
    // The summary is stored before the page opens, since the report uses what the page reads from
    // blocks 0 and 1 when it is shown.
    simp::SetTempCompSummary(host.State(), 3, 5);
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    const auto line = FindOps(PrintedPage(page), "text", "温度补偿：      已经过3点温度，5点压力补偿");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].rect.left, 480);
    EXPECT_EQ(line[0].rect.top, 1716);
    EXPECT_EQ(line[0].font.weight, 700);
}

// ---- Page 5.2 ----

TEST_P(OstrelReportTest, ThePrintHeaderAsksForAnEmptyFieldAndOnlyTheConfirmationWrites) {
    // Both sections have a Title, so a write that picked the wrong section would show up in the
    // second one.
    const std::string before = "[" + plugin.section + "]\r\nTitle=旧标题\r\nModel=旧型号\r\n[PRINT]\r\nTitle=其他\r\n";
    settings->Write(before);
    const ui::Window page = Open(5, 2, kPrintPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(host.Commands(), (std::vector<int>{12, 14, 15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(page.Child(kWriteButton).GetText(), "更新");
    EXPECT_EQ(page.Child(19017).GetText(), "旧标题");
    EXPECT_EQ(page.Child(19010).GetText(), "0.000") << "a missing key";

    // The third value, Model, is left empty, and that alone brings up the question.
    const std::array<std::string, 6> typed{"压力变送器校准报告", "仪表厂", "", "0.25", "张三", "李四"};
    for (std::size_t i = 0; i < typed.size(); ++i) page.Child(kHeaderEdits[i]).SetText(typed[i]);
    host.ClearRecords();
    AnswerBox(kBoxRight);   // "退出"
    ASSERT_TRUE(t::Click(page.Child(kWriteButton)));
    // The whole file is compared, so even a rewrite that merely changed its layout would be
    // noticed.
    EXPECT_EQ(settings->Read(), before);
    // A handler of its own is needed because AnswerBox() is given a button to click, while this
    // box is closed by a key. It records the box itself so that the count of three below holds.
    t::OnModal(plugin_tests::kPluginBoxTemplate, [this](ui::Dialog& box) {
        boxes.push_back({box.GetItemText(plugin_tests::kPluginBoxText), box.GetText(), 2});
        t::PressKey(box.GetWindow(), ui::Key::Escape);
    });
    ASSERT_TRUE(t::Click(page.Child(kWriteButton)));
    EXPECT_EQ(settings->Read(), before) << "Escape is no";

    AnswerBox(kBoxLeft);    // "确定"
    ASSERT_TRUE(t::Click(page.Child(kWriteButton)));
    ASSERT_EQ(boxes.size(), 3u);
    for (const Box& b : boxes) EXPECT_EQ(b.text, kIncomplete);
    EXPECT_EQ(boxes[0].buttons, 2);
    // A confirmed empty field is written as empty: the Model key loses its old value and does not
    // keep it.
    for (std::size_t i = 0; i < typed.size(); ++i) EXPECT_EQ(settings->Key(kHeaderKeys[i]), typed[i]) << kHeaderKeys[i];
    EXPECT_EQ(settings->Key("Title", "PRINT"), "其他");
    EXPECT_TRUE(host.Commands().empty()) << "the header is a file, not the instrument";
}

TEST_P(OstrelReportTest, WithoutDataTvaEveryHeaderValueReadsZeroAndTheReportDrawsWithPZero) {
    const ui::Window header = Open(5, 2, kPrintPage);
    ASSERT_TRUE(header);
    for (int id : kHeaderEdits) EXPECT_EQ(header.Child(id).GetText(), "0.000") << id;

    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    Errors(page, {"0.100", "-0.200", "0.000", "3.000", "-3.000"});
    const auto ops = PrintedPage(page);
    // With no file the title is "0.000" like the other header values, so several texts can match.
    // The first one found is checked by its typeface to be the title.
    const auto title = FindOps(ops, "text", "0.000");
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(title[0].font.face, "黑体") << "the title";
    EXPECT_EQ(FindOps(ops, "text", "精度等级：      0.000 %").size(), 1u);
    EXPECT_TRUE(DrawnAt(ops, "0.00", 720, 2376));
    // With P = 0 an error cannot be scaled, so the points go to the zero line, even for 3.000 and
    // -3.000.
    EXPECT_EQ(Curve(ops).rect, (ui::Rect{1056, kZeroLine, 3936, kZeroLine})) << "no scale: the zero line";
    EXPECT_EQ(FindOps(ops, "text", kFail).size(), 1u) << "every non-zero error fails";
    EXPECT_FALSE(fs::exists(settings->File())) << "reading writes nothing";
}

// ---- The preview ----

TEST_P(OstrelReportTest, ThePreviewHidesTheHostWindowUntilItCloses) {
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    plugin_tests::ExpectPreviewStandsInForHost(*hostWindow, page, page.Child(kPrintButton));
}

// ---- A full report into a PDF (Qt backend, offscreen) ----

INSTANTIATE_TEST_SUITE_P(Plugin, OstrelReportTest,
                         ::testing::Values(kOstrel, ReportPlugin{"Tolvane", "tolvane", "TolvaneRPPRINT"}),
                         [](const ::testing::TestParamInfo<ReportPlugin>& info) { return info.param.word; });

// Ostrel's report printed whole.
using OstrelPdfTest = ReportFixture<QtUiTest>;

TEST_F(OstrelPdfTest, ASixPointReportPrintedFromThePreviewIntoAPdfAndItsPicture) {
    settings->WriteHeader("Title=压力变送器校准报告\r\nManufacture=仪表厂\r\nModel=OS-3051DP\r\nPrecision=0.25\r\n"
                "People=张三\r\nPeopleNo=李四\r\n");
    // Errors 0, 0.1, 0.25, -0.1, -0.2, 0.05 (% of span): a pass.
    simp::ScriptLoopReadings(host.State(), {{0.0f, 4.0f}, {20.0f, 7.216f}, {40.0f, 10.44f}, {60.0f, 13.584f},
                                            {80.0f, 16.768f}, {100.0f, 20.008f}});
    simp::SetTempCompSummary(host.State(), 3, 5);
    host.State().message = "OS 0042";
    host.State().damping = 2.0f;
    fs::create_directories(TVX_ARTIFACTS_DIR);
    const std::string artifacts = TVX_ARTIFACTS_DIR;

    // Showing 5.2 sends command 12 for the message, which showing 5.1 does not, so the message set
    // above is read here.
    ASSERT_TRUE(Open(5, 2, kPrintPage));
    hostWindow->SetText("Tavrix");
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    ASSERT_TRUE(t::Click(page.Child(kSixPoint)));
    const std::array<const char*, 6> pressures{"0.00", "20.01", "40.00", "60.02", "79.99", "100.00"};
    // The scripted readings are used up in order, one pair for each click, so the rows have to be
    // acquired from first to last.
    for (std::size_t i = 0; i < 6; ++i) {
        page.Child(kPressure[i]).SetText(pressures[i]);
        ASSERT_TRUE(t::Click(page.Child(kAcquire[i])));
    }
    // Row 3, for example: 40 percent gives 10.4 mA, and (10.44 - 10.4) / 16 = 0.25 percent. That
    // is exactly P and still passes.
    EXPECT_EQ(Texts(page, kError), (std::vector<std::string>{"0.000", "0.100", "0.250", "-0.100", "-0.200", "0.050"}));
    EXPECT_TRUE(t::Screenshot(*hostWindow, artifacts + "/ostrel_linearity_test_page.png"));

    const std::string pdf = artifacts + "/ostrel_calibration_report.pdf";
    // A PDF left by an earlier run is removed, so the check that the file exists speaks for this
    // run.
    fs::remove(pdf);
    bool hostHidden = false;
    // The callback runs while the preview is open. The flag starts as false, so the test also
    // fails if the callback is never called.
    t::ExpectPrintPreviewToPdf(pdf, [&] { hostHidden = !hostWindow->IsVisible(); });
    ASSERT_TRUE(t::Click(page.Child(kPrintButton)));
    EXPECT_TRUE(hostHidden);
    EXPECT_TRUE(hostWindow->IsVisible());
    const auto pages = t::PrintPagesDrawn();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(FindOps(pages[0], "text", kPass).size(), 1u);
    EXPECT_EQ(Curve(pages[0]).text, "6 points");

    ASSERT_TRUE(fs::exists(pdf));
    const std::optional<std::string> text = plugin_tests::PdfText(pdf, artifacts + "/ostrel_calibration_report.txt");
    // The skip comes after the checks on the drawn page and on the file, so those have already
    // counted on a machine without the tools. Only reading and picturing the PDF are given up.
    if (!text || std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils is not installed: the PDF is neither read nor pictured";
    // The page as a picture for review.
    EXPECT_TRUE(plugin_tests::PdfPicture(pdf, artifacts + "/ostrel_calibration_report"));
    // These are looked for as parts of the extracted text, so the layout around them does not
    // matter; together they cover the header, the compensation, the damping, the signature and the
    // page number.
    for (const char* line : {"校准报告", "OS-3051DP", "已经过3点温度，5点压力补偿", "2.000S", "核验员：李四", "第 1 页"})
        EXPECT_TRUE(plugin_tests::PdfTextHas(*text, line)) << line << "\n" << *text;
}

}  // namespace
}  // namespace ostrel::testing
