// The decisions of page 9.4's steps in-process, from a run state set by
// hand: the ratio checks of the three passes, the window check and the
// done test, with the texts they show; and the start refused after a read
// that did not bring the excitation and the window.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "controls/message_box.h"
#include "tvx/pages/sensor_auto_config_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/texts/texts.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using AutoPage = CSensorAutoConfigDlg;
using plugin::testing::PageSetup;

class AutoConfigStepsTest : public plugin::testing::PageHarness {
public:
    AutoConfigStepsTest()
        : PageHarness(PageSetup{{9, 4, AutoPage::kDialogId, "CSensorAutoConfigDlg", &plugin::MakePage<AutoPage>,
                                 plugin::HideRule::WhenVisible},
                                {"pages", "framework"},
                                "Kestrin_RP",
                                "kestrin"}) {}
    AutoPage& Auto() { return dynamic_cast<AutoPage&>(Page()); }
    // The next framework box (the read-failure box) answered, its text noted.
    void AnswerReadFailure() {
        ui::test::OnModal(controls::kMessageBoxDialogId, [this](ui::Dialog& box) {
            boxes.push_back(box.GetItemText(controls::kMessageBoxTextId));
            ui::test::Click(box, controls::kMessageBoxMiddleId);
        });
    }
    std::vector<std::string> boxes;
    // Runs `step` once with the box it should show (none for an empty text);
    // the text actually shown, or "".
    std::string Shown(const std::function<int()>& step, const std::string& box, int& result) {
        const std::size_t before = ui::test::MessageBoxes().size();
        if (!box.empty()) ui::test::ExpectMessageBox(ui::kIdOk, box);
        result = step();
        const auto boxes = ui::test::MessageBoxes();
        return boxes.size() > before ? boxes.back().text : "";
    }
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(AutoConfigStepsTest, RatioChecksDecideByTheirBands) {
    struct Case {
        int pass;
        int mode;
        double ratio;   // n/d over ex1/ex2 as set below; NaN: ex1 = ex2 = 0
        double ex2;   // ex1 is 59 codes, or 0.3 mA where ex2 is below 0.2
        int result;
        int status;
        double target;   // NaN: not checked
        int failureKind;
        const char* box;
    };
    const double ex1 = 59 / 48.128, ex2 = 28 / 48.128;
    const Case cases[] = {
        {1, 0, 1.00, ex2, 1, AutoPage::kDecided, 0.9 * ex1, 0, ""},
        {1, 0, 0.47, ex2, 1, AutoPage::kUndecided, kNaN, 0, ""},
        {1, 0, 0.70, ex2, 1, AutoPage::kDecided, 0.9 * ex2 * 0.70 * ex1 / ex2, 0, ""},
        {1, 0, 0.30, ex2, 0, AutoPage::kUndecided, kNaN, 0, "错误代号0152: 传感器信号不合理!"},
        {1, 0, 1.50, ex2, 0, AutoPage::kUndecided, kNaN, 0, "错误代号0152: 传感器信号不合理!"},
        {1, 1, 0.30, ex2, 0, AutoPage::kUndecided, kNaN, 0, "错误代号1152: 传感器信号不合理!"},
        // ex2 read back as 0: no ratio, the outside branch.
        {1, 0, 1.00, 0.0, 0, AutoPage::kUndecided, kNaN, 0, "错误代号0152: 传感器信号不合理!"},
        {1, 0, kNaN, 0.0, 0, AutoPage::kUndecided, kNaN, 0, "错误代号0152: 传感器信号不合理!"},
        {2, 0, 0.50, ex2, 1, AutoPage::kUndecided, kNaN, 0, ""},
        {2, 0, 0.40, ex2, 0, AutoPage::kUndecided, kNaN, 0, "错误代号0222: 传感器信号不合理!"},
        {3, 0, 0.26, ex2, 1, AutoPage::kUndecided, 0.105, 1, ""},
        {3, 0, 0.30, 0.1, 1, AutoPage::kUndecided, 0.105, 2, ""},
        {3, 0, 0.10, ex2, 0, AutoPage::kFailed, kNaN, 0, "错误代号0292: 传感器信号不合理!"},
    };
    Open();
    Show();
    for (const Case& c : cases) {
        AutoPage::RunState& s = Auto().State();
        s = {};
        s.ex1 = std::isnan(c.ratio) ? 0.0 : c.ex2 > 0 && c.ex2 < 0.2 ? 0.3 : ex1;
        s.ex2 = c.ex2;
        s.zero = 10.0;
        s.atExc2 = 30.0;   // d = 20
        const double nd = std::isnan(c.ratio) || c.ex2 == 0 ? 1.0 : c.ratio * s.ex1 / s.ex2;
        s.atExc1 = s.zero + nd * 20.0;
        const auto step = [&]() -> int {
            if (c.pass == 1) return Auto().AutoConfigStep0150(c.mode);
            if (c.pass == 2) return Auto().AutoConfigStep0220(c.mode);
            return Auto().AutoConfigStep0290(c.mode);
        };
        int result = -1;
        EXPECT_EQ(Shown(step, c.box, result), c.box) << c.pass << " " << c.ratio;
        EXPECT_EQ(result, c.result) << c.pass << " " << c.ratio;
        EXPECT_EQ(Auto().State().status, c.status) << c.pass << " " << c.ratio;
        if (!std::isnan(c.target)) {
            EXPECT_NEAR(Auto().State().target, c.target, 1e-12) << c.pass << " " << c.ratio;
        }
        EXPECT_EQ(Auto().State().failureKind, c.failureKind) << c.pass << " " << c.ratio;
    }
}

TEST_F(AutoConfigStepsTest, NoSignalStopsEachPassWithItsFirstText) {
    const char* texts[] = {"错误代号0151: 传感器信号不合理!", "错误代号0220: 传感器信号不合理!",
                           "错误代号0291: 传感器信号不合理!"};
    Open();
    Show();
    for (int pass = 1; pass <= 3; ++pass) {
        AutoPage::RunState& s = Auto().State();
        s = {};
        s.ex1 = 1.0;
        s.ex2 = 0.5;
        s.zero = s.atExc2 = 12.0;
        s.atExc1 = 40.0;
        const auto step = [&]() -> int {
            if (pass == 1) return Auto().AutoConfigStep0150(0);
            if (pass == 2) return Auto().AutoConfigStep0220(0);
            return Auto().AutoConfigStep0290(0);
        };
        int result = -1;
        EXPECT_EQ(Shown(step, texts[pass - 1], result), texts[pass - 1]);
        EXPECT_EQ(result, 0);
    }
}

TEST_F(AutoConfigStepsTest, WindowCheckAdjustsOnceThenShowsItsError) {
    struct Case {
        int mode;
        double full;
        int adjusted;
        int result;
        double span;   // after the step
        int status;
        bool failed;
        const char* box;
    };
    const Case cases[] = {
        {0, 90.0, 0, 1, 100.0, AutoPage::kUndecided, false, "     配置成功!        "},
        {0, 85.0, 1, 1, 100.0, AutoPage::kUndecided, false, "     配置成功!        "},
        {0, 97.0, 0, 0, 108.0, AutoPage::kRewriteWindow, false, ""},
        {0, 97.0, 1, 1, 100.0, AutoPage::kUndecided, true, "错误代号0371: ADC量程配置过小"},
        {0, 80.0, 0, 0, 100.0 * 0.8928571428571428, AutoPage::kRewriteWindow, false, ""},
        {0, 80.0, 1, 1, 100.0, AutoPage::kUndecided, true, "错误代号0372: ADC量程配置过大"},
        {1, 97.0, 1, 1, 100.0, AutoPage::kUndecided, true, "错误代号1375: ADC量程配置过小"},
        {1, 94.0, 0, 1, 100.0, AutoPage::kUndecided, false, "     配置成功!        "},
    };
    Open();
    Show();
    for (const Case& c : cases) {
        AutoPage::RunState& s = Auto().State();
        s = {};
        s.upper = 100.0f;
        s.lower = -100.0f;
        s.span = 100.0;
        s.full = c.full;
        s.windowAdjusted = c.adjusted;
        int result = -1;
        EXPECT_EQ(Shown([&] { return Auto().AutoConfigStep0370(c.mode); }, c.box, result), c.box) << c.full;
        EXPECT_EQ(result, c.result) << c.full;
        EXPECT_NEAR(Auto().State().span, c.span, 1e-9) << c.full;
        EXPECT_EQ(Auto().State().status, c.status) << c.full;
        EXPECT_EQ(Auto().State().checkFailed, c.failed) << c.full;
    }
    // The span never grows past 625 mV nor shrinks below 25 mV.
    AutoPage::RunState& s = Auto().State();
    s = {};
    s.upper = 600.0f;
    s.span = 600.0;
    s.full = 599.0;
    int result = -1;
    Shown([&] { return Auto().AutoConfigStep0370(0); }, "", result);
    EXPECT_EQ(Auto().State().span, 625.0);
}

TEST_F(AutoConfigStepsTest, TheRunIsDoneAtTheSmallestExcitationOrSpan) {
    struct Case {
        double target;
        double span;
        int mode;
        int done;
    };
    const Case cases[] = {{0.105, 100, 0, 1}, {0.5, 25, 0, 1}, {0.5, 26, 0, 0}, {0.5, 150, 1, 1}, {0.5, 151, 1, 0}};
    Open();
    Show();
    for (const Case& c : cases) {
        AutoPage::RunState& s = Auto().State();
        s = {};
        s.target = c.target;
        s.span = c.span;
        int result = -1;
        const std::string shown = Shown([&] { return Auto().AutoConfigFinish(c.mode); },
                                        c.done ? "     配置成功!       " : "", result);
        EXPECT_EQ(result, c.done) << c.target << " " << c.span;
        EXPECT_EQ(shown, c.done ? "     配置成功!       " : "");
    }
}

TEST_F(AutoConfigStepsTest, ExcitationCodesTruncateAndStayBytes) {
    const std::pair<double, int> cases[] = {{1.23, 59}, {0.6, 28}, {0.7, 33}, {0.35, 16},       {0.4, 19},
                                            {0.105, 5}, {0.0, 0},  {-1.0, 0}, {kNaN, 0}, {0.9 * 59 / 48.128, 53}};
    for (const auto& [ma, code] : cases) EXPECT_EQ(AutoPage::ExcitationCode(ma), code) << ma;
}

// A run starts only from the excitation and window this showing read.
// Before, with block 14 unanswered from the start, the start button wrote
// the excitation and the window and then failed on the read-back; after a
// show whose 15, block 14 or 141 failed it ran from the record's values.
TEST_F(AutoConfigStepsTest, AfterAFailedReadOfTheExcitationOrTheWindowTheStartSendsNothing) {
    struct Case {
        std::string what;
        std::set<int> silent;
        bool stillSilent;   // the instrument gives no answer to them when the run starts either
        bool shownBefore;
    };
    const Case cases[] = {
        {"15 silent", {15}, false, false},
        {"block 14 silent", {202}, false, false},
        {"141 silent", {141}, false, false},
        {"block 14 silent after a good show", {202}, false, true},
        {"block 14 silent from then on", {202}, true, false},
    };
    const std::string readFailure = texts::Warnings().warning[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        if (c.shownBefore) Show();
        Instrument().SetSilent(c.silent);
        AnswerReadFailure();
        Show();
        if (!c.stillSilent) Instrument().SetSilent({});
        for (int id : {AutoPage::kExcitation, AutoPage::kWindowLower, AutoPage::kWindowUpper}) {
            // 141 alone failing leaves the excitation block 14 brought.
            if (id != AutoPage::kExcitation || !c.silent.contains(141)) EXPECT_EQ(Page().GetItemText(id), "") << id;
        }
        Instrument().ClearRecords();
        boxes.clear();
        AnswerReadFailure();
        ASSERT_TRUE(ui::test::Click(Page(), AutoPage::kStartButton));
        EXPECT_EQ(Instrument().Commands(), std::vector<int>{});
        EXPECT_EQ(boxes, std::vector<std::string>{readFailure});
        Instrument().SetSilent({});
        ui::test::ClearScripts();
    }
    // With the sensor type alone unread the run goes: the fixed
    // diffused-silicon settings and their read-back.
    Open();
    Instrument().SetSilent({244});
    AnswerReadFailure();
    Show();
    Instrument().SetSilent({});
    EXPECT_NE(Page().GetItemText(AutoPage::kWindowUpper), "");
    Instrument().ClearRecords();
    ASSERT_TRUE(ui::test::Click(Page(), AutoPage::kStartButton));
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{201, 142, 202, 141}));
}

using AutoConfigPageShot = ui::test::OnQt<AutoConfigStepsTest>;

// The page takes no texts from the language file: one picture serves both.
TEST_F(AutoConfigPageShot, IsDrawnWithoutACutCaption) {
    namespace fs = std::filesystem;
    Open();
    Show();
    fs::create_directories(TAVRIX_ARTIFACT_DIR);
    const fs::path shot = fs::path(TAVRIX_ARTIFACT_DIR) / "page_9_4_sensor_auto_config.png";
    ASSERT_TRUE(ui::test::Screenshot(Page().GetWindow(), shot.string()));
    EXPECT_GT(fs::file_size(shot), 0u);
    EXPECT_EQ(ui::test::CutCaptions(Page().GetWindow()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tvx::pages
