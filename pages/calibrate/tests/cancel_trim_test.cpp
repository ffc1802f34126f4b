// Page 4.4 of Kestrin_RP.so against the simulated instrument: the state of
// each calibration, the masks of the ticked boxes, write protection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calibrate_fixture.h"
#include "tvx/pages/cancel_trim_dlg.h"

namespace tvx::pages::testing {
namespace {

using CancelPage = CCancelTrimDlg;
// Indices into the page's rows; the page has a fourth row, which these tests do not tick.
constexpr int kUser = 0, kUpper = 1, kLower = 2;

class CancelTrimTest : public KestrinCalibrate {};

// Ticked rows clear bits of block 0's state. Upper clears 0x28, so 0x3C becomes 0x14. User clears
// 0x3C, so 0x45 becomes 0x41 with the foreign bits 0x41 kept. Upper and lower together clear 0x38,
// so 0xFF becomes 0xC7.
TEST_F(CancelTrimTest, TickedCalibrationsAreCancelledWithTheirMasks) {
    struct Case {
        const char* what;
        std::uint8_t state;
        std::vector<int> ticked;   // rows
        std::uint8_t written;
    };
    const Case cases[] = {
        {"upper of 0x3C", 0x3C, {kUpper}, 0x14},
        {"user of 0x3C", 0x3C, {kUser}, 0x00},
        {"user of 0x45", 0x45, {kUser}, 0x41},
        {"lower of 0x1B", 0x1B, {kLower}, 0x0B},
        {"upper and lower of 0xFF", 0xFF, {kUpper, kLower}, 0xC7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second parameter 0x05 is no calibration state; it must come back unchanged in the
        // write.
        StoreBlock(host.State(), 0, c.state, 0x05);
        const ui::Window page = ShowCalibrate(4);
        for (int row : c.ticked) ASSERT_TRUE(Click(page, CancelPage::kRows[row].box));
        ASSERT_TRUE(Click(page, CancelPage::kSendButton));
        // The state is read again before it is masked, and read once more after the write for the
        // display. Only block 255 closes here, without block 254.
        const std::vector<Sent> expected{
            {202, Read202(0)}, {201, Write201(0, c.written, 0x05)}, {201, Write201(255)}, {202, Read202(0)}};
        EXPECT_EQ(SentSoFar(), expected);
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(sim::pressure::StoredCalBlock(host.State(), 0).param1, c.written);
        // The rows must follow the state just written: a cancelled calibration loses its tick and
        // can't be ticked again.
        for (const CancelPage::Row& row : CancelPage::kRows) {
            const bool held = (c.written & row.bit) != 0;
            EXPECT_EQ(page.Child(row.stateText).GetText(), held ? "已校准" : "未校准") << row.box;
            EXPECT_EQ(Enabled(page, row.box), held) << row.box;
            if (!held) {
                EXPECT_EQ(ui::Button(page.Child(row.box)).GetCheck(), 0) << row.box;
            }
        }
        // ShowCalibrate loads the plug-in anew for each case, so each case has to unload it.
        EXPECT_TRUE(EndAndUnload());
    }
}

// 0x14 holds 0x04 and 0x10, which are user and lower; upper lacks its bit 0x08 and stays disabled.
// The show's commands are kept here because its single read is what is checked.
TEST_F(CancelTrimTest, ShowingReadsTheStateAndOnlyHeldCalibrationsCanBeTicked) {
    StoreBlock(host.State(), 0, 0x14);
    const ui::Window page = ShowCalibrate(4, true);
    EXPECT_EQ(SentSoFar(), (std::vector<Sent>{{202, Read202(0)}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(page.Child(19007).GetText(), "已校准");
    EXPECT_EQ(page.Child(19008).GetText(), "未校准");
    EXPECT_EQ(page.Child(19009).GetText(), "已校准");
    EXPECT_TRUE(Enabled(page, 19098));
    EXPECT_FALSE(Enabled(page, 19099));
    EXPECT_TRUE(Enabled(page, 19100));
    EXPECT_FALSE(page.Child(19101).IsVisible());
}

// After a failed read of the show no state shows and no box can be ticked.
// Before, the states of the show before stood as read.
TEST_F(CancelTrimTest, AFailedStateReadShowsNoStateAndNoBoxToTick) {
    StoreBlock(host.State(), 0, 0x3C);
    const ui::Window page = ShowCalibrate(4);
    ASSERT_EQ(page.Child(CancelPage::kRows[kUpper].stateText).GetText(), "已校准");
    library->setBtnDown(4, 3);
    // Set after the switch to page 4.3, so that it meets the read of the second show of 4.4.
    host.Model().refusals.refuse(202, sim::rc::kBusy);
    AnswerBox();
    library->setBtnDown(4, 4);
    ASSERT_EQ(boxTexts.size(), 1u);
    EXPECT_NE(boxTexts[0].find(kReadFailure), std::string::npos) << boxTexts[0];
    for (const CancelPage::Row& row : CancelPage::kRows) {
        // The fourth row's box is hidden and is left out of the check.
        if (!page.Child(row.box).IsVisible()) continue;
        EXPECT_EQ(page.Child(row.stateText).GetText(), "") << row.box;
        EXPECT_FALSE(Enabled(page, row.box)) << row.box;
        EXPECT_EQ(ui::Button(page.Child(row.box)).GetCheck(), 0) << row.box;
    }
    EXPECT_TRUE(ui::test::ScriptsDone());
}

// Without a tick not even the state is read, and no progress appears.
TEST_F(CancelTrimTest, NothingTickedSendsNothing) {
    StoreBlock(host.State(), 0, 0x3C);
    const ui::Window page = ShowCalibrate(4);
    ASSERT_TRUE(Click(page, CancelPage::kSendButton));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(host.ProgressSteps().empty());
}

// After the refused 201 the closing write to block 255 is not sent, but the state is still read
// again, so upper shows as calibrated as before.
TEST_F(CancelTrimTest, AFailedWriteShowsOneBoxAndThePageIsReadAgain) {
    StoreBlock(host.State(), 0, 0x3C);
    const ui::Window page = ShowCalibrate(4);
    ASSERT_TRUE(Click(page, CancelPage::kRows[kUpper].box));
    host.Model().refusals.refuse(201, sim::rc::kBusy);
    AnswerBox();
    ASSERT_TRUE(Click(page, CancelPage::kSendButton));
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 202}));
    EXPECT_EQ(boxTexts.size(), 1u);
    EXPECT_EQ(page.Child(19008).GetText(), "已校准");
}

// With the boxes disabled nothing can be ticked, so the send button, though enabled, sends no
// command.
TEST_F(CancelTrimTest, WriteProtectionDisablesTheBoxesNotTheSendButton) {
    StoreBlock(host.State(), 0, 0x3C);
    host.State().writeProtect = 1;
    const ui::Window page = ShowCalibrate(4);
    for (const CancelPage::Row& row : CancelPage::kRows) EXPECT_FALSE(Enabled(page, row.box)) << row.box;
    EXPECT_TRUE(Enabled(page, CancelPage::kSendButton));
    ASSERT_TRUE(Click(page, CancelPage::kSendButton));
    EXPECT_TRUE(host.Commands().empty());
}

// Checks the masks without a page. All four rows together clear 0x3C (0xFF to 0xC3), the fourth
// alone clears 0x20 (0x3C to 0x1C), and no tick leaves the state as it is.
TEST(CancelFlags, MasksInRowOrder) {
    EXPECT_EQ(CCancelTrimDlg::CancelFlags(0xFF, {true, true, true, true}), 0xC3);
    EXPECT_EQ(CCancelTrimDlg::CancelFlags(0x3C, {false, false, false, true}), 0x1C);
    EXPECT_EQ(CCancelTrimDlg::CancelFlags(0x3C, {false, false, false, false}), 0x3C);
}

}  // namespace
}  // namespace tvx::pages::testing
