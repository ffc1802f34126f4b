// Pages 5.1 and 5.2 of Jorvale.so and Lorvane.so, loaded with dlopen against
// their simulated instruments: the linearity test's read and acquisition,
// the curve and verdict of the temperature report as the scripted preview
// draws it on a page of 4800 x 6600 units, its header lines, and the print
// header in the plug-in's section of Data.tva with the model word in front
// of every key. Each test has a program folder of its own.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugin_tests/report_pages.h"
#include "pressure/pressure_commands.h"
#include "temperature/temperature_commands.h"
#include "temperature_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace jorvale::testing {
namespace report_test {
namespace {

namespace simp = tvx::sim::pressure;
namespace t = ui::test;
using plugin_tests::FindOps;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::Bytes;
using tvx::plugin::testing::CommandBytes;

constexpr int kTestPage = 19039, kPrintPage = 19040;
using Column = std::array<int, 6>;
// In these columns the index is the row less one, so row 3 of the table is [2] throughout.
constexpr Column kPercent{19012, 19013, 19014, 19015, 19016, 19017};
// The ids skip 19053 and 19054, which are the read and print buttons, so a row's id cannot be
// computed from the first one.
constexpr Column kActual{19051, 19052, 19055, 19056, 19057, 19058};
constexpr Column kMeasured{19060, 19061, 19062, 19063, 19064, 19065};
constexpr Column kTheory{19067, 19068, 19069, 19070, 19071, 19072};
constexpr Column kCurrent{19084, 19085, 19086, 19087, 19088, 19089};
constexpr Column kError{19091, 19092, 19093, 19094, 19095, 19096};
// Rows 5 and 6 jump to 19039 and 19040, which are also the numbers of the two page dialogs. These
// are looked up as children of a page, so the numbers do not collide.
constexpr Column kAcquire{19000, 19001, 19002, 19003, 19039, 19040};
constexpr int kSixPoint = 19102, kReadButton = 19053, kPrintButton = 19054;
// In the order of kHeaderKeys, with which the tests pair it by index. The title comes first
// although its id is the highest.
constexpr std::array<int, 6> kHeaderEdits{19017, 19007, 19008, 19009, 19010, 19011};
constexpr std::array<const char*, 6> kHeaderKeys{"Title", "Manufacture", "Model", "Precision", "People",
                                                 "VerifiedPeople"};
// One number for two buttons in different windows: the write button of page 5.2 and the left
// button of the plug-in's question box.
constexpr int kWriteButton = 19000, kBoxLeft = 19000;
// On the report page (X(k) = 48 k, Y(k) = 66 k) the curve's zero line lies at 2970.
constexpr int kZeroLine = 2970;
constexpr const char* kPass = "合  格";
constexpr const char* kFail = "不合格";

class ReportTest : public TemperatureFixture<>, public ::testing::WithParamInterface<TemperaturePlugin> {
protected:
    ReportTest() : TemperatureFixture<>(GetParam()) {}
    void SetUp() override {
        TemperatureFixture<>::SetUp();
        // A failed ASSERT in the base returns only from the base's SetUp(), so without this check
        // the set-up would go on with a fixture that is not ready.
        if (HasFatalFailure()) return;
        settings = std::make_unique<plugin_tests::ReportSettings>(word + "PRINT");
        // With a range of 0 to 100 and transfer function 0, a row's percentage and its temperature
        // are the same number, which keeps the expected values simple.
        host.State().lowerRange = 0.0f;
        host.State().upperRange = 100.0f;
        host.State().transferFunction = 0;
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp(): the settings were made last on top of the
        // base, but are released only after the base has finished with the plug-in.
        TemperatureFixture<>::TearDown();
        settings.reset();
    }
    // The plug-in (started once) with entry (button, sub) shown; the records
    // start after it.
    ui::Window Open(int button, int sub, int dialogId) {
        // Loads once for each test, so a second Open() comes back to the same plug-in with
        // whatever it has kept. The records are cleared afterwards and hold only this entry's
        // read.
        if (!library.Loaded()) LoadAndStart();
        host.ClearRecords();
        library->setBtnDown(button, sub);
        // The window is empty if the dialog did not open, so callers check it before they use its
        // children.
        return t::FindDialog(dialogId);
    }
    std::string Key(const char* key) { return word + key; }
    void Header(const std::vector<std::pair<const char*, std::string>>& keys) {
        std::string lines;
        // Puts the plug-in's word in front of the key, so callers name the bare key: "Title"
        // becomes "JorvaleTitle=..." for Jorvale. Values go in unchanged, which lets a test write
        // damaged ones.
        for (const auto& [k, v] : keys) lines += Key(k) + "=" + v + "\r\n";
        settings->WriteHeader(lines);
    }
    static void Errors(const ui::Window& page, const std::vector<std::string>& errors) {
        // Writes six rows whatever the length of the list and empties those beyond it. With five
        // errors row 6 becomes "", so nothing stays behind from an earlier case.
        for (std::size_t i = 0; i < 6; ++i) page.Child(kError[i]).SetText(i < errors.size() ? errors[i] : "");
    }
    static std::vector<ui::DrawOp> Printed(const ui::Window& page) {
        return plugin_tests::PrintedPage(page.Child(kPrintButton));
    }
    static ui::DrawOp Curve(const std::vector<ui::DrawOp>& ops) {
        const auto lines = FindOps(ops, "polyline");
        // Without a polyline an empty operation is returned, so the caller's comparison of text or
        // rectangle fails instead of front() being called on an empty list.
        return lines.empty() ? ui::DrawOp{} : lines.front();
    }
    static bool DrawnAt(const std::vector<ui::DrawOp>& ops, const std::string& text, int x, int y) {
        // Compares the left and top edges exactly, in page units of 48 across and 66 down, so a
        // shift by a single unit counts as not drawn.
        for (const ui::DrawOp& o : FindOps(ops, "text", text))
            if (o.rect.left == x && o.rect.top == y) return true;
        return false;
    }
    static bool AnyTextAtRow(const std::vector<ui::DrawOp>& ops, int y) {
        for (const ui::DrawOp& o : FindOps(ops, "text"))
            if (o.rect.top == y) return true;
        return false;
    }

    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

// ---- 5.1: the read and the fill ----

TEST_P(ReportTest, TheReadIsThreeStepsWithTheCompensationBlocksAndOneBox) {
    const Bytes none;
    const struct {
        const char* what;
        bool compensated;
        int refused;   // 0: none
        std::vector<CommandBytes> sent;
        std::size_t boxes;
    } cases[] = {
        {"uncompensated", false, 0, {{14, none}, {15, none}, {202, Block202(0)}}, 0},
        {"compensated", true, 0, {{14, none}, {15, none}, {202, Block202(0)}, {202, Block202(1)}}, 0},
        {"14 refused", true, 14, {{14, none}, {202, Block202(0)}, {202, Block202(1)}}, 1},
    };
    // A refused 14 does not end the read: 15 is left out, yet the compensation blocks are still
    // fetched. Block 1 is asked for only when the instrument is compensated.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set in both directions for each row, because the rows share one instrument and would
        // otherwise inherit the compensation of the row before.
        if (c.compensated) simp::SetTempCompSummary(host.State(), 3, 2);
        else tvx::plugin::testing::StoreBlock(host.State(), 0, 0, 0);
        if (!library.Loaded()) LoadAndStart();
        host.ClearRecords();
        if (c.refused) host.Model().refusals.refuse(static_cast<std::uint8_t>(c.refused), tvx::sim::rc::kInvalidSelection);
        boxes.clear();
        for (std::size_t i = 0; i < c.boxes; ++i) AnswerBox();
        // The page is already open from the second row on. Pressing its entry again must still run
        // a complete read.
        library->setBtnDown(5, 1);
        EXPECT_EQ(Sent(), c.sent);
        // Three steps even when four commands are sent: the two 202 blocks together count as one
        // step.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
        EXPECT_EQ(boxes.size(), c.boxes);
        host.Model().refusals.clear();
    }
}

TEST_P(ReportTest, TheFillShowsTheRangeInThePvUnitAndAReadKeepsPercentsAndTypedTemperatures) {
    tvx::sim::temperature::ChangePvUnit(host.State(), tvx::sim::temperature::kUnitDegF);
    host.State().transferFunction = 6;
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(page.Child(19009).GetText(), "") << "no name for transfer function 6";
    EXPECT_EQ(page.Child(19026).GetText(), "degF");
    EXPECT_EQ(page.Child(19027).GetText(), "degF");
    // Six points step by 20 % and five by 25 %. Row 2 still at "20" after the read therefore shows
    // that the choice of six points was kept.
    ASSERT_TRUE(t::Click(page.Child(kSixPoint)));
    page.Child(kActual[1]).SetText("20.5");
    // Filled by hand first, so that finding these columns empty after the read means the read
    // cleared them.
    for (const Column* c : {&kMeasured, &kTheory, &kCurrent, &kError}) page.Child((*c)[1]).SetText("1.000");
    ASSERT_TRUE(t::Click(page.Child(kReadButton)));
    EXPECT_EQ(page.Child(kPercent[1]).GetText(), "20");
    EXPECT_EQ(page.Child(kActual[1]).GetText(), "20.5");
    for (const Column* c : {&kMeasured, &kTheory, &kCurrent, &kError}) EXPECT_EQ(page.Child((*c)[1]).GetText(), "");
}

// ---- 5.1: acquisitions ----

TEST_P(ReportTest, RowThreeAtFiftyPercentIsJudgedOnTheLoopCurrent) {
    simp::ScriptLoopReadings(host.State(), {{50.25f, 12.080f}});
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    host.ClearRecords();
    ASSERT_TRUE(t::Click(page.Child(kAcquire[2])));
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 2}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(page.Child(kMeasured[2]).GetText(), "50.250");
    EXPECT_EQ(page.Child(kTheory[2]).GetText(), "12.000");
    EXPECT_EQ(page.Child(kCurrent[2]).GetText(), "12.080");
    // Judged on the current: theory is 4 + 16 x 0.5 = 12.000 mA, and (12.080 - 12.000) / 16 x 100
    // = 0.500. The measured 50.25 would have given 0.25 % of the span, so the two ways cannot be
    // confused.
    EXPECT_EQ(page.Child(kError[2]).GetText(), "0.500");

    host.ClearRecords();
    host.Model().refusals.refuse(1, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(t::Click(page.Child(kAcquire[2])));
    // Once command 1 is refused, the current is not asked for, so a row cannot pair an old
    // temperature with a new current.
    EXPECT_EQ(host.Commands(), (std::vector<int>{1}));
    EXPECT_EQ(boxes.size(), 1u);
    // A failed acquisition leaves nothing measured in its row.
    for (const auto* column : {&kMeasured, &kTheory, &kCurrent, &kError}) EXPECT_EQ(page.Child((*column)[2]).GetText(), "");
}

// ---- 5.1: the curve and the verdict ----

TEST_P(ReportTest, TheCurveClipsAtThePrecisionAndAFifthOfAPercent) {
    Header({{"Precision", "0.5"}});
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    // With a precision of 0.5 the curve is limited to 0.5 + 0.2 = 0.7 either way, so 0.8 is drawn
    // at +0.7 and -3 at -0.7. Both ends of the curve are clipped, which fixes the height of its
    // rectangle.
    Errors(page, {"0.8", "0", "0", "0", "-3"});
    const std::vector<ui::DrawOp> ops = Printed(page);
    const ui::DrawOp curve = Curve(ops);
    EXPECT_EQ(curve.text, "5 points");
    // From the first point to the last: +0.7 at 45 - 8 x 1.4 = 33.8 Y, -0.7 at 56.2 Y.
    EXPECT_EQ(curve.rect, (ui::Rect{1056, 2230, 3936, 3709}));
    // The scale is marked at the precision, at half of it and at zero. The labels stand 4 Y apart
    // (264 units), each 1 Y above its line: zero is written at 2904 for the line at 2970. Negative
    // labels start one X further left, which leaves room for the sign.
    for (const auto& [label, x, y] : std::vector<std::tuple<const char*, int, int>>{
             {"0.50", 720, 2376}, {"0.25", 720, 2640}, {"0.0", 720, 2904}, {"-0.25", 672, 3168}, {"-0.50", 672, 3432}})
        EXPECT_TRUE(DrawnAt(ops, label, x, y)) << label;
}

TEST_P(ReportTest, PrintingWithoutAcquisitionGivesFivePointsOnTheZeroLineAndFails) {
    Header({{"Precision", "0.5"}});
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    const std::vector<ui::DrawOp> ops = Printed(page);
    EXPECT_EQ(Curve(ops).text, "5 points");
    EXPECT_EQ(Curve(ops).rect, (ui::Rect{1056, kZeroLine, 3936, kZeroLine}));
    // Rows without an error are drawn on the zero line but are not taken as zero by the verdict:
    // an empty error fails.
    EXPECT_EQ(FindOps(ops, "text", kFail).size(), 1u);

    ASSERT_TRUE(t::Click(page.Child(kSixPoint)));
    Errors(page, {"0", "0", "0", "0", "0", "0"});
    EXPECT_EQ(Curve(Printed(page)).text, "6 points");

    // The last of the six points no longer stands at 100 %, so the table is refused with a message
    // before anything is drawn.
    page.Child(kPercent[5]).SetText("90");
    t::ClearScripts();
    t::ExpectMessageBox(ui::kIdOk, "数据不合理");
    // Queued although it must not be used. If the preview opened, it would take this script and
    // the count of unused scripts below would be 0 instead of 1.
    t::ExpectPrintPreview(false);
    ASSERT_TRUE(t::Click(page.Child(kPrintButton)));
    EXPECT_EQ(t::MessageBoxes().size(), 1u);
    EXPECT_EQ(t::UnusedScripts().size(), 1u) << "no preview";
    t::ClearScripts();
}

TEST_P(ReportTest, TheVerdictJudgesTheTableErrorsAgainstThePrecision) {
    Header({{"Precision", "0.5"}});
    // The precision itself still passes and 0.001 beyond it fails, on both sides of zero. An
    // emptied row counts as failed. Row 6 is judged only when six points are chosen: the same 9
    // passes with five.
    const struct {
        const char* what;
        bool six;
        std::vector<std::string> errors;
        const char* verdict;
    } cases[] = {
        {"exactly p", false, {"0.5", "-0.5", "0", "0", "0"}, kPass},
        {"p + 0.001", false, {"0.501", "0", "0", "0", "0"}, kFail},
        {"-p - 0.001", false, {"0", "-0.501", "0", "0", "0"}, kFail},
        {"row 3 emptied", true, {"0", "0", "", "0", "0", "0"}, kFail},
        {"five points: row 6 not judged", false, {"0", "0", "0", "0", "0", "9"}, kPass},
        {"six points: row 6 judged", true, {"0", "0", "0", "0", "0", "9"}, kFail},
    };
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 19097 is the choice of five points. It is clicked again for each row, since the page
        // stays open and keeps the choice of the row before.
        ASSERT_TRUE(t::Click(page.Child(c.six ? kSixPoint : 19097)));
        Errors(page, c.errors);
        const std::vector<ui::DrawOp> ops = Printed(page);
        const auto verdict = FindOps(ops, "text", c.verdict);
        ASSERT_EQ(verdict.size(), 1u);
        EXPECT_EQ(verdict[0].color, ui::Rgb(255, 0, 0));
        EXPECT_EQ(verdict[0].font.face, "宋体");
        EXPECT_EQ(verdict[0].font.weight, 700);
        t::ClearScripts();
    }
}

TEST_P(ReportTest, TheReportPrintsTemperatureHeadsWholeCellsNormalFontsAndTheHeaderLines) {
    Header({{"Title", "温度变送器校验报告"},
            {"Manufacture", "某仪表厂"},
            {"Model", "JV-100"},
            {"Precision", "0.5"},
            {"People", "张三"},
            {"VerifiedPeople", "李四"}});
    host.State().sensorLowerLimit = -200.0f;
    host.State().sensorUpperLimit = 850.0f;
    tvx::plugin::testing::StoreBlock(host.State(), 0, 0, 0);
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    // Fourteen digits are wider than an ordinary reading. The cell must carry the whole text and
    // not a shortened one.
    page.Child(kActual[0]).SetText("12345678901234");
    const std::vector<ui::DrawOp> ops = Printed(page);
    EXPECT_TRUE(DrawnAt(ops, "实际温度", 1344, 4092));
    EXPECT_TRUE(DrawnAt(ops, "测量温度", 1968, 4092));
    EXPECT_TRUE(DrawnAt(ops, "12345678901234", 1296, 4290)) << "a cell printed whole";
    const auto title = FindOps(ops, "text", "温度变送器校验报告");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].font.face, "黑体");
    EXPECT_EQ(title[0].font.weight, 400);
    const auto maker = FindOps(ops, "text", "制造单位：      某仪表厂");
    ASSERT_EQ(maker.size(), 1u);
    EXPECT_EQ(maker[0].font.face, "宋体");
    EXPECT_EQ(maker[0].font.weight, 400);
    EXPECT_TRUE(DrawnAt(ops, "精度等级：      0.5 %", 480, 726));
    EXPECT_TRUE(DrawnAt(ops, "核验员：李四     ", 2640, 5940));
    EXPECT_TRUE(DrawnAt(ops, "传感器上下限：  -200.000 ～ 850.000  degC", 480, 1188));
    // Row 1716 is where the next test finds the compensation line. Here it stays blank, and the
    // damping line keeps its place at 1584.
    EXPECT_FALSE(AnyTextAtRow(ops, 1716)) << "no compensation line, nothing moved up";
    // Takes the value from the page instead of a fixed number, so the report has to agree with
    // what the page shows.
    EXPECT_TRUE(DrawnAt(ops, "阻尼：          " + page.Child(19010).GetText() + "S", 480, 1584));
}

TEST_P(ReportTest, ACompensatedInstrumentPrintsItsCounts) {
    Header({{"Precision", "0.5"}});
    simp::SetTempCompSummary(host.State(), 3, 2);
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    // The 3 and the 2 stored above appear in that order, as temperature points and pressure
    // points.
    EXPECT_TRUE(DrawnAt(Printed(page), "温度补偿：      已经过3点温度，2点压力补偿", 480, 1716));
}

TEST_P(ReportTest, APrecisionThatIsNoNumberDividesNothingAndFailsEveryError) {
    Header({{"Precision", "0"}});
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    // The curve's height is the error in relation to the precision, which has no meaning at 0, so
    // the 0.1 is drawn on the zero line too. The verdict still compares it with 0 and fails.
    Errors(page, {"0", "0.1", "0", "0", "0"});
    const std::vector<ui::DrawOp> ops = Printed(page);
    EXPECT_EQ(Curve(ops).rect, (ui::Rect{1056, kZeroLine, 3936, kZeroLine}));
    EXPECT_EQ(FindOps(ops, "text", kFail).size(), 1u);
    t::ClearScripts();
    // A class that is there but no number judges nothing: the print is
    // refused naming the file and the key.
    Header({{"Precision", "abc"}});
    const std::string refusal = "文件 Data.tva 中的 " + Key("Precision") + " 不是完整的数值，没有使用该文件的数据。";
    t::ExpectMessageBox(ui::kIdOk, refusal);
    // No preview is expected here, so an empty result means that the print was refused before it.
    EXPECT_TRUE(Printed(page).empty());
    EXPECT_EQ(plugin_tests::StandardBoxTexts(), (std::vector<std::string>{refusal}));
    t::ClearScripts();   // the preview never opened
}

// A header text that is no whole text (a NUL, a control character, a
// byte that does not decode) is refused by name when "打印" is pressed, and
// nothing prints: the report never carries the text cut or broken.
TEST_P(ReportTest, ADamagedHeaderTextIsRefusedByNameAndNothingPrints) {
    struct Case {
        const char* key;
        std::string value;
    };
    // The first value needs its length: 3 + 1 + 3 + 3 = 10 bytes of UTF-8. Without it the string
    // would end at the NUL and arrive as a sound, shorter text. 0xFF occurs nowhere in UTF-8, and
    // the "\r" of the last value stands in front of the line's own "\r\n".
    const Case cases[] = {
        {"Title", std::string("仪\0表厂", 10)},
        {"Manufacture", "仪表\x01厂"},
        {"People", "张\xFF三"},
        {"VerifiedPeople", "李四\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        t::ClearScripts();
        // The precision is valid in each row, so the damaged key is the only thing the refusal can
        // name. The plug-in stays loaded, so a header rewritten between two prints has to be read
        // anew.
        Header({{"Precision", "0.5"}, {c.key, c.value}});
        const ui::Window page = Open(5, 1, kTestPage);
        ASSERT_TRUE(page);
        const std::string refusal = "文件 Data.tva 中的 " + Key(c.key) + " 不是完整的文本，没有使用该文件的数据。";
        t::ExpectMessageBox(ui::kIdOk, refusal);
        EXPECT_TRUE(Printed(page).empty());
        EXPECT_EQ(plugin_tests::StandardBoxTexts(), (std::vector<std::string>{refusal}));
        t::ClearScripts();   // the preview never opened
    }
}

// ---- 5.2 ----

TEST_P(ReportTest, ThePrintHeaderKeepsTheSixPrefixedKeysInThePluginsSection) {
    ui::Window page = Open(5, 2, kPrintPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(host.Commands(), (std::vector<int>{12, 14, 15}));
    // An edit whose key is missing from the file shows "0.000", not an empty text.
    for (int id : kHeaderEdits) EXPECT_EQ(page.Child(id).GetText(), "0.000") << id;
    const char* values[] = {"报告", "厂", "型号", "0.25", "甲", "乙"};
    for (std::size_t i = 0; i < 6; ++i) page.Child(kHeaderEdits[i]).SetText(values[i]);
    ASSERT_TRUE(t::Click(page.Child(kWriteButton)));
    std::string expected = "[" + word + "PRINT]\r\n";
    for (std::size_t i = 0; i < 6; ++i) expected += Key(kHeaderKeys[i]) + "=" + values[i] + "\r\n";
    // Compares the whole file, so the order of the keys, the line ends and the absence of further
    // keys are checked together.
    EXPECT_EQ(settings->Read(), expected);
    EXPECT_TRUE(boxes.empty());

    // One emptied: asked; "确定" writes it empty, and the report prints the label alone.
    page.Child(kHeaderEdits[1]).SetText("");
    // A handler of its own, as the answer has to be the left button. It records the box before the
    // click closes it.
    ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this](ui::Dialog& box) {
        boxes.push_back({box.GetItemText(plugin_tests::kPluginBoxText), box.GetText()});
        ui::test::Click(box, kBoxLeft);
    });
    ASSERT_TRUE(t::Click(page.Child(kWriteButton)));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "数据没有填充完整，确定更改吗？");
    // The key must be there with an empty value; a key left out of the file would read
    // "<missing>".
    EXPECT_EQ(settings->Key(Key("Manufacture").c_str()), "");
    const ui::Window test = Open(5, 1, kTestPage);
    EXPECT_EQ(FindOps(Printed(test), "text", "制造单位：      ").size(), 1u);

    // Escape at the question: the file byte for byte as it was.
    page = Open(5, 2, kPrintPage);
    // Taken after the first emptied field was written, so it already holds an empty Manufacture.
    // Escape must keep exactly this state.
    const std::string before = settings->Read();
    page.Child(kHeaderEdits[2]).SetText("");
    ui::test::OnModal(plugin_tests::kPluginBoxTemplate,
                      [](ui::Dialog& box) { ui::test::PressKey(box.GetWindow(), ui::Key::Escape); });
    ASSERT_TRUE(t::Click(page.Child(kWriteButton)));
    EXPECT_EQ(settings->Read(), before);
}

TEST_P(ReportTest, TheOtherPluginsSectionStaysApart) {
    const std::string other = word == "Jorvale" ? "Lorvane" : "Jorvale";
    // Only the other plug-in's section exists, so a title of "0.000" below proves that this
    // plug-in does not read its neighbour's text.
    settings->Write("[" + other + "PRINT]\r\n" + other + "Title=其它\r\n");
    ui::Window page = Open(5, 2, kPrintPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(page.Child(kHeaderEdits[0]).GetText(), "0.000");
    for (int id : kHeaderEdits) page.Child(id).SetText("x");
    ASSERT_TRUE(t::Click(page.Child(kWriteButton)));
    // Writing its own six keys must leave the other section in the file as it was.
    EXPECT_EQ(settings->Key((other + "Title").c_str(), other + "PRINT"), "其它");
    EXPECT_EQ(settings->Key(Key("Title").c_str()), "x");
    EXPECT_EQ(settings->Key(Key("PeopleNo").c_str()), "<missing>");
}

// ---- One report printed into a PDF ----

using QtReportUiTest = ui::test::UiQtTest;

// The same fixture on a Qt base, so that the preview can print into a real PDF file instead of
// only recording what is drawn.
class JorvalePdfTest : public TemperatureFixture<QtReportUiTest> {
protected:
    JorvalePdfTest() : TemperatureFixture<QtReportUiTest>(kJorvale) {}
    void SetUp() override {
        TemperatureFixture<QtReportUiTest>::SetUp();
        settings = std::make_unique<plugin_tests::ReportSettings>("JorvalePRINT");
        host.State().lowerRange = 0.0f;
        host.State().upperRange = 100.0f;
        host.State().transferFunction = 0;
    }
    void TearDown() override {
        TemperatureFixture<QtReportUiTest>::TearDown();
        settings.reset();
    }
    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

TEST_F(JorvalePdfTest, AFivePointReportPrintedFromThePreviewIntoAPdf) {
    namespace fs = std::filesystem;
    settings->WriteHeader("JorvaleTitle=温度变送器校准报告\r\nJorvaleManufacture=某仪表厂\r\nJorvaleModel=JV-100\r\n"
                          "JorvalePrecision=0.5\r\nJorvalePeople=张三\r\nJorvaleVerifiedPeople=李四\r\n");
    // Errors 0, 0.1, -0.1, 0.05, 0 (% of span): a pass.
    simp::ScriptLoopReadings(host.State(), {{0.0f, 4.0f}, {25.0f, 8.016f}, {50.0f, 11.984f}, {75.0f, 16.008f},
                                            {100.0f, 20.0f}});
    // Printed as "2.000S", one of the lines looked for in the PDF at the end.
    host.State().damping = 2.0f;
    const std::string artifacts = TVX_ARTIFACTS_DIR;
    fs::create_directories(artifacts);
    LoadAndStart();
    library->setBtnDown(5, 1);
    const ui::Window page = Page(kTestPage);
    ASSERT_TRUE(page);
    const std::array<const char*, 5> actual{"0.0", "25.1", "50.0", "74.9", "100.0"};
    // The scripted readings are used up in order, one pair for each acquisition, so the rows must
    // be acquired from the top. At 25 % the theory is 8 mA, and 8.016 gives 0.016 / 16 x 100 = 0.1
    // %.
    for (std::size_t i = 0; i < 5; ++i) {
        page.Child(kActual[i]).SetText(actual[i]);
        ASSERT_TRUE(t::Click(page.Child(kAcquire[i])));
    }
    const std::string pdf = artifacts + "/jorvale_calibration_report.pdf";
    // Removes the PDF of an earlier run, so that finding the file below proves this run wrote it.
    fs::remove(pdf);
    t::ExpectPrintPreviewToPdf(pdf);
    ASSERT_TRUE(t::Click(page.Child(kPrintButton)));
    const auto pages = t::PrintPagesDrawn();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(FindOps(pages[0], "text", kPass).size(), 1u);
    ASSERT_TRUE(fs::exists(pdf));
    const std::optional<std::string> text = plugin_tests::PdfText(pdf, artifacts + "/jorvale_calibration_report.txt");
    // Skipped only after the drawn page, its verdict and the existence of the file have been
    // checked. Those need no outside tools; reading and picturing the PDF do.
    if (!text || std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils is not installed: the PDF is neither read nor pictured";
    EXPECT_TRUE(plugin_tests::PdfPicture(pdf, artifacts + "/jorvale_calibration_report"));
    for (const char* line : {"温度变送器校准报告", "实际温度", "测量温度", "2.000S", "核验员：李四", "第 1 页"})
        EXPECT_TRUE(plugin_tests::PdfTextHas(*text, line)) << line << "\n" << *text;
}

INSTANTIATE_TEST_SUITE_P(Plugin, ReportTest, ::testing::Values(kJorvale, kLorvane), PluginName);

}  // namespace
}  // namespace report_test
}  // namespace jorvale::testing
