// Savrent.so as the main program sees it, against the simulated Savrent
// instrument: page 1.1 read and shown at the start, Savrent's forms of pages
// 1.1 (revision limit 32), 1.4 (the version byte of block 255), 2.3 (the
// read of command 15 alone) and 4.4 (the closing block by the user row,
// write protection on the user row alone); 1.4 and 2.3 also on the other
// plug-ins of the layer.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plugin_api.h"
#include "savrent_fixture.h"

namespace savrent::testing {
namespace {

using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

constexpr int kCancelPage = 19019, kSend = 19000;
constexpr int kUserBox = 19098, kUpperBox = 19099, kLowerBox = 19100, kZeroBox = 19101;

using SavrentTest = SavrentFixture<>;

// The nine buttons, their entry counts and captions in both languages are
// the row Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages/Savrent.
TEST_F(SavrentTest, TheStartReadsAndShowsPageOne) {
    LoadAndStart();
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
}

TEST_F(SavrentTest, RevisionsUpToThirtyTwoNeverWarnAndAboveWarnOncePerLoad) {
    host.State().identity.softwareRevision = 32;
    LoadAndStart();
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(kRevisionWarning), 0u);
    ASSERT_TRUE(EndAndUnload());

    host.State().identity.softwareRevision = 33;
    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    LoadAndStart();
    library->setBtnDown(2, 1);
    library->setBtnDown(1, 1);
    ASSERT_EQ(BoxesWith(kRevisionWarning), 1u);
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
    ASSERT_TRUE(EndAndUnload());

    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    LoadAndStart();
    EXPECT_EQ(BoxesWith(kRevisionWarning), 2u);
}

// The pages of the layer's plug-ins alike: each reads block 255's version
// byte in its own way (the decoders' tests tell them apart), both show it.
using LayerPagesTest = LayerFixture<>;

TEST_P(LayerPagesTest, TheListsVersionRowIsTheVersionByteOfBlock255) {
    tvx::sim::pressure::SetFirmwareByte(host.State(), 0x21);
    ASSERT_TRUE(Show(1, 4, 19004, true));
    EXPECT_EQ(host.Commands().back(), 202);
    EXPECT_EQ(host.Requests().back(), Block202(255));
    const ui::ListView list(Page(19004).Child(19107));
    ASSERT_EQ(list.GetRowCount(), 25);
    EXPECT_EQ(list.GetCellText(0, 1), "2.1");
}

TEST_P(LayerPagesTest, TheDampingReadSendsCommandFifteenAlone) {
    ASSERT_TRUE(Show(2, 3, 19008, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    host.ClearRecords();
    ASSERT_TRUE(Press(19008, 19000));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15}));
}

INSTANTIATE_TEST_SUITE_P(Plugin, LayerPagesTest, ::testing::ValuesIn(kLayerPlugins), LayerPluginName);

class SavrentCancelTest : public SavrentTest {
protected:
    ui::Window ShowCancel(std::uint8_t state, std::uint8_t param2 = 0x03) {
        StoreBlock(host.State(), 0, state, param2);
        return Show(4, 4, kCancelPage);
    }
    void Tick(int box) { ui::Button(Page(kCancelPage).Child(box)).SetCheck(1); }
};

TEST_F(SavrentCancelTest, TheClosingBlockFollowsTheUserRow) {
    struct Case {
        const char* what;
        std::vector<int> ticked;
        std::uint8_t written;   // block 0's new state
        std::uint8_t close;
    };
    const Case cases[] = {
        {"the zero row alone", {kZeroBox}, 0xDE, 255},
        {"the upper and lower rows", {kUpperBox, kLowerBox}, 0xC6, 255},
        {"the user row with others", {kUserBox, kZeroBox}, 0xC2, 251},
        {"the user row alone", {kUserBox}, 0xC2, 251},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ShowCancel(0xFE));
        for (int box : c.ticked) {
            ASSERT_TRUE(Enabled(kCancelPage, box));
            Tick(box);
        }
        ASSERT_TRUE(Press(kCancelPage, kSend));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                     {201, Block201(0, c.written, 0x03)},
                                                     {201, Block201(c.close, 0, 0)},
                                                     {202, Block202(0)}}));
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(SavrentCancelTest, NothingTickedSendsNothing) {
    ASSERT_TRUE(ShowCancel(0xFE));
    ASSERT_TRUE(Press(kCancelPage, kSend));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(host.ProgressSteps().empty());
}

TEST_F(SavrentCancelTest, WriteProtectionDisablesOnlyTheUserRowAndTheInstrumentJudges) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(ShowCancel(0x1C));
    EXPECT_FALSE(Enabled(kCancelPage, kUserBox));
    EXPECT_TRUE(Enabled(kCancelPage, kUpperBox));
    EXPECT_TRUE(Enabled(kCancelPage, kLowerBox));
    EXPECT_FALSE(Enabled(kCancelPage, kZeroBox)) << "not calibrated";
    EXPECT_TRUE(Enabled(kCancelPage, kSend));
    Tick(kUpperBox);
    AnswerBox();
    ASSERT_TRUE(Press(kCancelPage, kSend));
    // The protected instrument refuses block 0; one box, then the state read.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                 {201, Block201(0, 0x14, 0x03)},
                                                 {202, Block202(0)}}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(kReadFailure), std::string::npos);
    EXPECT_EQ(boxes[0].buttons, 1);
    EXPECT_EQ(Shown(kCancelPage, 19008), "已校准");
}

TEST_F(SavrentCancelTest, AFailedCloseIsReportedOnceAndTheStateReadAfterwards) {
    ASSERT_TRUE(ShowCancel(0x24));
    Tick(kZeroBox);
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 2);
    AnswerBox();
    ASSERT_TRUE(Press(kCancelPage, kSend));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                 {201, Block201(0, 0x04, 0x03)},
                                                 {201, Block201(255, 0, 0)},
                                                 {202, Block202(0)}}));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Shown(kCancelPage, 19010), "未校准");
    EXPECT_FALSE(Enabled(kCancelPage, kZeroBox));
}

}  // namespace
}  // namespace savrent::testing
