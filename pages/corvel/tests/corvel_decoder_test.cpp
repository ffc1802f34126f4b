// The torque-tube room's decoders on byte fixtures: the torque-tube blocks
// by their meaning, the general blocks, and what an answer leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "level_decoder_bytes.h"
#include "tvx/pages/corvel/corvel_table.h"

namespace tvx::pages::corvel {
namespace corvel_decoder_test {
namespace {

using hart::DeviceRecord;
using ::level::testing::Block;
using ::level::testing::Bytes;
using ::level::testing::Concat;
using ::level::testing::Filled;
using ::level::testing::kGuard;

// Runs one answer through the room's decoder table and changes the record in place. The tests
// start from a record filled with known values, so a field that an answer should leave alone can
// be compared with a second filled record.
hart::DecodeOutcome Decode(int command, const Bytes& data, DeviceRecord& record) {
    return ::level::testing::DecodeWith(Decoder(), command, data, record);
}

TEST(CorvelDecoder, TheTorqueTubeBlocksFillTheirValuesAndLeaveTheGeneralBlock) {
    // The expectations are lambdas without captures, which is what lets them convert to plain
    // function pointers.
    struct Case {
        std::uint8_t block;
        void (*expect)(const TorqueTubeValues&, const DeviceRecord&);
    };
    const Case cases[] = {
        {17, [](const TorqueTubeValues& t, const DeviceRecord&) { EXPECT_FLOAT_EQ(t.lowTempCoef, 11.0f); }},
        {18, [](const TorqueTubeValues& t, const DeviceRecord&) { EXPECT_FLOAT_EQ(t.highTempCoef, 11.0f); }},
        {19, [](const TorqueTubeValues& t, const DeviceRecord&) { EXPECT_FLOAT_EQ(t.calibratedG, 11.0f); }},
        {20,
         [](const TorqueTubeValues& t, const DeviceRecord&) {
             EXPECT_EQ(t.material, 0x42);          // data 1
             EXPECT_FLOAT_EQ(t.manualG, 33.0f);    // data 14 to 17
         }},
        {21,
         [](const TorqueTubeValues& t, const DeviceRecord&) {
             EXPECT_FLOAT_EQ(t.zeroWeight, 11.0f);
             EXPECT_FLOAT_EQ(t.fullWeight, 22.0f);
         }},
        {22,
         [](const TorqueTubeValues&, const DeviceRecord& r) {
             // Block 22 is the exception in this table: its values are checked in the record's
             // slot for that block, not among the torque-tube values.
             EXPECT_FLOAT_EQ(r.Slot(22).values[0], 11.0f);
             EXPECT_FLOAT_EQ(r.Slot(22).values[1], 22.0f);
         }},
        {23,
         [](const TorqueTubeValues& t, const DeviceRecord&) {
             EXPECT_FLOAT_EQ(t.designLightDensity, 11.0f);
             EXPECT_FLOAT_EQ(t.designHeavyDensity, 22.0f);
         }},
        {24, [](const TorqueTubeValues& t, const DeviceRecord&) { EXPECT_FLOAT_EQ(t.tubeTemperature, 11.0f); }},
        {25, [](const TorqueTubeValues& t, const DeviceRecord&) { EXPECT_EQ(t.tubeTemperatureMode, 0x42); }},
    };
    for (const Case& c : cases) {
        // Both commands carry the same block, but an answer to 201 has the guard bytes in front.
        // Each block must decode alike either way.
        for (int command : {201, 202}) {
            SCOPED_TRACE(std::to_string(c.block) + " by " + std::to_string(command));
            DeviceRecord r = Filled();
            const Bytes block = Block(c.block, 0x42, 0x43, 11.0f, 22.0f, 33.0f);
            ASSERT_TRUE(Decode(command, command == 201 ? Concat({kGuard, block}) : block, r).Complete());
            c.expect(TorqueTube(r), r);
            EXPECT_EQ(r.calBlock.blockNumber, c.block);
            // The expected general block is the untouched filling with just the block number
            // replaced.
            DeviceRecord rest = Filled();
            rest.calBlock.blockNumber = c.block;
            EXPECT_EQ(r.calBlock, rest.calBlock) << "the general block keeps its fields";
            // Nine is the value the filled record starts with, so it shows that nothing was
            // written here.
            EXPECT_EQ(r.calType, 9);
            EXPECT_EQ(r.compPointCount, 9);
        }
    }
}

TEST(CorvelDecoder, BlocksTwoFourAndOthersFillTheGeneralBlock) {
    // Besides 0, 2 and 4, the numbers 26, just behind the last torque-tube block, and 255, the
    // largest byte, take the general path.
    for (std::uint8_t block : {0, 2, 4, 26, 255}) {
        SCOPED_TRACE(int{block});
        DeviceRecord r = Filled();
        ASSERT_TRUE(Decode(202, Block(block, 0x24, 0x10, 1.5f, 2.5f, 3.5f), r).Complete());
        // The fields follow the order of the data: block number, two single bytes, then three
        // pairs of a unit and a float. The units 57, 48 and 49 come from the block helper.
        EXPECT_EQ(r.calBlock, (hart::CalBlock{block, 0x24, 0x10, 57, 1.5f, 48, 2.5f, 49, 3.5f}));
        EXPECT_EQ(r.calType, 9) << "no calibration type of its own";
        EXPECT_EQ(r.compPointCount, 9) << "no compensation points of their own";
        EXPECT_EQ(r.blockSlots, Filled().blockSlots);
        EXPECT_EQ(r.calDensities, Filled().calDensities);
    }
}

TEST(CorvelDecoder, AWriteAnswerBehindTheGuardEqualsTheReadAnswer) {
    const Bytes block = Block(0, 0x24, 0x10, 1.5f, 2.5f, 3.5f);
    DeviceRecord read = Filled(), written = Filled();
    ASSERT_TRUE(Decode(202, block, read).Complete());
    ASSERT_TRUE(Decode(201, Concat({kGuard, block}), written).Complete());
    // Whole records are compared, so a guard byte taken for data would show up in whichever field
    // it reached.
    EXPECT_EQ(written, read);
}

TEST(CorvelDecoder, ShortAndUnknownAnswersChangeNothing) {
    struct Case {
        const char* what;
        int command;
        Bytes data;
        // Tells whether the decoder knows the command at all. A known command with too little data
        // counts as decoded but not complete.
        bool decoded;
    };
    const Bytes block20 = Block(20, 0x42, 0, 11.0f, 22.0f, 33.0f);
    const Bytes block21 = Block(21, 0x42, 0, 11.0f, 22.0f, 33.0f);
    // A block has 18 bytes. Block 20 cut to 17 still holds its material in byte 1 but lacks the
    // end of the float in bytes 14 to 17; block 21 cut to 9 holds its first float in bytes 4 to 7
    // but not the second from byte 9. The part that did arrive must not be stored either.
    const Case cases[] = {
        {"block 20 without its last value byte", 202, Bytes(block20.begin(), block20.end() - 1), true},
        {"block 21 without its second value", 201, Concat({kGuard, Bytes(block21.begin(), block21.begin() + 9)}), true},
        {"command 140", 140, block20, false},
        {"command 143", 143, block20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRecord r = Filled();
        const hart::DecodeOutcome out = Decode(c.command, c.data, r);
        EXPECT_EQ(out.decoded, c.decoded);
        if (c.decoded) { EXPECT_FALSE(out.Complete()); }
        // The whole record is compared, so even the block number must stay as it was.
        EXPECT_EQ(r, Filled());
    }
}

}  // namespace
}  // namespace corvel_decoder_test
}  // namespace tvx::pages::corvel
