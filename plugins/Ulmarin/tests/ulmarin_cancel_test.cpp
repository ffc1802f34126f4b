// Ulmarin.so loaded with dlopen against its simulated instrument: the
// target-flow room's calibration cancel page (4.3), two rows of the level
// room's cancel page.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace ulmarin::testing {
namespace {

using level::testing::CommandBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// Checks how the cancel page shows two calibration bits of block 0 and clears them in the
// simulated instrument. Bit 0x20 is the zero trim and bit 0x02 the temperature calibration. A test
// stores flags and options with StoreBlock, opens the page with Show, ticks boxes and presses
// write, then compares the commands sent, the two state texts and the message boxes. A cancel is
// four commands in a fixed order: read block 0, write it with masked flags, write block 255, read
// block 0 again. Refusals and expected boxes must be set up before the press or Show that meets
// them.
constexpr int kFlowCancelPage = 19019;
constexpr int kZeroTrimState = 19009, kTemperatureState = 19010;
constexpr int kCancelZeroBox = 19099, kCancelTemperatureBox = 19101;
constexpr int kCancelRead = 19000, kCancelWrite = 19001;
constexpr const char* kHeld = "已校准";
constexpr const char* kNotHeld = "未校准";

class UlmarinCancelTest : public LevelFixture<> {
protected:
    UlmarinCancelTest() : LevelFixture<>(LevelPlugin{"Ulmarin", "ulmarin"}) {}

    static bool Ticked(int box) { return ui::Button(Page(kFlowCancelPage).Child(box)).GetCheck() == 1; }
    // Looks at the newest recorded box, so call it right after the step that raised it. A failing
    // ASSERT here leaves only this helper, not the test.
    static void ExpectWarning(const std::string& text) {
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        const ui::test::BoxRecord box = ui::test::MessageBoxes().back();
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, "警告");
        EXPECT_EQ(box.flags & ui::kMbIconWarning, ui::kMbIconWarning);
    }
};

TEST_F(UlmarinCancelTest, ShowsTheZeroTrimAndTheTemperatureCalibration) {
    struct Case {
        std::uint8_t flags;
        bool zeroTrim, temperature;
    };
    // The last two rows set bits outside 0x22: neither 0x04 nor 0x18 may make a line read as held
    // or enable a box.
    const Case cases[] = {{0x22, true, true}, {0x20, true, false}, {0x02, false, true}, {0x04, false, false},
                          {0x18, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.flags});
        StoreBlock(host.State(), 0, c.flags, 0);
        // With true the records keep the page's own opening read, which the next check needs;
        // without it the later tests see just what a press sent.
        ASSERT_TRUE(Show(4, 3, kFlowCancelPage, true));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        EXPECT_EQ(Shown(kFlowCancelPage, kZeroTrimState), c.zeroTrim ? kHeld : kNotHeld);
        EXPECT_EQ(Shown(kFlowCancelPage, kTemperatureState), c.temperature ? kHeld : kNotHeld);
        EXPECT_EQ(Enabled(kFlowCancelPage, kCancelZeroBox), c.zeroTrim);
        EXPECT_EQ(Enabled(kFlowCancelPage, kCancelTemperatureBox), c.temperature);
        EXPECT_FALSE(Ticked(kCancelZeroBox));
        EXPECT_FALSE(Ticked(kCancelTemperatureBox));
        // The template's texts in both languages.
        EXPECT_EQ(Shown(kFlowCancelPage, kCancelZeroBox), "取消零点微调");
        EXPECT_EQ(Shown(kFlowCancelPage, kCancelTemperatureBox), "取消温度校准");
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        // Ending the plug-in per row makes the next Show start with a new load instead of a page
        // already filled.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(UlmarinCancelTest, CancellingWritesTheMaskedFlagsClosesAndReadsBack) {
    struct Case {
        const char* what;
        std::uint8_t flags, options;
        std::vector<int> ticks;
        std::uint8_t written;
    };
    // Cancelling the zero trim drops 0x20 alone: 0x26 becomes 0x06. Cancelling the temperature
    // calibration drops 0x02, 0x08, 0x10 and 0x20 and keeps 0x04: 0x3E becomes 0x04. With both
    // ticked the wider mask decides, so 0x26 gives 0x04. The options byte goes back unchanged.
    const Case cases[] = {
        {"temperature clears the zero trim too", 0x22, 0x00, {kCancelTemperatureBox}, 0x00},
        {"zero trim keeps the options", 0x20, 0x10, {kCancelZeroBox}, 0x00},
        {"temperature keeps the user calibration", 0x06, 0x02, {kCancelTemperatureBox}, 0x04},
        {"temperature clears the limit bits", 0x3E, 0x00, {kCancelTemperatureBox}, 0x04},
        {"both", 0x26, 0x00, {kCancelZeroBox, kCancelTemperatureBox}, 0x04},
        {"zero trim alone", 0x26, 0x00, {kCancelZeroBox}, 0x06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreBlock(host.State(), 0, c.flags, c.options);
        ASSERT_TRUE(Show(4, 3, kFlowCancelPage));
        for (int box : c.ticks) ASSERT_TRUE(Press(kFlowCancelPage, box));
        ASSERT_TRUE(Press(kFlowCancelPage, kCancelWrite));
        // One progress run of four steps, one for each command in the list below.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
        // The first 202 belongs to the press, not to Show: the flags are read afresh before they
        // are masked.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                     {201, Block201Units(0, c.written, c.options)},
                                                     {201, Block201Units(255)},
                                                     {202, Block202(0)}}));
        // The texts must follow the written flags: after 0x06 the zero trim reads as not held and
        // the temperature calibration as held.
        EXPECT_EQ(Shown(kFlowCancelPage, kZeroTrimState), (c.written & 0x20) ? kHeld : kNotHeld);
        EXPECT_EQ(Shown(kFlowCancelPage, kTemperatureState), (c.written & 0x02) ? kHeld : kNotHeld);
        EXPECT_FALSE(Ticked(kCancelZeroBox));
        EXPECT_FALSE(Ticked(kCancelTemperatureBox));
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(UlmarinCancelTest, WriteWithoutATickSendsNothing) {
    // With 0x04 neither box can be ticked; with 0x22 both could be but are not. In both rows even
    // the read that starts a cancel stays away.
    for (std::uint8_t flags : {std::uint8_t{0x04}, std::uint8_t{0x22}}) {
        SCOPED_TRACE(int{flags});
        StoreBlock(host.State(), 0, flags, 0);
        ASSERT_TRUE(Show(4, 3, kFlowCancelPage));
        ASSERT_TRUE(Press(kFlowCancelPage, kCancelWrite));
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(UlmarinCancelTest, ProtectionDisablesTheZeroTrimBoxAndWriteOnly) {
    // Set once before the loop, because the simulated instrument's state outlives the unloading of
    // the plug-in.
    host.State().writeProtect = 1;
    // Both rows hold the zero trim, so its disabled box can only come from the protection. The
    // second row lacks 0x02 and shows that the temperature box still depends on its bit.
    for (std::uint8_t flags : {std::uint8_t{0x22}, std::uint8_t{0x20}}) {
        SCOPED_TRACE(int{flags});
        StoreBlock(host.State(), 0, flags, 0);
        ASSERT_TRUE(Show(4, 3, kFlowCancelPage));
        EXPECT_FALSE(Enabled(kFlowCancelPage, kCancelZeroBox));
        EXPECT_FALSE(Enabled(kFlowCancelPage, kCancelWrite));
        EXPECT_EQ(Enabled(kFlowCancelPage, kCancelTemperatureBox), (flags & 0x02) != 0) << "follows its bit";
        EXPECT_TRUE(Enabled(kFlowCancelPage, kCancelRead));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(UlmarinCancelTest, AFailedReadShowsTheCommandFailureBox) {
    // Armed before Show, since the read to be refused is the one that opens the page. The page
    // must still appear.
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败!");
    ASSERT_TRUE(Show(4, 3, kFlowCancelPage));
    ExpectWarning("命令发送失败!");
}

TEST_F(UlmarinCancelTest, ARefusedCloseStopsWithOneBoxAndShowsTheBlockZeroEcho) {
    StoreBlock(host.State(), 0, 0x22, 0);
    ASSERT_TRUE(Show(4, 3, kFlowCancelPage));
    ASSERT_TRUE(Press(kFlowCancelPage, kCancelZeroBox));
    // The 2 picks the second 201 from here on, the write of block 255; the write of block 0 before
    // it succeeds.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 2);
    ui::test::ExpectMessageBox(ui::kIdOk, "取消校准失败!");
    ASSERT_TRUE(Press(kFlowCancelPage, kCancelWrite));
    // No 202 follows the refused close, so the texts below can't come from a read-back. They show
    // 0x22 without 0x20, which is 0x02.
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 201}));
    ExpectWarning("取消校准失败!");
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(Shown(kFlowCancelPage, kZeroTrimState), kNotHeld);
    EXPECT_EQ(Shown(kFlowCancelPage, kTemperatureState), kHeld);
}

TEST_F(UlmarinCancelTest, AFailedReadBackShowsBlockZeroNotTheClosingBlock) {
    // Block 255's echo carries no calibration; the fill stays on the state
    // the instrument took with the write of block 0.
    StoreBlock(host.State(), 0, 0x22, 0);
    ASSERT_TRUE(Show(4, 3, kFlowCancelPage));
    ASSERT_TRUE(Press(kFlowCancelPage, kCancelZeroBox));
    // Counted from here, the first 202 is the read before the write and the second is the
    // read-back. Show's own 202 has already gone.
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection, 2);
    ui::test::ExpectMessageBox(ui::kIdOk, "取消校准失败!");
    ASSERT_TRUE(Press(kFlowCancelPage, kCancelWrite));
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 201, 202}));
    ExpectWarning("取消校准失败!");
    EXPECT_EQ(Shown(kFlowCancelPage, kZeroTrimState), kNotHeld);
    EXPECT_EQ(Shown(kFlowCancelPage, kTemperatureState), kHeld);
    // The box follows the 0x02 left in block 0, so the temperature calibration can still be
    // cancelled after the failure.
    EXPECT_TRUE(Enabled(kFlowCancelPage, kCancelTemperatureBox));
}

}  // namespace
}  // namespace ulmarin::testing
