// Entry 5.1 of a plug-in of the Quellan layer loaded with dlopen against
// its simulated instrument (TVX_LAYER_PLUGIN, TVX_LAYER_MODEL): the record
// host's read and fill in the plug-in's form, and the record, its scroll
// position and every typed entry kept over a switch to 1.1 and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_fixture.h"

namespace level::testing {
namespace {

// Each case sets the simulated instrument's state through the fixture, opens entry 5.1 and looks
// at the plug-in's windows by control id. The state has to be in place before the show, because
// the show is what reads the instrument and fills the record. The record is a page of its own
// inside the host page: texts are looked up under the record, the scroll bar under the host. The
// suite runs for the one plug-in the build names, and expectations branch where its form differs.
constexpr int kRecordHostPage = 19039, kRecordPage = 19096, kRecordScrollBar = 19191;

class LayerRecordHostTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    LayerRecordHostTest() : LevelFixture<>(GetParam()) {}
    // Splits the expectations where the two forms differ: the unrounded lower range and the
    // product name.
    bool IsRostiv() const { return GetParam().word == "Rostiv"; }
    static std::string RecordText(int control) { return Page(kRecordPage).Child(control).GetText(); }
};

TEST_P(LayerRecordHostTest, EntryFiveOneReadsTheInstrumentAndFillsTheRecordInThePluginsForm) {
    host.State().rangeUnit = host.State().pvUnit = 49;   // mm
    host.State().lowerRange = 12.6f;
    host.State().damping = 1.56f;
    host.State().message = "NO 7788";
    ASSERT_TRUE(Show(5, 1, kRecordHostPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 14, 15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    const ui::Window record = Page(kRecordPage);
    ASSERT_TRUE(record);
    EXPECT_EQ(record.Parent(), Page(kRecordHostPage));
    EXPECT_TRUE(record.IsShownOnScreen());
    // The 12.6 set above keeps three decimals in Rostiv's form and is rounded to a whole 13 in the
    // other; the damping of 1.56 becomes 1.6 in both.
    EXPECT_EQ(RecordText(19227), IsRostiv() ? "12.600 mm" : "13 mm");
    EXPECT_EQ(RecordText(19224), "1.6 s");
    EXPECT_EQ(RecordText(19077), "NO 7788");
    EXPECT_EQ(RecordText(19154), IsRostiv() ? "浮球液位变送器" : "浮筒液位变送器");
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_P(LayerRecordHostTest, ASilentInstrumentGivesOneBoxAndTheRecordWithNoValueOfAnEarlierRead) {
    host.State().damping = 2.5f;
    ASSERT_TRUE(Show(5, 1, kRecordHostPage));
    // Silenced only after a good show, so the record already holds a damping of 2.5; the second
    // press of 5.1 must blank it rather than leave it standing.
    host.SetSilent({0, 12, 14, 15});
    ui::test::ExpectMessageBox(ui::kIdOk, "错误: 仪表通讯失败!");
    library->setBtnDown(5, 1);
    // Four commands go unanswered, yet a single box may appear.
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(RecordText(19224), "");
    EXPECT_TRUE(Page(kRecordHostPage).IsVisible());
}

TEST_P(LayerRecordHostTest, TheScrollPositionAndTheTypedEntriesSurviveASwitchToOneOne) {
    ASSERT_TRUE(Show(5, 1, kRecordHostPage));
    const ui::Window bar = Page(kRecordHostPage).Child(kRecordScrollBar);
    ASSERT_TRUE(ui::test::Scroll(bar, ui::ScrollRequest::PageDown));
    ASSERT_TRUE(ui::test::Scroll(bar, ui::ScrollRequest::LineDown));
    Page(kRecordPage).Child(19057).SetText("浮筒液位计 UTD");
    Page(kRecordPage).Child(19214).SetText("张三");
    ASSERT_TRUE(ui::test::Click(Page(kRecordPage).Child(19176)));
    library->setBtnDown(1, 1);
    EXPECT_FALSE(Page(kRecordHostPage).IsVisible());
    library->setBtnDown(5, 1);
    EXPECT_TRUE(Page(kRecordHostPage).IsVisible());
    // 6 is where the page step and the line step together left the bar, so a host that scrolled
    // back to the top on its return would fail here.
    EXPECT_EQ(ui::ScrollBar(Page(kRecordHostPage).Child(kRecordScrollBar)).GetScrollPos(), 6);
    EXPECT_EQ(RecordText(19057), "浮筒液位计 UTD");
    EXPECT_EQ(RecordText(19214), "张三");
    EXPECT_EQ(ui::Button(Page(kRecordPage).Child(19176)).GetCheck(), 1);
    EXPECT_EQ(ui::Button(Page(kRecordPage).Child(19179)).GetCheck(), 0);
}

// The plug-in's word becomes the suffix of the test name, so it may hold only characters
// GoogleTest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Plugin, LayerRecordHostTest,
                         ::testing::Values(LevelPlugin{TVX_LAYER_PLUGIN, TVX_LAYER_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace level::testing
