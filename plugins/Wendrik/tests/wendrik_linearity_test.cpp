// Wendrik's page 5.1 in-process at its entry of the profile: the level
// family's linearity test in flow terms, read with 14 and 15 alone, with
// the actual-flow mode beside the percent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/message_box.h"
#include "profile.h"
#include "tvx/pages/flow/flow_linearity_test_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/texts/texts.h"
#include "ui/test.h"

namespace wendrik::testing {
namespace {

using L = tvx::pages::flow::CLinearityTestDlg;
using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;
using tvx::sim::InstrumentState;

// Takes the page out of the plug-in's own profile, so the tests run the page, decoder and units
// Wendrik registers. Find's result is dereferenced at once: the profile has to hold an entry 5.1.
PageSetup LinearityEntry() {
    const tvx::plugin::PluginProfile p = Profile();
    return {*p.Find(5, 1), p.resourceModules, "Wendrik", "wendrik", 0, p.decoder, p.units};
}

class WendrikLinearityTest : public PageHarness {
protected:
    WendrikLinearityTest() : PageHarness(LinearityEntry()) {}
    // Opens the page on a linear instrument with the same unit for range and value, then drops the
    // show's commands 14 and 15 from the record, so that a test sees what its own clicks send.
    void ShowRange(float lower, float upper) {
        Open([=](InstrumentState& s) {
            s.rangeUnit = 19;
            s.pvUnit = 19;
            s.lowerRange = lower;
            s.upperRange = upper;
            s.transferFunction = 0;
        });
        Show();
        Instrument().ClearRecords();
    }
    // A failed ASSERT leaves this helper, not the test that called it.
    void Click(int id) { ASSERT_TRUE(ui::test::Click(Page(), id)) << id; }
    tvx::plugin::testing::PrivateProgramFolder folder;
};

TEST_F(WendrikLinearityTest, ShowingReadsFourteenAndFifteenAndOffersTheActualFlow) {
    Open();
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{14, 15}));
    // One progress run of two steps, one for each command.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
    EXPECT_TRUE(Page().Item(L::kPressureMode).IsVisible());
    EXPECT_EQ(Shown(L::kPressureMode), "实际流量");
    EXPECT_EQ(Page().GetButton(L::kPercentMode).GetCheck(), 1);
    EXPECT_EQ(Shown(L::kActualHead), tvx::texts::GetLangText("IDD_DIALOG5_1_001", "IDC_EDIT41"));
    EXPECT_EQ(Shown(L::kActualHead), "实际流量");
    for (int id : L::kPercent) EXPECT_EQ(Shown(id), "") << id;
}

TEST_F(WendrikLinearityTest, AnActualFlowGivesItsPercentAndTheTheoreticalCurrent) {
    ShowRange(0.0f, 1000.0f);
    Click(L::kPressureMode);
    // 333 in a range of 0 to 1000 is 33.300 %, and on the 4 to 20 mA scale 4 + 16 x 0.333 gives
    // 9.328.
    Page().Item(L::kPressure[0]).SetText("333");
    Click(L::kAcquire[0]);
    EXPECT_EQ(Shown(L::kPercent[0]), "33.300");
    EXPECT_EQ(Shown(L::kTheoreticalCurrent[0]), "9.328");
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{1, 2}));
}

TEST_F(WendrikLinearityTest, AnEmptyFlowOrAnEqualRangeIsRefusedAndNothingSent) {
    struct Case {
        float upper;
        const char* typed;
        const char* refusal;
    };
    // In the second case both range ends are 0, so the percent would need a division by zero; the
    // typed flow of 5 is itself a valid number.
    for (const Case& c : {Case{1000.0f, "", L::kFlowEmptyText}, Case{0.0f, "5", L::kFlowEqualRangeText}}) {
        SCOPED_TRACE(c.refusal);
        ShowRange(0.0f, c.upper);
        Click(L::kPressureMode);
        Page().Item(L::kPressure[0]).SetText(c.typed);
        ui::test::ExpectMessageBox(ui::kIdOk, c.refusal);
        Click(L::kAcquire[0]);
        EXPECT_TRUE(Instrument().Commands().empty());
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        EXPECT_EQ(ui::test::MessageBoxes().back().text, c.refusal);
    }
}

TEST_F(WendrikLinearityTest, ARefusedFourteenShowsTheReadFailureAndReadsNoFifteen) {
    std::vector<std::string> boxes;
    Open([](InstrumentState&) {});
    Instrument().Model().refusals.refuse(14, tvx::sim::rc::kInvalidSelection);
    // This failure comes up in the program's own message dialog, so it is answered by dialog id
    // and not with ExpectMessageBox. The handler keeps the text before its click closes the
    // dialog.
    ui::test::OnModal(controls::kMessageBoxDialogId, [&boxes](ui::Dialog& box) {
        boxes.push_back(box.GetItemText(controls::kMessageBoxTextId));
        ui::test::Click(box, controls::kMessageBoxMiddleId);
    });
    Show();
    // The refused 14 ends the read: 15 must not follow it, and the single box shows that the
    // failure is told once.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{14}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], tvx::texts::GetLangText("WARING", "IDW_WARING1"));
}

}  // namespace
}  // namespace wendrik::testing
