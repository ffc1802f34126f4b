// Morvane_RP.so against the simulated Morvane_RP instrument on the frame's
// pages that it carries in its own column: the key test 6.3 with Ostrel's
// key bits, the compensation read-back 8.2 without the temperature channel,
// the sensor page 9.1 with "KPa" for a metal-capacitance maker's ranges.
// Each test has a program folder of its own, so that TrimData.ini and
// Infor.sys start empty.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "morvane_rp_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace morvane_rp::testing {
namespace {

using namespace std::chrono_literals;
namespace simp = tvx::sim::pressure;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// Page 8.2.
constexpr int kTempPage = 19050, kTempCount = 19018, kPressureCount = 19019, kInfo = 19008;
// Indexed by table row, like kSensor below: entry r of both arrays belongs to temperature row r.
// The ids of the second array are not consecutive, so they cannot be computed from the first.
constexpr std::array<int, 5> kCalTemp{19067, 19068, 19069, 19070, 19071};
constexpr std::array<int, 5> kSensor{19012, 19016, 19052, 19058, 19062};
constexpr int kReadBack = 19053, kDownload = 19054;

// Page 9.1.
constexpr int kSensorPage = 19053, kMaker = 19018, kRange = 19019, kUnit = 19016, kMetalRadio = 19097;
constexpr std::uint8_t kModule = 3;

class MorvaneRpFactoryPagesTest : public MorvaneRpFolderFixture {
protected:
    // Runs before SetUp, so the instrument holds these values before a test opens a page. Unit
    // code 12 is the one morvane_rp_pages_test.cpp calls kKpa.
    MorvaneRpFactoryPagesTest() {
        host.State().pvUnit = 12;
        host.State().rangeUnit = 12;
        simp::SetModuleData(host.State(), kModule, 0x05);
    }
    // A compensation table of `t` rows and `p` pressures with a temperature
    // channel that Ostrel would show: row i's sensor output 1000 × (i + 1).
    void StoreTable(std::uint8_t state, std::uint8_t t, std::uint8_t p) {
        // Block 0 carries the state byte and block 1 the two counts. The counts tell the page how
        // many rows to ask for, so they must agree with the rows stored below.
        StoreBlock(host.State(), 0, state, 0);
        StoreBlock(host.State(), 1, t, p);
        // The channel is stored on purpose although the page must not use it: with block 8 empty,
        // the tests could not tell a skipped channel from a missing one. Both values are exact in
        // binary, so they can be compared with EXPECT_EQ later.
        StoreBlock(host.State(), 8, 0, 0, 0.03125f, -40.0f);
        for (std::uint8_t i = 0; i < t; ++i) {
            StoreBlock(host.State(), 11, i, 0, 1000.0f * (i + 1));
            StoreBlock(host.State(), 13, i, 0, 0.5f + i, 50.5f + i, 100.5f + i);
        }
        // Three pressures are stored whatever `p` is; `p` goes into block 1 alone.
        StoreBlock(host.State(), 12, 0, 0, 0.0f, 50.0f, 100.0f);
    }
};

// ---- Page 6.3 ----

TEST_F(MorvaneRpFactoryPagesTest, TheKeyTestReadsOstrelsKeyBits) {
    constexpr int kKeyPage = 19043, kStart = 19000, kStop = 19001;
    constexpr std::array<int, 4> kStates{19020, 19021, 19022, 19027};   // +Z, -Z, +S, -S
    simp::ScriptKeyBytes(host.State(), {{0x14, 0x00, 0x01, 0, 0}});
    ASSERT_TRUE(Show(6, 3, kKeyPage));
    EXPECT_TRUE(host.Commands().empty()) << "showing sends nothing";
    ASSERT_TRUE(Press(kKeyPage, kStart));
    // One answer is scripted, but the wait is for two 244 commands, which shows that the test
    // keeps polling after its first reading until stop is pressed.
    ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= 2; }, 10s));
    ASSERT_TRUE(Press(kKeyPage, kStop));
    ui::ServePosted();
    EXPECT_EQ(host.Commands().front(), 0) << "the start's check";
    // Read after the stop and the posted work, so that no further poll changes the texts between
    // the four reads.
    const std::vector<std::string> shown{Shown(kKeyPage, kStates[0]), Shown(kKeyPage, kStates[1]),
                                         Shown(kKeyPage, kStates[2]), Shown(kKeyPage, kStates[3])};
    EXPECT_EQ(shown, (std::vector<std::string>{"按下", "未按下", "未按下", "未按下"}));
}

// ---- Page 8.2 ----

TEST_F(MorvaneRpFactoryPagesTest, TheReadBackLeavesTheTemperatureChannelOut) {
    StoreTable(0x02, 3, 2);
    ASSERT_TRUE(Show(8, 2, kTempPage));
    ASSERT_TRUE(Press(kTempPage, kReadBack));
    std::vector<CommandBytes> reads;
    // The order is part of the check: state, counts, the three rows of block 11, the single block
    // 12, then the three rows of block 13. An {8, 0} among them would be the temperature channel.
    for (auto [block, index] : std::vector<std::pair<std::uint8_t, std::uint8_t>>{
             {0, 0}, {1, 0}, {11, 0}, {11, 1}, {11, 2}, {12, 0}, {13, 0}, {13, 1}, {13, 2}})
        reads.push_back({202, Block202(block, index)});
    EXPECT_EQ(Sent(), reads);
    // One progress run of 7 steps, equal to the 3 + 1 + 3 reads of blocks 11, 12 and 13; the reads
    // of blocks 0 and 1 are not in that number.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2 * 3 + 1}));
    EXPECT_EQ(Shown(kTempPage, kInfo), "经过3点温度, 2点压力补偿校准!");
    for (int r = 0; r < 3; ++r) {
        // The temperature edits stay empty but enabled, so the user can type the values that the
        // read-back does not supply.
        EXPECT_EQ(Shown(kTempPage, kCalTemp[r]), "") << r;
        EXPECT_TRUE(Enabled(kTempPage, kCalTemp[r])) << r;
        EXPECT_TRUE(Enabled(kTempPage, kSensor[r])) << r;
    }
    // Row 2 of StoreTable: 1000 × (2 + 1), shown with three decimals.
    EXPECT_EQ(Shown(kTempPage, kSensor[2]), "3000.000");
    // GetCurSel gives the position in the list, not the count: position 1 stands for 3
    // temperatures here and for 2 pressures in the next line.
    EXPECT_EQ(ui::ComboBox(Page(kTempPage).Child(kTempCount)).GetCurSel(), 1);
    EXPECT_EQ(ui::ComboBox(Page(kTempPage).Child(kPressureCount)).GetCurSel(), 1);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(MorvaneRpFactoryPagesTest, ADownloadRightAfterTheReadBackLeavesBlockEightAlone) {
    StoreTable(0x42, 2, 1);
    ASSERT_TRUE(Show(8, 2, kTempPage));
    ASSERT_TRUE(Press(kTempPage, kReadBack));
    ASSERT_EQ(Shown(kTempPage, kCalTemp[0]), "");
    // Drops the read-back's commands, so that Sent() below holds the download's alone.
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kTempPage, kDownload));
    ASSERT_EQ(boxes.size(), 1u) << "the confirmation alone";
    for (const CommandBytes& c : Sent())
        if (c.first == 201 || c.first == 202) {
            // Byte 2 is the block number in both commands; the length is asserted first because
            // the next line indexes it.
            ASSERT_GE(c.second.size(), 3u);
            EXPECT_NE(c.second[2], 8) << c.first << " of block 8";
        }
    // The second half of the proof: the instrument's own copy still holds StoreTable's two values,
    // whatever commands were sent.
    const simp::CalBlock channel = simp::StoredCalBlock(host.State(), 8);
    EXPECT_EQ(channel.pairs[0].value, 0.03125f);
    EXPECT_EQ(channel.pairs[1].value, -40.0f);
    EXPECT_EQ(Shown(kTempPage, kInfo), "已经过2点温度1点压力校准");
}

// ---- Page 9.1 ----

TEST_F(MorvaneRpFactoryPagesTest, AMetalMakersRangesShowKpaInCapitals) {
    ASSERT_TRUE(Show(9, 1, kSensorPage));
    // A precondition: the maker chosen next is meant to come from the metal list, so the page must
    // have opened with that radio button set.
    ASSERT_EQ(ui::Button(Page(kSensorPage).Child(kMetalRadio)).GetCheck(), 1);
    ASSERT_TRUE(ui::test::Select(Page(kSensorPage).Child(kMaker), 0));
    const ui::ComboBox range(Page(kSensorPage).Child(kRange));
    ASSERT_EQ(range.GetCount(), 9);
    // The list entries keep the lower-case "kPa"; the capital K is expected in the separate unit
    // text alone.
    EXPECT_EQ(range.GetItemText(1), "3E (±7.0)kPa");
    EXPECT_EQ(range.GetItemText(8), "0E (±41370)kPa");
    EXPECT_EQ(Shown(kSensorPage, kUnit), "KPa");
}

}  // namespace
}  // namespace morvane_rp::testing
