// The guarded block requests against the simulated Kestrin instrument (its
// calibration-block store): the request bytes, the decoded answer, and what
// is never sent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/testing/model_host.h"

namespace tvx::plugin {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The guard bytes come from RequestGuard() itself, so the expected requests below follow it and
// only their layout is pinned here.
const std::uint8_t kG0 = hart::RequestGuard()[0];
const std::uint8_t kG1 = hart::RequestGuard()[1];

// ReadBlock and WriteBlock take no transport argument; they reach the simulated instrument through
// the transport installed here, and its record receives their answers.
class BlockRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        transport_.Attach(testing::ModelHost::Callbacks());
        hart::InstallPluginTransport(&transport_);
    }
    // Uninstalled before the members are destroyed, so the installed pointer never outlives
    // transport_.
    void TearDown() override { hart::InstallPluginTransport(nullptr); }
    hart::DeviceRecord& Record() { return transport_.Record(); }

    testing::ModelHost host_{"kestrin"};
    hart::HartTransport transport_{hart::StandardDecoder()};
};

TEST_F(BlockRequestTest, TheRequestsLayTheGuardBlockAndIndexOrTheWholeBlock) {
    EXPECT_EQ(ReadBlockRequest(255).ToVector(), (Bytes{kG0, kG1, 0xFF, 0, 0}));
    // The index follows the block number; left out, as in the call above, it goes as 0.
    EXPECT_EQ(ReadBlockRequest(5, 3).ToVector(), (Bytes{kG0, kG1, 5, 3, 0}));
    hart::CalBlock b;
    b.blockNumber = 9;
    b.param1 = 0x21;
    b.param2 = 0x02;
    b.unit1 = 12;
    b.value1 = 1.0f;    // 3F 80 00 00
    b.unit2 = 7;
    b.value2 = -2.0f;   // C0 00 00 00
    b.unit3 = 0;
    b.value3 = 0.5f;    // 3F 00 00 00
    // Twenty bytes: 2 of guard, the block number, 2 parameters, then three times a unit byte and a
    // 4-byte float, high byte first.
    EXPECT_EQ(WriteBlockRequest(b).ToVector(),
              (Bytes{kG0, kG1, 9, 0x21, 0x02, 12, 0x3F, 0x80, 0, 0, 7, 0xC0, 0, 0, 0, 0, 0x3F, 0, 0, 0}));
    // The block number alone, as a write sequence ends.
    EXPECT_EQ(WriteBlockRequest(hart::CalBlock{255}).ToVector(),
              (Bytes{kG0, kG1, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(BlockRequestTest, AWrittenBlockReadsBackIntoTheRecord) {
    hart::CalBlock b;
    b.blockNumber = 9;
    b.param1 = 0x20;
    b.unit1 = 12;
    b.value1 = 1.25f;
    ASSERT_EQ(WriteBlock(b), 1);
    EXPECT_EQ(Record().calBlock, b);   // the echo after the guard
    // Emptied because the write's echo already filled it; otherwise the comparison after the read
    // would pass even if the read brought nothing.
    Record().calBlock = {};
    ASSERT_EQ(ReadBlock(9), 1);
    EXPECT_EQ(Record().calBlock, b);
    // A point block at its index.
    b.blockNumber = 5;
    // For this block param1 is the index, so the read below asks for (5, 3).
    b.param1 = 3;
    ASSERT_EQ(WriteBlock(b), 1);
    ASSERT_EQ(ReadBlock(5, 3), 1);
    EXPECT_EQ(Record().calBlock, b);
    // Block 255 gives the firmware byte.
    ASSERT_EQ(ReadBlock(255), 1);
    EXPECT_EQ(Record().calBlock.blockNumber, 255);
    EXPECT_EQ(Record().calBlock.param1, 0x12);
    EXPECT_EQ(host_.Commands(), (std::vector<int>{201, 202, 201, 202, 202}));
}

TEST_F(BlockRequestTest, ARefusedOrSpoiltRequestGivesZero) {
    host_.Model().refusals.refuse(202, sim::rc::kBusy);
    EXPECT_EQ(ReadBlock(0), 0);
    EXPECT_EQ(ReadBlock(17), 0);   // no such block: code 2
    // Both requests went out, so these zeros come from the instrument's answers.
    EXPECT_EQ(host_.Commands(), (std::vector<int>{202, 202}));

    host_.ClearRecords();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        hart::CalBlock b;
        b.blockNumber = 9;
        b.value3 = bad;
        EXPECT_EQ(WriteBlock(b), 0);
    }
    // Here the zero comes before sending: a block with a NaN or infinite value produces no command
    // at all.
    EXPECT_TRUE(host_.Commands().empty());
}

}  // namespace
}  // namespace tvx::plugin
