// Pages 1.2 and 1.3 of a plug-in of the Quellan layer loaded with dlopen
// against its simulated instrument (TVX_LAYER_PLUGIN, TVX_LAYER_MODEL):
// every plug-in of the layer runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_fixture.h"

namespace level::testing {
namespace {

// 19107 is the list control inside page 19004; the other two are pages.
constexpr int kLayerListPage = 19004, kLayerList = 19107, kLayerPollPage = 19002;

class LayerMenuOneTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    LayerMenuOneTest() : LevelFixture<>(GetParam()) {}
};

TEST_P(LayerMenuOneTest, ThePollAddressPageReadsZeroAndLeavesTheFocusWhereItIs) {
    constexpr int kPollList = 19018, kUpdate = 19001;
    ASSERT_TRUE(Show(1, 2, kLayerPollPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{0}));
    EXPECT_FALSE(Page(kLayerPollPage).Child(kUpdate).HasFocus());
    // The focus is put on the list by hand and the same button is pressed again. The page is
    // already up, so this second press must not move the focus.
    Page(kLayerPollPage).Child(kPollList).SetFocus();
    library->setBtnDown(1, 2);
    EXPECT_TRUE(Page(kLayerPollPage).Child(kPollList).HasFocus());
    const auto& id = host.State().identity.deviceId;
    // The three id bytes form one 24-bit number, highest byte first: 1, 2, 3 would be shown as
    // 65536 + 512 + 3 = 66051.
    EXPECT_EQ(Shown(kLayerPollPage, 19007), std::to_string((id[0] << 16) | (id[1] << 8) | id[2]));
}

// ---- 1.3 ----

std::string LayerRowText(const ui::ListView& list, int row, int column) {
    return ui::ListView(list).GetCellText(row, column);
}

// The page is shown twice because row 18 depends on the alarm selection: blank for 2, filled for
// 1. Unloading in between makes the second show read everything again.
TEST_P(LayerMenuOneTest, TheDeviceListReadsTheFamilysChainAndListsTwentyFiveRows) {
    host.State().alarmSelect = 2;
    LoadAndStart();
    library->setBtnDown(1, 3);
    EXPECT_EQ(LayerRowText(ui::ListView(Page(kLayerListPage).Child(kLayerList)), 18, 1), "")
        << "alarm current 2";
    ASSERT_TRUE(EndAndUnload());

    host.State().alarmSelect = 1;
    ASSERT_TRUE(Show(1, 3, kLayerListPage, true));
    // 144 and 202 each occur twice, so the full sequence is compared and not just the set of
    // commands. Its twelve entries match the twelve progress steps.
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16, 162, 144, 144, 202, 172, 202}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{12}));
    const ui::ListView list(Page(kLayerListPage).Child(kLayerList));
    ASSERT_EQ(list.GetRowCount(), 25);
    EXPECT_EQ(LayerRowText(list, 7, 0), "产品编号");
    EXPECT_EQ(LayerRowText(list, 8, 0), "仪表型号");
    EXPECT_EQ(LayerRowText(list, 9, 0), "工位号");
    EXPECT_FALSE(LayerRowText(list, 18, 1).empty()) << "alarm current 1";
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_P(LayerMenuOneTest, TheVersionRowReadsBlockTwoFiftyFiveAndTheLastRowTheWriteProtection) {
    struct Case {
        std::uint8_t version;
        const char* versionText;
        std::uint8_t writeProtect;
    };
    // The version byte is split into two halves, each printed in decimal: 0x23 gives 2 and 3, 0x1A
    // gives 1 and 10. The second case catches a low half printed as a hex digit.
    const Case cases[] = {{0x23, "2.3", 1}, {0x1A, "1.10", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.versionText);
        tvx::sim::pressure::SetFirmwareByte(host.State(), c.version);
        host.State().writeProtect = c.writeProtect;
        ASSERT_TRUE(Show(1, 3, kLayerListPage));
        const ui::ListView list(Page(kLayerListPage).Child(kLayerList));
        EXPECT_EQ(LayerRowText(list, 0, 1), c.versionText);
        EXPECT_EQ(LayerRowText(list, 24, 1), c.writeProtect == 1 ? "写保护" : "无写保护");
        // Column 0 holds the row names, so a number there would mean that a value slipped into the
        // wrong column.
        for (int row = 0; row < list.GetRowCount(); ++row) EXPECT_NE(LayerRowText(list, row, 0), "0.000") << row;
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LayerMenuOneTest, ARefusedThirteenStillReadsBlockTwoFiftyFiveAndShowsOneBox) {
    LoadAndStart();
    // Drops the commands of the start, so the list below holds the page's own reads only.
    host.ClearRecords();
    host.Model().refusals.refuse(13, tvx::sim::rc::kNotImplemented);
    AnswerBox();
    library->setBtnDown(1, 3);
    // The refusal of 13 skips the middle of the chain, 14 to 172, yet the closing 202 is still
    // sent.
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 202}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u) << boxes[0].text;
    EXPECT_TRUE(Page(kLayerListPage).IsVisible());
}

// One plug-in and its model, given by the build's two macros, run every test of this fixture.
INSTANTIATE_TEST_SUITE_P(Plugin, LayerMenuOneTest,
                         ::testing::Values(LevelPlugin{TVX_LAYER_PLUGIN, TVX_LAYER_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace level::testing
