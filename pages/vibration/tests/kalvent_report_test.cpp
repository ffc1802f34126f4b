// Pages 5.1 and 5.2 of Kalvent.so against the simulated Kalvent instrument:
// the print header in section "PRINT" of Data.tva (shared with Lumvar.so),
// the linearity test with the measurement type and its alarm limits, its
// print checks, and its calibration report as the scripted preview draws it
// on a page of 4800 x 6600 units, and one report printed into a PDF that is
// then pictured. Each test has a program folder of its own, so that
// Data.tva starts known.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "kalvent_fixture.h"
#include "plugin_tests/report_pages.h"
#include "screen_fixture.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace kalvent::testing {
namespace {

namespace fs = std::filesystem;
namespace simp = tvx::sim::pressure;
namespace t = ui::test;
using ostrel::testing::kBoxLeft;
using ostrel::testing::kBoxRight;
using tvx::plugin::testing::Block202;

// The ids below are looked up as children of one dialog, so a number may recur with another
// meaning: 19039 is this dialog and also the fifth acquire button, and 19000 is an acquire button
// here and the write button on page 5.2.
constexpr int kTestPage = 19039;
using Column = std::array<int, 6>;
// One id for each of the six table rows, top to bottom; the same index in every Column addresses
// the same row.
constexpr Column kPercentCells{19012, 19013, 19014, 19015, 19016, 19017};
// The ids are listed one by one because they are not consecutive: 19052 is followed by 19055, and
// 19054 in the gap is kPrintButton.
constexpr Column kActualCells{19051, 19052, 19055, 19056, 19057, 19058};
constexpr Column kMeasuredCells{19060, 19061, 19062, 19063, 19064, 19065};
constexpr Column kTheoryCells{19067, 19068, 19069, 19070, 19071, 19072};
constexpr Column kErrorCells{19091, 19092, 19093, 19094, 19095, 19096};
constexpr Column kAcquireButtons{19000, 19001, 19002, 19003, 19039, 19040};
// Clicking kActualMode makes the actual value the entry of an acquisition and the percentage the
// computed cell; without the click it is the other way round.
constexpr int kActualMode = 19102, kPrintButton = 19054;

constexpr int kHeaderPage = 19040, kHeaderWrite = 19000;
// In the order in which the keys are written: Title, Manufacture, Model, Precision, People,
// PeopleNo. The title's id, 19017, stands outside the run 19007 to 19011.
constexpr std::array<int, 6> kHeaderEdits{19017, 19007, 19008, 19009, 19010, 19011};

// The two spaces belong to the drawn string. Because of them it is not contained in kFailText, so
// a search for one verdict cannot hit the other.
constexpr const char* kPassText = "合  格";
constexpr const char* kFailText = "不合格";
// Asked when a header field is left empty on writing; with all six filled the file is written
// without a question.
constexpr const char* kQuestion = "数据没有填充完整，确定更改吗？";

// Runs both pages on a linear range of 0 to 20, which keeps expected values easy to derive: 50 %
// is 10.000, and its loop current is 4 + 16 x 0.5 = 12 mA.
class KalventReportTest : public KalventFixture<> {
protected:
    void SetUp() override {
        KalventFixture<>::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before the host is used.
        if (HasFatalFailure()) return;
        settings = std::make_unique<plugin_tests::ReportSettings>("PRINT");
        host.State().lowerRange = 0.0f;
        host.State().upperRange = 20.0f;
        host.State().transferFunction = 0;
    }
    // The settings are released after the base TearDown, the reverse of the order in SetUp.
    void TearDown() override {
        KalventFixture<>::TearDown();
        settings.reset();
    }
    // The plug-in (started once) with entry (button, sub) shown; the
    // records start after it.
    ui::Window Open(int button, int sub, int dialog) {
        // A library that is already loaded is kept, so a new libraryPath takes effect only after
        // EndAndUnload, and a second Open in one test shows another page of the same running
        // plug-in.
        if (!library.Loaded()) LoadAndStart();
        host.ClearRecords();
        library->setBtnDown(button, sub);
        return Page(dialog);
    }
    // Fills the table as if acquired, without a command to the instrument. A list shorter than six
    // leaves the remaining rows empty.
    static void Rows(const ui::Window& page, const std::vector<std::string>& percents,
                     const std::vector<std::string>& errors) {
        // Runs over all six rows so that nothing from an earlier case stays in the rows the new
        // lists do not reach.
        for (std::size_t i = 0; i < 6; ++i) {
            page.Child(kPercentCells[i]).SetText(i < percents.size() ? percents[i] : "");
            page.Child(kErrorCells[i]).SetText(i < errors.size() ? errors[i] : "");
        }
    }
    // With no text given the operations are picked by their kind alone, as the "polyline" searches
    // do.
    static std::vector<ui::DrawOp> Find(const std::vector<ui::DrawOp>& ops, const std::string& op,
                                        const std::string& text = {}) {
        return plugin_tests::FindOps(ops, op, text);
    }
    // Compares all four coordinates exactly, so it suits lines whose position on the page is known
    // to the unit.
    static bool HasOp(const std::vector<ui::DrawOp>& ops, const std::string& op, const ui::Rect& rect) {
        for (const ui::DrawOp& o : ops)
            if (o.op == op && o.rect == rect) return true;
        return false;
    }
    // Fixes the page size and resolution before the print button is used, since every coordinate
    // expected below depends on them. The table must pass the print checks, or no page is drawn.
    std::vector<ui::DrawOp> Report(const ui::Window& page) {
        t::SetScriptedPrintPage(plugin_tests::kReportPage, plugin_tests::kReportDpi);
        return plugin_tests::PrintedPage(page.Child(kPrintButton));
    }
    // The texts drawn at x 10 (480 units) from row `from` to row `to`.
    static std::vector<std::string> LinesAt(const std::vector<ui::DrawOp>& ops, int from, int to) {
        // The layout is a grid of 100 x 100 on 4800 x 6600 units: a column is 48 units and a row
        // 66. Rows 7 to 11 are therefore tops from 462 to 726, both ends included.
        std::vector<std::string> lines;
        for (const ui::DrawOp& o : ops)
            if (o.op == "text" && o.rect.left == 480 && o.rect.top >= 66 * from && o.rect.top <= 66 * to)
                lines.push_back(o.text);
        return lines;
    }

    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

// ---- Page 5.2 ----

TEST_F(KalventReportTest, WithoutDataTvaTheHeaderReadsZerosAndOnlyConfirmWritesTheSixKeysInOrder) {
    host.State().message = "KV 0042";
    const ui::Window page = Open(5, 2, kHeaderPage);
    ASSERT_TRUE(page);
    // The page reads the instrument for its message line although the header itself comes from
    // Data.tva.
    EXPECT_EQ(host.Commands(), (std::vector<int>{12, 14, 15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    for (int id : kHeaderEdits) EXPECT_EQ(Shown(kHeaderPage, id), "0.000") << id;
    // rfind with position 0 is a prefix test, so whatever follows the message in the control does
    // not matter.
    EXPECT_EQ(Shown(kHeaderPage, 19012).rfind("KV 0042", 0), 0u);
    host.ClearRecords();

    // An old title and a foreign section, to show that a cancelled write changes no byte and that
    // a confirmed one leaves [OTHER] alone.
    const std::string before = "[PRINT]\r\nTitle=旧标题\r\n[OTHER]\r\nKey=1\r\n";
    settings->Write(before);
    // The fifth entry, People, is empty on purpose: it raises the question, and it must still be
    // written as a key without a value.
    const std::array<std::string, 6> typed{"振动变送器校准报告", "仪表厂", "KV-100", "0.5%", "", "李四"};
    for (std::size_t i = 0; i < typed.size(); ++i) page.Child(kHeaderEdits[i]).SetText(typed[i]);
    AnswerBox(kBoxRight);   // "退出"
    ASSERT_TRUE(Press(kHeaderPage, kHeaderWrite));
    // Closing the question with Escape has to count as a refusal, like the right button. This hook
    // does not add to `boxes`, which is why two boxes are expected below and not three.
    t::OnModal(plugin_tests::kPluginBoxTemplate, [](ui::Dialog& box) { t::PressKey(box, ui::Key::Escape); });
    ASSERT_TRUE(Press(kHeaderPage, kHeaderWrite));
    EXPECT_EQ(settings->Read(), before);
    AnswerBox(kBoxLeft);    // "确定"
    ASSERT_TRUE(Press(kHeaderPage, kHeaderWrite));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, kQuestion);
    const std::string file = settings->Read();
    // Each search starts where the previous key was found, so the loop proves the order of the
    // keys and not just their presence.
    std::size_t at = 0;
    for (const char* line : {"Title=振动变送器校准报告", "Manufacture=仪表厂", "Model=KV-100", "Precision=0.5%",
                             "People=\r\n", "PeopleNo=李四"}) {
        const std::size_t found = file.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << file;
        at = found;
    }
    EXPECT_EQ(settings->Key("Key", "OTHER"), "1");
    // Confirming the header touches the file alone; nothing goes to the instrument.
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(KalventReportTest, AHeaderWrittenOnLumvarsPageShowsHereAndAPercentSignReadsAsItsNumber) {
    // Has to be set before the first Open, which loads the library from this path.
    libraryPath = plugin_tests::BuildProgramFolder() + "Lumvar.so";
    const ui::Window lumvar = Open(5, 2, kHeaderPage);
    ASSERT_TRUE(lumvar);
    const std::array<std::string, 6> typed{"报告", "仪表厂", "KV-100", "0.5%", "张三", "李四"};
    for (std::size_t i = 0; i < typed.size(); ++i) lumvar.Child(kHeaderEdits[i]).SetText(typed[i]);
    // No box is scripted: all six fields are filled, so the question does not come up.
    ASSERT_TRUE(Press(kHeaderPage, kHeaderWrite));
    // Lumvar.so must be gone before Kalvent.so is loaded, as Open keeps a loaded library. What
    // carries the header across is the file alone.
    ASSERT_TRUE(EndAndUnload());
    libraryPath = plugin_tests::BuildProgramFolder() + "Kalvent.so";

    const ui::Window page = Open(5, 2, kHeaderPage);
    ASSERT_TRUE(page);
    for (std::size_t i = 0; i < typed.size(); ++i) EXPECT_EQ(Shown(kHeaderPage, kHeaderEdits[i]), typed[i]);
    // 0.5 % judges an error of 0.5 a pass, 0.6 a failure.
    const ui::Window test = Open(5, 1, kTestPage);
    // The precision was entered as "0.5%" and must be taken as 0.5. An error equal to the
    // precision still passes, the next tenth fails.
    for (const auto& [error, verdict] : {std::pair{"0.5", kPassText}, std::pair{"0.6", kFailText}}) {
        Rows(test, {"0", "25", "50", "75", "100"}, {"0", "0", error, "0", "0"});
        EXPECT_EQ(Find(Report(test), "text", verdict).size(), 1u) << error;
    }
}

// ---- Page 5.1: the read and the transmitter block ----

TEST_F(KalventReportTest, TheReadIsFourteenFifteenAndBlockZeroWithOneBoxForAFailure) {
    using Bytes = std::vector<std::uint8_t>;
    // A refused 14 drops 15 but not the read of block 0, and a refused block 0 changes nothing
    // before it. Either way the user sees one box.
    const struct {
        const char* what;
        int refused;   // 0: none, else the command refused once
        std::vector<std::pair<int, Bytes>> sent;
        std::size_t boxes;
    } cases[] = {
        {"all good", 0, {{14, {}}, {15, {}}, {202, Block202(0)}}, 0},
        {"14 refused: no 15, block 0 all the same", 14, {{14, {}}, {202, Block202(0)}}, 1},
        {"block 0 refused", 202, {{14, {}}, {15, {}}, {202, Block202(0)}}, 1},
    };
    LoadAndStart();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves page 5.1 so that the second call shows it afresh. The refusal is set after this,
        // or page 1.1's own reads could use it up.
        library->setBtnDown(1, 1);
        if (c.refused) host.Model().refusals.refuse(static_cast<std::uint8_t>(c.refused), tvx::sim::rc::kInvalidSelection);
        boxes.clear();
        if (c.boxes) AnswerBox();
        host.ClearRecords();
        library->setBtnDown(5, 1);
        EXPECT_EQ(Sent(), c.sent);
        // Three steps are announced even when a refusal means that two commands are sent.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
        EXPECT_EQ(boxes.size(), c.boxes);
        // The default percentages (row 5 at 100, row 6 empty) do not depend on the read
        // succeeding.
        EXPECT_EQ(Shown(kTestPage, kPercentCells[4]), "100");
        EXPECT_EQ(Shown(kTestPage, kPercentCells[5]), "");
    }
}

TEST_F(KalventReportTest, TheTransmitterBlockShowsTheTypeItsUnitAndLimitsAndATypeAboveThreeKeepsThem) {
    // Type 1 with a working amplitude of 2.0 and alarm limits of 7.5 and 12.25; the limits are
    // what this page and its report show.
    SetVibration(1, 1, {2.0f, 7.5f, 12.25f});
    host.State().damping = 0.5f;
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    // One table serves twice: for the first show, and as the expectation after the type has become
    // 4.
    const std::pair<int, const char*> shown[] = {
        {19009, "V-S：速度积分位移"}, {19007, "20.000"}, {19008, "0.000"}, {19010, "0.500"}, {19023, "7.500"},
        {19025, "12.250"}, {19026, "um"}, {19027, "um"}, {19030, "um"}, {19031, "um"}, {19011, "百分比"},
        {19050, "实际值"}, {19059, "测量值"}, {19066, "理论电流"}, {19073, "测量电流"}, {19090, "误差%"},
    };
    for (auto [id, text] : shown) EXPECT_EQ(Shown(kTestPage, id), text) << id;

    // Page 1.1 decodes type 4 (and asks for its limits); 5.1 keeps the last type's.
    SetVibration(4, 0, {});
    AnswerBox();
    library->setBtnDown(1, 1);
    library->setBtnDown(5, 1);
    // The lambda looks up the text expected for this id in `shown`, so the cells must be just as
    // they were for type 1.
    for (int id : {19009, 19023, 19025, 19026, 19027, 19030, 19031}) EXPECT_EQ(Shown(kTestPage, id), [&] {
        for (auto [i, text] : shown)
            if (i == id) return std::string(text);
        return std::string();
    }()) << id;
    Rows(page, {"0", "25", "50", "75", "100"}, {"0", "0", "0", "0", "0"});
    const auto ops = Report(page);
    // The report takes the kept type as well, with an ASCII colon after V-S where the page has a
    // full-width one.
    EXPECT_EQ(Find(ops, "text", "测量类型：      V-S:速度积分位移").size(), 1u);
    EXPECT_EQ(Find(ops, "text", "报警上限：      7.500 um").size(), 1u);
    EXPECT_EQ(Find(ops, "text", "报警上上限：    12.250 um").size(), 1u);
}

// ---- Page 5.1: acquisitions ----

TEST_F(KalventReportTest, AnAcquisitionConvertsTheEntryAndShowsTheErrorOfTheLoopCurrent) {
    // The error is the deviation from the theoretical current in percent of the 16 mA span: (12.08
    // - 12.000) / 16 x 100 = 0.500. An entry of 5 on the range 0 to 20 is 25 %, hence 4 + 0.25 x
    // 16 = 8.000 mA. The entered cell keeps its text, the converted one gets three decimals.
    const struct {
        const char* what;
        bool actualMode;
        const char* entry;
        float current;
        const char* percent;
        const char* actual;
        const char* theory;
        const char* error;
    } cases[] = {
        {"percent 50", false, "50", 12.08f, "50", "10.000", "12.000", "0.500"},
        {"percent 50, below", false, "50", 11.92f, "50", "10.000", "12.000", "-0.500"},
        {"actual 5", true, "5", 8.0f, "25.000", "5", "8.000", "0.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first number of the pair is the measured value, the second the loop current in mA.
        simp::ScriptLoopReadings(host.State(), {{10.0f, c.current}});
        const ui::Window page = Open(5, 1, kTestPage);
        ASSERT_TRUE(page);
        if (c.actualMode) { ASSERT_TRUE(t::Click(page.Child(kActualMode))); }
        page.Child(c.actualMode ? kActualCells[2] : kPercentCells[2]).SetText(c.entry);
        host.ClearRecords();
        ASSERT_TRUE(t::Click(page.Child(kAcquireButtons[2])));
        EXPECT_EQ(host.Commands(), (std::vector<int>{1, 2}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(Shown(kTestPage, kPercentCells[2]), c.percent);
        EXPECT_EQ(Shown(kTestPage, kActualCells[2]), c.actual);
        EXPECT_EQ(Shown(kTestPage, kMeasuredCells[2]), "10.000");
        EXPECT_EQ(Shown(kTestPage, kTheoryCells[2]), c.theory);
        EXPECT_EQ(Shown(kTestPage, kErrorCells[2]), c.error);
        // Unloading gives the next case a page with default cells and the percentage mode
        // selected.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(KalventReportTest, EmptyOrNonNumericEntriesAndEqualLimitsAreRefusedBeforeAnythingIsSent) {
    // Text that is no number gets the same message as an empty cell, and "1,5" counts as such
    // text. With the upper limit at 0 both limits are 0 and a conversion would divide by a span of
    // zero, so that is refused too.
    const struct {
        const char* what;
        bool actualMode;
        const char* entry;
        float upper;
        const char* text;
    } cases[] = {
        {"empty percent", false, "", 20.0f, "百分比数据不能为空"},
        {"percent no number", false, "abc", 20.0f, "百分比数据不能为空"},
        {"empty actual value", true, "", 20.0f, "实际数据不能为空"},
        {"actual value no number", true, "1,5", 20.0f, "实际数据不能为空"},
        {"equal limits", true, "5", 0.0f, "量程上下限不能相等!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before Open, because the page takes the range from its read.
        host.State().upperRange = c.upper;
        const ui::Window page = Open(5, 1, kTestPage);
        ASSERT_TRUE(page);
        if (c.actualMode) { ASSERT_TRUE(t::Click(page.Child(kActualMode))); }
        page.Child(c.actualMode ? kActualCells[0] : kPercentCells[0]).SetText(c.entry);
        host.ClearRecords();
        t::ExpectMessageBox(ui::kIdOk, c.text);
        ASSERT_TRUE(t::Click(page.Child(kAcquireButtons[0])));
        ASSERT_EQ(t::MessageBoxes().size(), 1u);
        EXPECT_EQ(t::MessageBoxes()[0].text, c.text);
        EXPECT_EQ(t::MessageBoxes()[0].caption, "警告");
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
        // Empties the list of recorded message boxes; without it the next case would count more
        // than one.
        t::ClearScripts();
    }
}

// Row 2 starts at 25 %, which is 5.000 on the range 0 to 20. The conversion is done before the
// instrument is asked, so it stays when command 2 fails, while the error stays empty.
TEST_F(KalventReportTest, ARefusedLoopCurrentShowsOneBoxAndKeepsTheConvertedCell) {
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    host.Model().refusals.refuse(2, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(t::Click(page.Child(kAcquireButtons[1])));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Shown(kTestPage, kActualCells[1]), "5.000");
    EXPECT_EQ(Shown(kTestPage, kErrorCells[1]), "");
}

// ---- Page 5.1: the print checks ----

TEST_F(KalventReportTest, ThePrintChecksRefuseBadTablesBeforeThePreview) {
    const std::vector<std::string> five(5, "0.000"), six(6, "0.000");
    // The percentages must rise or fall strictly, so 100 twice is refused, and they must lie
    // between 0 and 110, both included. A row with an error but no percentage is reported as a
    // fault of order. The order is judged before missing acquisitions, and one box ends the check.
    const struct {
        const char* what;
        std::vector<std::string> percents, errors;
        std::vector<std::string> boxes;   // empty: the preview opens
    } cases[] = {
        {"the five defaults", {"0", "25", "50", "75", "100"}, five, {}},
        {"100 down to 0", {"100", "75", "50", "25", "0"}, five, {}},
        {"100 twice", {"0", "25", "50", "75", "100", "100"}, six, {"数据升降序不合理!"}},
        {"110 passes", {"0", "25", "50", "75", "110"}, five, {}},
        {"110.001", {"0", "25", "50", "75", "110.001"}, five, {"百分比数据不合理!"}},
        {"-0.001", {"-0.001", "25", "50", "75", "100"}, five, {"百分比数据不合理!"}},
        {"row 6 error without a percent", {"0", "25", "50", "75", "100", ""}, six, {"数据升降序不合理!"}},
        {"row 3 not acquired", {"0", "25", "50", "75", "100"}, {"0", "0", "", "0", "0"},
         {"请先完成采集操作，再进行打印!"}},
        {"out of order and not acquired: the order alone", {"0", "50", "25", "75", "100"}, {"0", "0", "", "0", "0"},
         {"数据升降序不合理!"}},
    };
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t::ClearScripts();
        Rows(page, c.percents, c.errors);
        for (const std::string& b : c.boxes) t::ExpectMessageBox(ui::kIdOk, b);
        if (c.boxes.empty()) t::ExpectPrintPreview(false);
        ASSERT_TRUE(t::Click(page.Child(kPrintButton)));
        EXPECT_EQ(plugin_tests::StandardBoxTexts(), c.boxes);
        for (const auto& b : t::MessageBoxes()) EXPECT_EQ(b.caption, "警告");
        // One page is drawn when the checks pass and none when they refuse.
        EXPECT_EQ(t::PrintPagesDrawn().size(), c.boxes.empty() ? 1u : 0u);
        // Fails if a scripted box or preview was not used.
        EXPECT_TRUE(t::ScriptsDone());
    }
}

// ---- The calibration report ----

TEST_F(KalventReportTest, TheReportsAxesCurveLabelsCellsAndVerdictOnAPageOf4800By6600) {
    settings->WriteHeader("Title=振动变送器校准报告\r\nPrecision=0.5\r\n");
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    Rows(page, {"0", "25", "50", "75", "100"}, {"0.800", "0.000", "0.000", "0.000", "0.000"});
    // An overlong text in two of the plain columns, to show that it is cut to ten characters in
    // print; the percentage column, tested further down, is not cut.
    page.Child(kActualCells[0]).SetText("0.12012012012");
    page.Child(kMeasuredCells[4]).SetText("0.12012012012");
    auto ops = Report(page);
    ASSERT_FALSE(ops.empty());
    // In grid units of 48 x 66 the axis runs from column 21 to 88 on row 45. 0 % lies at column 22
    // and 100 % at column 82, so 50 % is column 52, or 2496 units, with a tick from row 44 to 46.
    EXPECT_TRUE(HasOp(ops, "line", ui::Rect{1008, 2970, 4224, 2970})) << "percent axis";
    EXPECT_TRUE(HasOp(ops, "line", ui::Rect{2496, 2904, 2496, 3036})) << "the 50 tick";
    for (const char* label : {"0.50", "0.25", "0.0", "-0.25", "-0.50"}) EXPECT_EQ(Find(ops, "text", label).size(), 1u) << label;
    // 0.8 at precision 0.5 is plotted at 0.7: 1.4 x 8 hundredths above the
    // axis (the recording canvas keeps the first and the last point).
    const auto curve = Find(ops, "polyline");
    ASSERT_EQ(curve.size(), 2u);
    EXPECT_EQ(curve[0].text, "5 points");
    // The height is 0.7 / 0.5 x 8 = 11.2 rows of 66 units, which is 739.2. 2970 - 739.2 is 2230.8,
    // cut to 2230. The ends are 0 % at 1056 and 100 % at 3936.
    EXPECT_EQ(curve[0].rect, (ui::Rect{1056, 2230, 3936, 2970}));
    EXPECT_EQ(Find(ops, "text", "0.12012012").size(), 2u);
    EXPECT_TRUE(Find(ops, "text", "0.12012012012").empty());
    for (const char* head : {"百分比", "实际值", "测量值", "理论电流", "测量电流", "误差％"})
        EXPECT_EQ(Find(ops, "text", head).size(), 1u) << head;
    EXPECT_EQ(Find(ops, "text", kFailText).size(), 1u);

    // -0.8 below; a percent printed whole.
    Rows(page, {"0.12012012012", "25", "50", "75", "100"}, {"-0.800", "0.000", "0.000", "0.000", "0.000"});
    ops = Report(page);
    // Mirrored below the axis: 2970 + 739.2 gives 3709. The first point moves with its percentage:
    // 1056 + 0.12012 x 28.8 = 1059.46, cut to 1059.
    EXPECT_EQ(Find(ops, "polyline")[0].rect, (ui::Rect{1059, 3709, 3936, 2970}));
    EXPECT_EQ(Find(ops, "text", "0.12012012012").size(), 1u);

    // The verdict goes by the size of the error without its sign, against the precision of 0.5.
    const struct {
        std::vector<std::string> errors;
        const char* verdict;
    } verdicts[] = {
        {{"0", "0", "-0.6", "0", "0"}, kFailText},
        {{"0", "0", "0.6", "0", "0"}, kFailText},
        {{"0", "0", "0.5", "0", "0"}, kPassText},
        {{"0", "0", "0", "0", "0", ""}, kPassText},   // row 6 empty: five rows
    };
    for (const auto& v : verdicts) {
        Rows(page, {"0", "25", "50", "75", "100"}, v.errors);
        EXPECT_EQ(Find(Report(page), "text", v.verdict).size(), 1u) << v.errors[2];
    }
    // Row 6 with a percent but no error counts and fails (after the checks,
    // which refuse it: the drawer judges it).
    Rows(page, {"0", "20", "40", "60", "80", "100"}, {"0", "0", "0", "0", "0", "0"});
    EXPECT_EQ(Find(Report(page), "text", kPassText).size(), 1u);
    page.Child(kErrorCells[5]).SetText("");
    // Earlier reports of this test are in the list already, so the refusal is proven by an
    // unchanged count and not by zero.
    const std::size_t drawn = t::PrintPagesDrawn().size();
    t::ExpectMessageBox(ui::kIdOk, "请先完成采集操作，再进行打印!");
    ASSERT_TRUE(t::Click(page.Child(kPrintButton)));
    EXPECT_EQ(t::PrintPagesDrawn().size(), drawn);
}

TEST_F(KalventReportTest, TheHeaderLinesWithTheKeysMissingAndTheDateOfDrawing) {
    // Type 2 with all three of its values different, so that a mix-up of the two alarm lines would
    // show.
    SetVibration(2, 2, {1.0f, 3.5f, 4.25f});
    host.State().message = "KV 7";
    host.State().damping = 2.0f;
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    Rows(page, {"0", "25", "50", "75", "100"}, {"0", "0", "0", "0", "0"});
    const auto ops = Report(page);
    // No header was written, so each missing key prints as 0.000, the same text that page 5.2
    // shows for it.
    EXPECT_EQ(LinesAt(ops, 7, 11), (std::vector<std::string>{"制造单位：      0.000", "变送器型号：    0.000",
                                                              "精度等级：      0.000 %"}));
    const std::vector<std::string> transmitter = LinesAt(ops, 16, 28);
    ASSERT_EQ(transmitter.size(), 7u);
    // Compared by its beginning, as the rest of the line after the message is not under test. The
    // range line below is treated alike.
    EXPECT_EQ(transmitter[0].rfind("产品编号：      KV 7", 0), 0u) << transmitter[0];
    EXPECT_EQ(transmitter[1], "测量类型：      A-A:加速度");
    EXPECT_EQ(transmitter[2].rfind("变送器量程：    0.000 ～ 20.000  ", 0), 0u) << transmitter[2];
    EXPECT_EQ(transmitter[3].rfind("输出特性：      ", 0), 0u);
    EXPECT_EQ(transmitter[4], "阻尼：          2.000S");
    EXPECT_EQ(transmitter[5], "报警上限：      3.500 mm/s2");
    EXPECT_EQ(transmitter[6], "报警上上限：    4.250 mm/s2");
    EXPECT_EQ(Find(ops, "text", "校验员：0.000").size(), 1u);
    EXPECT_EQ(Find(ops, "text", "核验员：0.000     ").size(), 1u);
    // The date is that of drawing and cannot be foretold, so its form is matched instead of its
    // value.
    bool dated = false;
    for (const ui::DrawOp& o : Find(ops, "text"))
        dated = dated || std::regex_match(o.text, std::regex("检验日期：\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}"));
    EXPECT_TRUE(dated);
    // Without Data.tva the precision is 0: every point on the zero line.
    EXPECT_EQ(Find(ops, "polyline")[0].rect, (ui::Rect{1056, 2970, 3936, 2970}));
}

// ---- A full report into a PDF (Qt backend, offscreen), pictured ----

class KalventPdfTest : public KalventFixture<ostrel::testing::QtUiTest> {
protected:
    void SetUp() override {
        KalventFixture<ostrel::testing::QtUiTest>::SetUp();
        if (HasFatalFailure()) return;
        settings = std::make_unique<plugin_tests::ReportSettings>("PRINT");
    }
    void TearDown() override {
        // The same order as in the fixture above: the base first, then the settings.
        KalventFixture<ostrel::testing::QtUiTest>::TearDown();
        settings.reset();
    }
    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

TEST_F(KalventPdfTest, AFullReportPrintedFromThePreviewIntoAPdfAndPictured) {
    // All six keys are set, so that the printed page shows real header lines and a precision that
    // the errors below can meet.
    settings->WriteHeader("Title=振动变送器校准报告\r\nManufacture=仪表厂\r\nModel=KV-100\r\nPrecision=0.5\r\n"
                          "People=张三\r\nPeopleNo=李四\r\n");
    SetVibration(0, 0, {1.0f, 8.0f, 12.0f});
    host.State().lowerRange = 0.0f;
    host.State().upperRange = 20.0f;
    host.State().transferFunction = 0;
    // One pair for each of the five rows. The errors come out as 0, 0.1, 0.25, -0.1 and 0 percent
    // of the 16 mA span, for example (12.04 - 12) / 16 x 100 = 0.25, so the verdict is a pass.
    simp::ScriptLoopReadings(host.State(), {{0.0f, 4.0f}, {5.0f, 8.016f}, {10.0f, 12.04f}, {15.0f, 15.984f},
                                            {20.0f, 20.0f}});
    fs::create_directories(TVX_ARTIFACTS_DIR);
    const std::string artifacts = TVX_ARTIFACTS_DIR;
    LoadAndStart();
    // The host's window title reappears in the title of the preview.
    hostWindow->SetText("Tavrix");
    library->setBtnDown(5, 1);
    const ui::Window page = Page(kTestPage);
    ASSERT_TRUE(page);
    // The first five rows have default percentages of 0 to 100; the sixth is empty and would be
    // refused.
    for (std::size_t i = 0; i < 5; ++i) ASSERT_TRUE(t::Click(page.Child(kAcquireButtons[i])));
    EXPECT_EQ(page.Child(kErrorCells[2]).GetText(), "0.250");
    ostrel::testing::ExpectDrawn(page, TVX_ARTIFACTS_DIR, "kalvent_page_5_1.png");

    const std::string pdf = artifacts + "/kalvent_calibration_report.pdf";
    // A file left by an earlier run would otherwise satisfy the check that the PDF exists.
    fs::remove(pdf);
    t::ExpectPrintPreviewToPdf(pdf);
    ASSERT_TRUE(t::Click(page.Child(kPrintButton)));
    EXPECT_EQ(t::PrintPreviewTitles(), (std::vector<std::string>{"Tavrix (预览)"}));
    const auto pages = t::PrintPagesDrawn();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(plugin_tests::FindOps(pages[0], "text", kPassText).size(), 1u);
    // At least one operation must be drawn in pure red, which shows that colour reaches the page.
    const auto red = [](const ui::DrawOp& o) { return o.color == ui::Rgb(255, 0, 0); };
    EXPECT_TRUE(std::any_of(pages[0].begin(), pages[0].end(), red));
    ASSERT_TRUE(fs::exists(pdf));
    const std::optional<std::string> text = plugin_tests::PdfText(pdf, artifacts + "/kalvent_calibration_report.txt");
    // Everything up to here is checked without poppler-utils; the skip gives up the reading of the
    // text and the picture.
    if (!text || std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils is not installed: the PDF is neither read nor pictured";
    // The page as a picture for review.
    EXPECT_TRUE(plugin_tests::PdfPicture(pdf, artifacts + "/kalvent_calibration_report"));
    for (const char* line : {"校准报告", "KV-100", "V-V:速度", "报警上限：", "核验员：李四", "第 1 页"})
        EXPECT_TRUE(plugin_tests::PdfTextHas(*text, line)) << line << "\n" << *text;
}

}  // namespace
}  // namespace kalvent::testing
