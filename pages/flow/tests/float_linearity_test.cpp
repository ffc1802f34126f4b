// Pages 5.1 and 5.2 of Xarvel.so and Ambrel.so loaded with dlopen against
// their simulated instruments: the linearity test read with 14 and 15, its
// actual-flow mode, and the print header of the shared section "PRINT".
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "plugin_tests/report_pages.h"
#include "ui/app.h"

namespace float_linearity_test {
namespace {

using level::testing::LevelFixture;
using level::testing::LevelPlugin;

constexpr int kTestPage = 19039, kHeaderPage = 19040;
constexpr int kPercentMode = 19097, kActualMode = 19102, kActualHead = 19050, kMeasuredHead = 19059;
// Control ids are unique only within one page: 19000 is the first acquire button on 5.1 and, as
// kHeaderWrite below, the write button on 5.2. An id therefore needs its page beside it in each
// call.
constexpr int kFirstPercent = 19012, kFirstActual = 19051, kFirstTheoretical = 19067, kFirstAcquire = 19000;
constexpr int kHeaderTitle = 19017, kHeaderWrite = 19000;
constexpr const char* kActualEmpty = "实际流量数据不能为空";

const LevelPlugin kXarvel{"Xarvel", "xarvel"};
const LevelPlugin kAmbrel{"Ambrel", "ambrel"};

// Every TEST_P below runs once for each plug-in, so an expectation written here has to hold for
// both.
class FloatLinearityTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    FloatLinearityTest() : LevelFixture<>(GetParam()), settings(std::make_unique<plugin_tests::ReportSettings>("PRINT")) {}
    // The base teardown runs first, so the report settings still exist while the fixture closes
    // down, and they are released only after it.
    void TearDown() override {
        LevelFixture<>::TearDown();
        settings.reset();
    }
    // Both unit fields get the same code, so the measured value and the range bounds are in one
    // unit and the expected percents need no conversion.
    void Range(float lower, float upper) {
        host.State().pvUnit = 19;
        host.State().rangeUnit = 19;
        host.State().lowerRange = lower;
        host.State().upperRange = upper;
    }
    static std::string At(int control) { return Shown(kTestPage, control); }

    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

TEST_P(FloatLinearityTest, TheShowReadsFourteenAndFifteenAndOffersTheActualFlow) {
    // With the fourth argument true the commands of opening the page stay in the record. Tests
    // that leave it out see only what their own presses send.
    ASSERT_TRUE(Show(5, 1, kTestPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{14, 15}));
    // One progress run of two steps, one step for each command read.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_TRUE(Page(kTestPage).Child(kActualMode).IsVisible());
    EXPECT_EQ(At(kActualMode), "实际流量");
    EXPECT_EQ(ui::Button(Page(kTestPage).Child(kPercentMode)).GetCheck(), 1);
    EXPECT_EQ(At(kActualHead), "实际流量") << "IDC_EDIT41 of the language file";
    EXPECT_EQ(At(kMeasuredHead), "测量流量") << "IDC_EDIT42 of the language file";
    EXPECT_EQ(At(kFirstPercent), "");
}

// The percent is the actual flow's place in the range, and the current follows on the 4 to 20 mA
// scale. For 13 in 0 to 40 that is 13 / 40 = 32.5 percent and 4 + 16 * 0.325 = 9.2.
TEST_P(FloatLinearityTest, AnActualFlowGivesItsPercentAndTheTheoreticalCurrent) {
    struct Case {
        const char* actual;
        const char* percent;
        const char* current;
    };
    for (const Case& c : {Case{"10", "25.000", "8.000"}, Case{"13", "32.500", "9.200"}}) {
        SCOPED_TRACE(c.actual);
        // The range has to be in the instrument before Show, because the page reads 14 and 15
        // while it opens; the acquire press sends only 1 and 2.
        Range(0.0f, 40.0f);
        ASSERT_TRUE(Show(5, 1, kTestPage));
        ASSERT_TRUE(Press(kTestPage, kActualMode));
        Page(kTestPage).Child(kFirstActual).SetText(c.actual);
        ASSERT_TRUE(Press(kTestPage, kFirstAcquire));
        EXPECT_EQ(At(kFirstPercent), c.percent);
        EXPECT_EQ(At(kFirstTheoretical), c.current);
        EXPECT_EQ(host.Commands(), (std::vector<int>{1, 2}));
        // Both rounds share one fixture, so the plug-in is unloaded here and the next Show starts
        // from a fresh load.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(FloatLinearityTest, AnEmptyActualFlowIsRefusedAndNothingSent) {
    Range(0.0f, 40.0f);
    ASSERT_TRUE(Show(5, 1, kTestPage));
    ASSERT_TRUE(Press(kTestPage, kActualMode));
    // The answer is scripted before the press, since the box comes up while Press is still
    // running.
    ui::test::ExpectMessageBox(ui::kIdOk, kActualEmpty);
    ASSERT_TRUE(Press(kTestPage, kFirstAcquire));
    EXPECT_TRUE(host.Commands().empty());
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].text, kActualEmpty);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "警告");
    EXPECT_NE(ui::test::MessageBoxes()[0].flags & ui::kMbIconWarning, 0u);
    EXPECT_EQ(At(kFirstPercent), "");
}

TEST_P(FloatLinearityTest, ARefusedFourteenShowsTheReadFailureAndReadsNoFifteen) {
    LoadAndStart();
    // The start sends commands of its own. They are dropped here, and the refusal is set only
    // afterwards, so the record holds nothing but the opening of 5.1.
    host.ClearRecords();
    host.Model().refusals.refuse(14, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    library->setBtnDown(5, 1);
    EXPECT_EQ(host.Commands(), (std::vector<int>{14}));
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 matches only at the start of the text, so this is a prefix test and
    // the box may say more after the failure text.
    EXPECT_EQ(boxes[0].text.rfind(level::testing::kReadFailure, 0), 0u) << boxes[0].text;
    // The failed read does not close the page.
    EXPECT_TRUE(Page(kTestPage).IsVisible());
}

INSTANTIATE_TEST_SUITE_P(FloatPlugins, FloatLinearityTest, ::testing::Values(kXarvel, kAmbrel),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

// A header written on Xarvel's 5.2 is the header of Ambrel's: both keep it
// in the one section "PRINT".
class FloatSharedHeaderTest : public LevelFixture<> {
protected:
    FloatSharedHeaderTest() : LevelFixture<>(kXarvel), settings(std::make_unique<plugin_tests::ReportSettings>("PRINT")) {}
    void TearDown() override {
        LevelFixture<>::TearDown();
        settings.reset();
    }
    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

TEST_F(FloatSharedHeaderTest, AHeaderWrittenOnXarvelIsShownOnAmbrel) {
    ASSERT_TRUE(Show(5, 2, kHeaderPage));
    Page(kHeaderPage).Child(kHeaderTitle).SetText("Float flow report");
    ASSERT_TRUE(Press(kHeaderPage, kHeaderWrite));
    EXPECT_EQ(settings->Key("Title"), "Float flow report");
    ASSERT_TRUE(EndAndUnload());

    // Ambrel.so on the same program folder.
    libraryPath = plugin_tests::BuildProgramFolder() + kAmbrel.word + ".so";
    // The library path was changed while nothing was loaded, so this Show loads the other plug-in.
    // The settings object is still the same one, so the title can reach Ambrel only through what
    // Xarvel stored.
    ASSERT_TRUE(Show(5, 2, kHeaderPage));
    EXPECT_EQ(Shown(kHeaderPage, kHeaderTitle), "Float flow report");
    // Neither plug-in may put its own name before the section, or the two headers would part.
    EXPECT_EQ(settings->Read().find("AmbrelPRINT"), std::string::npos);
    EXPECT_EQ(settings->Read().find("XarvelPRINT"), std::string::npos);
}

}  // namespace
}  // namespace float_linearity_test
