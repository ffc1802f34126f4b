// Lumvar's own steps of page 9.4 in-process, from a run state set by hand:
// the first window and the span from readings in counts, and the window
// check over the window the last fit achieved.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tvx/pages/lumvar/lumvar_sensor_auto_config_dlg.h"
#include "tvx/pages/sensor/adc_pattern.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/test.h"

namespace tvx::pages::lumvar {
namespace {

using P = CSensorAutoConfigDlg;
using tvx::plugin::testing::PageSetup;
namespace ss = tvx::pages::sensor;

// Opens the real page in the harness and calls single steps on it, with no chain around them. Each
// case sets the run state itself, so a step's result depends on nothing but the values in the
// case.
class LumvarAutoConfigStepsTest : public tvx::plugin::testing::PageHarness {
public:
    LumvarAutoConfigStepsTest()
        : PageHarness(PageSetup{{9, 4, P::kDialogId, "CSensorAutoConfigDlg", &tvx::plugin::MakePage<P>,
                                 tvx::plugin::HideRule::WhenVisible},
                                {"Lumvar", "lumvar", "pages", "framework"},
                                "Lumvar",
                                "lumvar"}) {}
    // The cast to a reference throws if the harness made a page of another type, so a wrong set-up
    // fails at once.
    P& Auto() { return dynamic_cast<P&>(Page()); }
    // Runs `step` once with the box it should show (none for an empty
    // text); the text actually shown, or "".
    std::string Shown(const std::function<int()>& step, const std::string& box, int& result) {
        // Counting the boxes first keeps one left by an earlier case from passing as this step's.
        const std::size_t before = ui::test::MessageBoxes().size();
        // The answer has to be queued before the step runs, because the step opens the box itself.
        if (!box.empty()) ui::test::ExpectMessageBox(ui::kIdOk, box);
        result = step();
        const auto boxes = ui::test::MessageBoxes();
        return boxes.size() > before ? boxes.back().text : "";
    }
};

TEST_F(LumvarAutoConfigStepsTest, TheFirstWindowComesFromTheReadingInCounts) {
    struct Case {
        int mode;
        double counts;
        float lower, upper;
    };
    // Mode 0 turns counts into mV above -625 and takes 1.2 of that: 262140 give 625 and so 750,
    // with no upper cap at this step. Mode 1 works from -100 and is clamped: 0 counts give 150,
    // and 262140 give 2880, cut to 2400.
    const Case cases[] = {
        {0, 131072, -25.0f, 25.0f},   // the middle of ±625: nothing, the smallest window
        {0, 262140, -750.0f, 750.0f},
        {0, 196605, -375.0f, 375.0f},
        {0, 0, -25.0f, 25.0f},
        {1, 131070, -100.0f, 1380.0f},
        {1, 0, -100.0f, 150.0f},
        {1, 262140, -100.0f, 2400.0f},
    };
    Open();
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.counts));
        P::RunState& s = Auto().State();
        // The state belongs to the page and outlives the case, so it is cleared each time.
        s = {};
        s.full = c.counts;
        EXPECT_EQ(Auto().AutoConfigStep0060(c.mode), 1);
        EXPECT_NEAR(s.lower, c.lower, 1e-3);
        EXPECT_NEAR(s.upper, c.upper, 1e-3);
        // Mode 1 sets the edges alone and leaves the span for the later step.
        if (c.mode == 0) {
            EXPECT_NEAR(s.span, c.upper, 1e-3);
        }
    }
}

TEST_F(LumvarAutoConfigStepsTest, TheSpanConvertsTheSignalOverTheWindowInForce) {
    struct Case {
        int mode;
        double signal;   // counts above the zero-excitation reading
        double span;
    };
    // The small signals show the lower limit: 1000 counts over ±100 are under 1 mV and give 25.
    // The last one shows the upper: 2500 mV and a tenth make 2750, cut to 2400.
    const Case cases[] = {
        {0, 131070, 110.0},   // half of the ±100 window's counts: 100 mV, plus a tenth
        {0, 1000, 25.0},
        {1, 52428, 550.0},    // over the achieved −100..2400
        {1, 100, 150.0},
        {1, 262140, 2400.0},
    };
    Open();
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.signal));
        P::RunState& s = Auto().State();
        s = {};
        s.span = 100.0;
        s.achievedLower = -100.0;
        s.achievedUpper = 2400.0;
        // The same offset sits in both readings, so the expected spans hold just if the step
        // subtracts it.
        s.zero = 5000.0;
        s.full = 5000.0 + c.signal;
        EXPECT_EQ(Auto().AutoConfigStep0320(c.mode), 1);
        EXPECT_NEAR(s.span, c.span, 1e-6);
        if (c.mode == 1) {
            EXPECT_FLOAT_EQ(s.upper, static_cast<float>(c.span));
            EXPECT_FLOAT_EQ(s.lower, -100.0f);
        }
    }
}

TEST_F(LumvarAutoConfigStepsTest, TheWindowCheckReadsOverTheAchievedWindow) {
    struct Case {
        int mode;
        double mv;   // the reading in mV over the achieved −100..1000
        int adjusted;
        int result;
        int status;
        double span;   // after the step
        const char* box;
    };
    const char* done = "     配置成功!        ";
    // With the upper edge at 900 the accepted band is 765 to 855 mV. So 810 and 770 pass, 855.5
    // lies just above and grows the window, and 700 shrinks it. With the adjustment already used,
    // the same misses end in an error and leave the span at 900.
    const Case cases[] = {
        {1, 810.0, 0, 1, 0, 900.0, done},
        {0, 770.0, 0, 1, 0, 900.0, done},
        {0, 855.5, 0, 0, P::kRewriteWindow, 625.0, ""},   // grown, at most 625
        {1, 700.0, 0, 0, P::kRewriteWindow, 803.5714285714286, ""},
        {1, 880.0, 1, 1, 0, 900.0, "错误代号1375: ADC量程配置过小"},
        {1, 700.0, 1, 1, 0, 900.0, "错误代号1376: ADC量程配置过大"},
        {0, 880.0, 1, 1, 0, 900.0, "错误代号0371: ADC量程配置过小"},
        {0, 700.0, 1, 1, 0, 900.0, "错误代号0372: ADC量程配置过大"},
    };
    Open();
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.mv));
        // The step reads the achieved window from these two shared variables and not from the run
        // state, so each case sets them again.
        ss::AdcWindowLow = -100.0;
        ss::AdcWindowHigh = 1000.0;
        P::RunState& s = Auto().State();
        s = {};
        s.upper = 900.0f;
        s.lower = -100.0f;
        s.span = 900.0;
        s.windowAdjusted = c.adjusted;
        // The step's conversion turned round: 810 mV lies 910 of 1100 mV above the lower edge,
        // about 216861 counts.
        s.full = (c.mv + 100.0) / 1100.0 * P::kFullCount;
        // A value the step never returns, so a step that did not run shows up.
        int result = -1;
        EXPECT_EQ(Shown([&] { return Auto().AutoConfigStep0370(c.mode); }, c.box, result), c.box);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(s.status, c.status);
        EXPECT_NEAR(s.span, c.span, 1e-9);
        // The success text starts with a space and the error texts do not, which tells the two
        // endings apart.
        EXPECT_EQ(s.checkFailed, c.adjusted == 1 && *c.box != ' ');
        if (c.status == P::kRewriteWindow) {
            EXPECT_EQ(s.windowAdjusted, 1);
            // Mode 0 changes the span and leaves the upper edge at 900.
            EXPECT_FLOAT_EQ(s.upper, c.mode == 1 ? static_cast<float>(c.span) : 900.0f);
        }
    }
}

}  // namespace
}  // namespace tvx::pages::lumvar
