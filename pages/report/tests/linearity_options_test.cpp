// Page 5.1's hooks in a family's form against the page's own: the read, the
// failure box, the report's header block and column heads, the
// theoretical-current rule, the actual-value mode's refusals and the
// curve's clip.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "controls/message_box.h"
#include "pressure/pressure_commands.h"
#include "program_folder.h"
#include "tvx/pages/linearity_test_dlg.h"
#include "tvx/plugin/plugin.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/point_canvas.h"
#include "ui/app.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using plugin::testing::PageSetup;
using P = CLinearityTestDlg;
namespace simp = sim::pressure;

// A level form: reads 15 alone, a plain failure box, a header of two
// lines, level heads, a linear current whatever the transfer function,
// texts of its own and the curve clipped at the precision.
class LevelLinearity : public CLinearityTestDlg {
public:
    using CLinearityTestDlg::CLinearityTestDlg;
    // Public because the tests name it as the text they expect.
    static constexpr const char* kReadFailed = "读取失败!";

protected:
    // Leaves out command 14, so for this form a silent 15 is the read's only way to fail.
    std::vector<int> ReadCommands() const override { return {15}; }
    // Drops the 202 requests that the page's own read adds, which leaves one progress step instead
    // of three.
    bool ReadsCompensationBlocks() const override { return false; }
    // Uses the plain message box of the toolkit, where the default form uses the plug-in's box.
    // The tests therefore have to answer the two in different ways. Without a current plug-in the
    // box gets an empty window as its parent.
    void ShowReadFailedBox() const override {
        const plugin::Plugin* p = plugin::Plugin::Current();
        ui::MessageBox(p ? p->HostWindow() : ui::Window{}, kReadFailed, "警告", ui::kMbOk | ui::kMbIconWarning);
    }
    std::vector<HeaderLine> HeaderBlock() const override { return {{"第一行", 7}, {"第二行", 16}}; }
    std::array<std::string, 2> ValueColumnHeads() const override { return {"实际液位", "测量液位"}; }
    // Ignores the transfer function and never returns an empty result, so this form has no refusal
    // for a missing rule: 25 % gives 4 + 4 = 8 mA.
    std::optional<float> CurrentRule(float percent) const override { return 4.0f + 0.16f * percent; }
    std::string ValueEmptyText() const override { return "实际液位数据不能为空"; }
    std::string EqualRangeText() const override { return "量程上限等于量程下限!"; }
    // Limits the error to the precision on both sides: at 0.5, an error of 1.0 becomes 0.5, -1.0
    // becomes -0.5 and 0.3 stays 0.3.
    float CurveError(double error, float precision) const override {
        return error > precision ? precision : error < -precision ? -precision : static_cast<float>(error);
    }
};

// One form of the page and what it must do where the hooks differ. The tests below run once for
// each form.
struct FormCase {
    const char* what;
    plugin::PageFactory factory;
    std::vector<int> read;
    int progress;
    std::vector<std::string> headerTexts;   // drawn at 10 across
    std::vector<std::string> heads;         // of columns 2 and 3
    // Empty if the form has a current for transfer function 2, otherwise the text of its refusal.
    std::optional<std::string> ruleRefusal; // transfer function 2 at 25 %
    std::string emptyText, equalRangeText;
    float clipped;                          // an error of 1.0 at precision 0.5
};
// Found by the test library through the argument's namespace; it names the form in a failure
// instead of dumping the struct's bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.what; }

// The default form draws an error of 1.0 at precision 0.5 at 0.7, above the precision mark, while
// the level form stops at the mark itself.
const FormCase kForms[] = {
    {"Default", &plugin::MakePage<CLinearityTestDlg>, {14, 15, 202}, 3,
     {"制造单位：      仪表厂", "精度等级：      0.5 %"}, {"实际压力", "测量压力"}, std::string(P::kNoCurrentRuleText),
     P::kPressureEmptyText, P::kEqualRangeText, 0.7f},
    {"LevelForm", &plugin::MakePage<LevelLinearity>, {15}, 1, {"第一行", "第二行"}, {"实际液位", "测量液位"},
     std::nullopt, "实际液位数据不能为空", "量程上限等于量程下限!", 0.5f},
};

// Builds the page through the case's factory, so both forms get the same setup and differ only in
// their class.
class LinearityOptionsTest : public plugin::testing::PageHarness, public ::testing::WithParamInterface<FormCase> {
protected:
    LinearityOptionsTest()
        : PageHarness(PageSetup{{5, 1, P::kDialogId, "CLinearityTestDlg", GetParam().factory,
                                 plugin::HideRule::WhenVisible, plugin::PageOptions::Of(PrintHeaderOptions{"LT_PRINT"})},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
    // A reference cast throws if the factory made a page of another class.
    P& Test() { return dynamic_cast<P&>(Page()); }
    void Cell(const P::RowIds& column, int row, const std::string& text) {
        Test().SetItemText(column[static_cast<std::size_t>(row)], text);
    }
    // Draws the report on a recording canvas and keeps just its texts, in drawing order.
    std::vector<std::string> ReportTexts() {
        plugin::testing::PointCanvas canvas(ui::Size{4800, 6600}, 600);
        Test().DrawReportPage(canvas, ui::PrintInfo{});
        std::vector<std::string> out;
        for (const auto& o : canvas.Ops())
            if (o.op == "text") out.push_back(o.text);
        return out;
    }
    report_tests::ProgramFolderCopy folder;
};

// Compares whole texts, so blanks inside a line count.
bool Holds(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The first showing must succeed and fixes the commands; the second meets a silent command 15 and
// must raise the form's own box.
TEST_P(LinearityOptionsTest, TheReadAndItsFailureBox) {
    Open([](sim::InstrumentState& s) { simp::SetTempCompSummary(s, 3, 5); });
    Show();
    std::vector<int> expected = GetParam().read;
    // A read list of three marks the default form. It asks 202 a second time once the first answer
    // reports a compensation.
    if (expected.size() == 3) expected.push_back(202);   // compensated: block 1 as well
    EXPECT_EQ(Instrument().Commands(), expected);
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{GetParam().progress}));
    Instrument().SetSilent({15});
    // The level form is known by its single read command.
    const bool own = GetParam().read.size() == 1;
    int pluginBoxes = 0;
    // Each branch prepares only the box its form should raise, and the counter shows that the
    // plug-in's box came once or not at all.
    if (own) {
        ui::test::ExpectMessageBox(ui::kIdOk, LevelLinearity::kReadFailed);
    } else {
        ui::test::OnModal(controls::kMessageBoxDialogId, [&](ui::Dialog& box) {
            ++pluginBoxes;
            ui::test::Click(box, controls::kMessageBoxMiddleId);
        });
    }
    Show();
    EXPECT_EQ(pluginBoxes, own ? 0 : 1);
    // An expected box that never opened would still be pending here.
    EXPECT_TRUE(ui::test::ScriptsDone());
}

// Only the first row has an error, 1.0, which is beyond the precision of 0.5 and so shows the
// clip.
TEST_P(LinearityOptionsTest, TheReportsHeaderBlockAndHeads) {
    folder.WriteData("[LT_PRINT]\nManufacture=仪表厂\nPrecision=0.5\n");
    Show();
    for (int i = 0; i < 5; ++i) {
        Cell(P::kPercent, i, std::to_string(25 * i));
        Cell(P::kError, i, i == 0 ? "1.0" : "0.0");
    }
    // Takes the rows and the precision over before the plotted error is asked for.
    Test().CheckTestData();
    EXPECT_FLOAT_EQ(Test().PlotError(0), GetParam().clipped);
    const std::vector<std::string> texts = ReportTexts();
    for (const std::string& t : GetParam().headerTexts) EXPECT_TRUE(Holds(texts, t)) << t;
    for (const std::string& t : GetParam().heads) EXPECT_TRUE(Holds(texts, t)) << t;
    // A form with a header block of its own must replace the default lines, not add to them.
    EXPECT_EQ(Holds(texts, "制造单位：      仪表厂"), GetParam().read.size() != 1);
}

// Transfer function 2 has no rule in the default form, while the level form's linear rule gives
// 8.000 at 25 %.
TEST_P(LinearityOptionsTest, TheCurrentRuleAndTheActualValueRefusals) {
    Open([](sim::InstrumentState& s) {
        s.transferFunction = 2;
        s.upperRange = 100.0f;
        s.lowerRange = 0.0f;
    });
    Show();
    Cell(P::kPercent, 1, "25");
    if (GetParam().ruleRefusal) ui::test::ExpectMessageBox(ui::kIdOk, *GetParam().ruleRefusal);
    ASSERT_TRUE(ui::test::Click(Test(), P::kAcquire[1]));
    // After a refused rule the cell has to stay empty.
    EXPECT_EQ(Shown(P::kTheoreticalCurrent[1]), GetParam().ruleRefusal ? "" : "8.000");
    // The actual-value mode: an empty entry, then a range of equal limits.
    ASSERT_TRUE(ui::test::Click(Test(), P::kPressureMode));
    // Row 2 has no actual value yet, so the click is refused for the missing entry before anything
    // is computed.
    ui::test::ExpectMessageBox(ui::kIdOk, GetParam().emptyText);
    ASSERT_TRUE(ui::test::Click(Test(), P::kAcquire[2]));
    // With both limits at 0 the span is zero and a percent of it can't be computed, so the form
    // must refuse the entry.
    Open([](sim::InstrumentState& s) {
        s.upperRange = 0.0f;
        s.lowerRange = 0.0f;
    });
    Show();
    ASSERT_TRUE(ui::test::Click(Test(), P::kPressureMode));
    Cell(P::kPressure, 2, "5");
    ui::test::ExpectMessageBox(ui::kIdOk, GetParam().equalRangeText);
    ASSERT_TRUE(ui::test::Click(Test(), P::kAcquire[2]));
    EXPECT_TRUE(ui::test::ScriptsDone());
}

// A good read comes first, so that the empty cells after the failed one show that old values were
// removed and not merely never set.
TEST_P(LinearityOptionsTest, AFailedReadShowsNoRangeReportsNoneAndTakesNoPoint) {
    Open([](sim::InstrumentState& s) {
        s.upperRange = 100.0f;
        s.lowerRange = 0.0f;
        s.damping = 0.5f;
    });
    Show();
    ASSERT_EQ(Shown(P::kUpperRange), "100.000");
    const bool own = GetParam().read.size() == 1;
    int pluginBoxes = 0;
    const auto expectFailure = [&] {
        if (own) {
            ui::test::ExpectMessageBox(ui::kIdOk, LevelLinearity::kReadFailed);
        } else {
            ui::test::OnModal(controls::kMessageBoxDialogId, [&](ui::Dialog& box) {
                ++pluginBoxes;
                ui::test::Click(box, controls::kMessageBoxMiddleId);
            });
        }
    };
    // 14 silent stops the default form's read before 15; the level form
    // reads 15 alone.
    Instrument().SetSilent({own ? 15 : 14});
    expectFailure();
    Show();
    // Old limits left standing could be taken for those of the connected device.
    for (int id : {P::kUpperRange, P::kLowerRange, P::kDamping, P::kOutputFunction, P::kUpperUnit})
        EXPECT_EQ(Shown(id), "") << id;
    // The instrument answers again from here on. The acquisition below is refused because the
    // page's last read failed, not because the line is silent.
    Instrument().SetSilent({});
    Instrument().ClearRecords();
    Cell(P::kPercent, 1, "25");
    expectFailure();
    ASSERT_TRUE(ui::test::Click(Test(), P::kAcquire[1]));
    // The refusal comes before the first command is sent.
    EXPECT_TRUE(Instrument().Commands().empty());
    EXPECT_EQ(Shown(P::kPressure[1]), "");
    EXPECT_EQ(Shown(P::kTheoreticalCurrent[1]), "");
    // One box for the failed showing and one for the refused acquisition.
    EXPECT_EQ(pluginBoxes, own ? 0 : 2);
    // The level form draws header lines of its own, so only the default form has these two. They
    // keep their labels and lose their values.
    if (!own) {
        const std::vector<std::string> texts = ReportTexts();
        EXPECT_TRUE(Holds(texts, "变送器量程：    "));
        EXPECT_TRUE(Holds(texts, "阻尼：          "));
    }
    EXPECT_TRUE(ui::test::ScriptsDone());
}

// Names each run after its form, for example
// Options/LinearityOptionsTest.TheReadAndItsFailureBox/LevelForm.
INSTANTIATE_TEST_SUITE_P(Options, LinearityOptionsTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormCase>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace tvx::pages
