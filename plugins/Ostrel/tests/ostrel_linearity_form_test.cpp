// Page 5.1 of the Ostrel frame in-process, as its plug-ins carry it: the
// point check against the two test sizes, and the curve's every point on a
// recording canvas of 4800 x 6600 units (X(k) = 48 k, Y(k) = 66 k).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "plugin_tests/report_pages.h"
#include "profile.h"
#include "tvx/pages/ostrel/linearity_test_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/point_canvas.h"

namespace ostrel::testing {
namespace {

using Form = tvx::pages::ostrel::CLinearityTestDlg;
using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;
using Rows = std::vector<std::string>;

// Profile() must hold an entry for button 5, sub 1, because the result of Find is dereferenced
// here, while the fixture is being constructed and before a test body runs.
PageSetup LinearityTestAtFiveOne() {
    const tvx::plugin::PluginProfile p = Profile();
    return {*p.Find(5, 1), p.resourceModules, "Ostrel", "ostrel"};
}

// A test writes the settings, calls Show(), fills the cells with Table(), calls
// PrepareErrorCurve() to turn the texts into points, and then reads the form's getters or draws
// with Curve(). Changing a cell has no effect on the points until PrepareErrorCurve() runs again.
class OstrelLinearityFormTest : public PageHarness {
protected:
    OstrelLinearityFormTest() : PageHarness(LinearityTestAtFiveOne()) {}

    // The cast to a reference throws std::bad_cast if the harness holds a page of another class,
    // so a wrong entry ends the test at once.
    Form& Test() { return dynamic_cast<Form&>(Page()); }
    // Rows beyond the end of a list are emptied, not left alone, so that a case with five errors
    // does not inherit a sixth from the case before it.
    void Table(const Rows& percents, const Rows& errors) {
        for (std::size_t i = 0; i < Form::kRows; ++i) {
            Test().SetItemText(Form::kPercent[i], i < percents.size() ? percents[i] : "");
            Test().SetItemText(Form::kError[i], i < errors.size() ? errors[i] : "");
        }
    }
    // The curve and the texts of the report as the page stands.
    std::vector<ui::Point> Curve(std::vector<ui::DrawOp>* ops = nullptr) {
        // Each call draws on a new canvas, so the first polyline found below comes from this
        // drawing and not from an earlier one.
        tvx::plugin::testing::PointCanvas canvas(ui::Size{4800, 6600}, 600);
        Test().DrawReportPage(canvas, ui::PrintInfo{});
        if (ops) *ops = canvas.Ops();
        // With no polyline an empty vector comes back: front() on an empty list would be
        // undefined, while an empty curve simply fails the comparison.
        return canvas.polylines.empty() ? std::vector<ui::Point>{} : canvas.polylines.front();
    }

    plugin_tests::ReportSettings settings{kPrintSection};
};

TEST_F(OstrelLinearityFormTest, TheFramesEntryIsTheTestSizeFormWithTheFamilysReportFonts) {
    const tvx::plugin::PluginProfile p = Profile();
    const tvx::plugin::PageEntry* e = p.Find(5, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->className, "CLinearityTestDlg");
    EXPECT_EQ(e->make, &tvx::plugin::MakePage<Form>);
    const auto& header = e->options.Get<tvx::pages::PrintHeaderOptions>();
    EXPECT_EQ(header.section, kPrintSection);
    EXPECT_EQ(header.fonts.titleWeight, 400);
    EXPECT_EQ(header.fonts.bodyWeight, 700);
}

TEST_F(OstrelLinearityFormTest, EachRowIsCheckedAgainstTheTwoSizesOnItsOwn) {
    settings.WriteHeader("Precision=0.5\r\n");
    // Row 5 settles the size: at 80 the count is 6, at 100 it is 5, even in the mixed case where
    // row 6 holds 100. Otherwise a row passes if it matches either size, an empty row 1 counts as
    // 0, and 25.7 is taken as 25.
    const struct {
        const char* what;
        Rows percents;
        bool fits;
        // The count is expected for the refused cases too, so a false from PrepareErrorCurve()
        // still leaves a size behind.
        int points;
    } cases[] = {
        {"five points", {"0", "25", "50", "75", "100", ""}, true, 5},
        {"six points", {"0", "20", "40", "60", "80", "100"}, true, 6},
        {"row 5 at 80, row 6 empty", {"0", "20", "40", "60", "80", ""}, true, 6},
        {"the sizes mixed row by row", {"0", "20", "50", "60", "100", "100"}, true, 5},
        {"whole numbers of the percents", {"", "25.7", "50", "75", "100", ""}, true, 5},
        {"row 6 at 80", {"0", "20", "40", "60", "80", "80"}, false, 6},
        {"row 1 at 5", {"5", "25", "50", "75", "100", ""}, false, 5},
        {"row 4 at 70", {"0", "25", "50", "70", "100", ""}, false, 5},
    };
    Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table(c.percents, {"0.1", "0.1", "0.1", "0.1", "0.1", "0.1"});
        EXPECT_EQ(Test().PrepareErrorCurve(), c.fits);
        EXPECT_EQ(Test().RowCount(), c.points);
        EXPECT_FLOAT_EQ(Test().Precision(), 0.5f);
    }
    // A row that fits neither size keeps the point it had.
    Table({"0", "25", "50", "75", "100", ""}, {"0.1", "0.2", "0.3", "0.4", "0.45", "0.0"});
    ASSERT_TRUE(Test().PrepareErrorCurve());
    // 70 is neither 75 nor 60, so row 4 is the one that fails. PlotError counts from 0: index 3 is
    // row 4 with its old 0.4, and index 4 is row 5, whose new 0.0 shows that the check goes on
    // past the failed row.
    Table({"0", "25", "50", "70", "100", ""}, {"0.0", "0.0", "0.0", "0.0", "0.0", "0.0"});
    EXPECT_FALSE(Test().PrepareErrorCurve());
    EXPECT_FLOAT_EQ(Test().PlotError(3), 0.4f);
    EXPECT_FLOAT_EQ(Test().PlotError(4), 0.0f);
}

TEST_F(OstrelLinearityFormTest, TheCurveStandsAtTheFixedPositionsOfEachSizeWithErrorsClipped) {
    settings.WriteHeader("Precision=0.5\r\n");
    // X starts at unit 22 (1056) and advances by 15 units for five points or 12 for six, ending at
    // 82 (3936) in both. P is 8 units high around 45, so 0.1 at P = 0.5 gives 45 - 1.6 = 43.4, and
    // 66 x 43.4 = 2864.4 is cut to 2864.
    const struct {
        const char* what;
        Rows percents;
        Rows errors;
        std::vector<ui::Point> points;
    } cases[] = {
        {"five points: ±P on the strokes at 37 and 53, ±1.3 P at 45 ∓ 9.6",
         {"0", "25", "50", "75", "100", ""},
         {"0.000", "0.500", "-0.500", "0.650", "-0.650", "3.000"},
         {{1056, 2970}, {1776, 2442}, {2496, 3498}, {3216, 2336}, {3936, 3603}}},
        {"six points: half P on the strokes at 41 and 49",
         {"0", "20", "40", "60", "80", "100"},
         {"0.250", "-0.250", "", "0.000", "0.100", "-0.500"},
         {{1056, 2706}, {1632, 3234}, {2208, 2970}, {2784, 2970}, {3360, 2864}, {3936, 3498}}},
        {"row 6 empty after 80: its point at 0",
         {"0", "20", "40", "60", "80", ""},
         {"0.000", "0.000", "0.000", "0.000", "0.000", ""},
         {{1056, 2970}, {1632, 2970}, {2208, 2970}, {2784, 2970}, {3360, 2970}, {3936, 2970}}},
    };
    Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table(c.percents, c.errors);
        ASSERT_TRUE(Test().PrepareErrorCurve());
        EXPECT_EQ(Curve(), c.points);
    }
}

TEST_F(OstrelLinearityFormTest, APrecisionOfZeroOrNoNumberPutsTheCurveOnTheZeroLine) {
    for (const char* precision : {"", "Precision=0\r\n", "Precision=nan\r\n"}) {
        SCOPED_TRACE(precision);
        std::error_code ec;
        // The file goes before each round, so a Precision from the round before cannot answer for
        // this one, and the empty case runs with no file.
        std::filesystem::remove(settings.File(), ec);
        if (*precision != '\0') settings.WriteHeader(precision);
        Show();
        Table({"0", "25", "50", "75", "100", ""}, {"0.1", "-0.2", "0.0", "3.0", "-3.0"});
        ASSERT_TRUE(Test().PrepareErrorCurve());
        // NaN equals nothing, not even itself, so this passes only if the form has replaced it
        // with 0.
        EXPECT_EQ(Test().Precision(), 0.0f);
        std::vector<ui::DrawOp> ops;
        const std::vector<ui::Point> curve = Curve(&ops);
        ASSERT_EQ(curve.size(), 5u);
        // Without a scale even errors of 3.0 and -3.0 stay on Y(45) = 2970, yet the verdict still
        // judges the real errors and fails.
        for (const ui::Point& p : curve) EXPECT_EQ(p.y, 2970);
        EXPECT_EQ(Test().Verdict(), Form::kFailText);
    }
}

}  // namespace
}  // namespace ostrel::testing
