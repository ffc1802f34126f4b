// Page 8.2 of the Ostrel frame in-process in the form without the
// temperature channel (Morvane_RP's): the read-back leaves block 8 out,
// announces 2T + 1 steps and leaves the calibration temperatures empty and
// enabled, so that a download next leaves the channel alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "profile.h"
#include "tvx/pages/ostrel/ostrel_table.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/page_harness.h"

namespace ostrel::testing {
namespace {

using tvx::plugin::testing::Block202;
using tvx::plugin::testing::CommandBytes;
using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;
using tvx::plugin::testing::SentWithData;
using tvx::plugin::testing::StoreBlock;

constexpr int kCalTemp1 = 19067, kCalTemp2 = 19068, kSensor2 = 19016, kAcquire1 = 19001;

// The options are set on a local copy of the profile before Find looks up 8.2, so the entry handed
// to the harness already has the form without the channel. Entry 8.2 has to exist, since the
// result is dereferenced at once.
PageSetup WithoutChannel() {
    tvx::plugin::PluginProfile p = Profile();
    p.SetOptions(8, 2, tvx::pages::ostrel::TempCompForm(false));
    return {*p.Find(8, 2), p.resourceModules, "Ostrel", "ostrel"};
}

class WithoutChannelTest : public PageHarness {
protected:
    WithoutChannelTest() : PageHarness(WithoutChannel()) {}
};

TEST_F(WithoutChannelTest, TheReadBackLeavesTheChannelOut) {
    Open([](tvx::sim::InstrumentState& s) {
        StoreBlock(s, 0, 0x02, 0);
        StoreBlock(s, 1, 2, 1);
        // Block 8 is filled on purpose: a page that still read it would add a command to the list
        // below and would have temperatures to show.
        StoreBlock(s, 8, 0, 0, 0.5f, 10.0f);
        StoreBlock(s, 11, 0, 0, 1000.0f);
        StoreBlock(s, 11, 1, 0, 4000.0f);
    });
    Show();
    // Drops what opening and showing the page sent, so that the lists below hold the read-back
    // alone.
    Instrument().ClearRecords();
    auto& page = dynamic_cast<tvx::pages::CTempCompDlg&>(Page());
    page.ReadTempCompensation();
    std::vector<CommandBytes> reads;
    // Blocks 11 and 13 are read at indexes 0 and 1, so T is 2. The steps announced are 2 * 2 + 1 =
    // 5, although seven commands go out.
    for (const auto& [block, index] : std::vector<std::pair<std::uint8_t, std::uint8_t>>{
             {0, 0}, {1, 0}, {11, 0}, {11, 1}, {12, 0}, {13, 0}, {13, 1}})
        reads.push_back({202, Block202(block, index)});
    EXPECT_EQ(SentWithData(Instrument()), reads);
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{5}));
    EXPECT_EQ(Shown(kSensor2), "4000.000");
    EXPECT_EQ(Shown(kCalTemp1), "");
    EXPECT_EQ(Shown(kCalTemp2), "");
    EXPECT_TRUE(page.Child(kCalTemp1).IsEnabled());
    EXPECT_TRUE(page.Child(kCalTemp2).IsEnabled());
    // The acquire button is disabled while the two temperature fields stay enabled and empty.
    EXPECT_FALSE(page.Child(kAcquire1).IsEnabled());
}

}  // namespace
}  // namespace ostrel::testing
