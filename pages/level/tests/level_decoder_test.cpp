// The level family's decoders on byte fixtures: what each answer fills in
// the record, and what it leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "level_decoder_bytes.h"
#include "tvx/pages/level/level_table.h"

namespace tvx::pages::level {
namespace {

using hart::DeviceRecord;
using ::level::testing::Block;
using ::level::testing::Bytes;
using ::level::testing::Concat;
using ::level::testing::F;
using ::level::testing::Filled;
using ::level::testing::kGuard;

// Feeds answer bytes to the family's decoder and compares the record that comes out. Decode hands
// Decoder() to the shared DecodeWith, and the tests build their bytes with Concat and F, decode
// them into a DeviceRecord and look at single fields or at the whole record. A test that starts
// from Filled() also sees unwanted writes, because what the answer does not set must still equal
// the fill. Complete() tells whether the layout was filled, decoded whether the command has a
// layout at all.
hart::DecodeOutcome Decode(int command, const Bytes& data, DeviceRecord& record) {
    return ::level::testing::DecodeWith(Decoder(), command, data, record);
}

TEST(LevelDecoder, AlarmLimitsFromDataZeroOrBehindTheGuard) {
    struct Case {
        int command;
        Bytes data;
    };
    // Both answers hold the upper limit first, each limit as a unit byte and a float. In 139 they
    // begin after the guard, so reading it from data 0 would take a guard byte for the upper unit.
    const Case cases[] = {
        {138, Concat({{57}, F(90.0f), {57}, F(10.0f)})},
        {139, Concat({kGuard, {57}, F(90.0f), {57}, F(10.0f)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        DeviceRecord r;
        ASSERT_TRUE(Decode(c.command, c.data, r).Complete());
        EXPECT_EQ(r.alarmLimits.upperUnit, 57);
        EXPECT_EQ(r.alarmLimits.lowerUnit, 57);
        EXPECT_FLOAT_EQ(r.alarmLimits.upper, 90.0f);
        EXPECT_FLOAT_EQ(r.alarmLimits.lower, 10.0f);
    }
}

TEST(LevelDecoder, DisplacerParametersAndNameplate) {
    const Bytes displacer = Concat({{49}, F(800.0f), {91}, F(0.85f), {91}, F(1.2f), {1}});
    // The eight characters of each text fill their field and no zero follows them. The checks
    // below read the record's arrays as C strings, so the decoder has to leave a terminator after
    // the eighth character.
    const Bytes plate = Concat({{'Z', 'H', 'A', 'N', 'G', ' ', 'W', 'E'}, {8, 2, 14}, {9, 0, 0},
                             {'D', '1', '2', '3', '4', '5', '6', '7'}});
    for (int command : {144, 145}) {
        SCOPED_TRACE(command);
        DeviceRecord r;
        // 145 carries the bytes of 144 behind the guard. The nameplate pair below differs: 172 and
        // 173 both start at data 0.
        ASSERT_TRUE(Decode(command, command == 145 ? Concat({kGuard, displacer}) : displacer, r).Complete());
        EXPECT_EQ(r.displacer, (hart::DisplacerParams{49, 800.0f, 91, 0.85f, 91, 1.2f, hart::kMeasureInterface}));
    }
    for (int command : {172, 173}) {
        SCOPED_TRACE(command);
        DeviceRecord r;
        ASSERT_TRUE(Decode(command, plate, r).Complete());
        EXPECT_EQ(std::string(r.nameplate.inspector.data()), "ZHANG WE");
        EXPECT_EQ(std::string(r.nameplate.displacerNo.data()), "D1234567");
        // 2008-03-15, each part counted from zero.
        EXPECT_EQ(r.nameplate.manufactureDate, (std::array<std::uint8_t, 3>{8, 2, 14}));
        // By the same count this is 2009-01-01: month and day 0 mean the first.
        EXPECT_EQ(r.nameplate.installDate, (std::array<std::uint8_t, 3>{9, 0, 0}));
    }
}

TEST(LevelDecoder, ABlockKeptApartChangesOnlyItsSlotAndItsNumber) {
    struct Case {
        const char* what;
        int command;
        std::uint8_t number;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*expect)(DeviceRecord&);   // the fields the answer sets, on Filled()
    };
    // 202 from data 0, 201 behind the guard: the same block bytes.
    const Case cases[] = {
        {"2: the calibration type", 202, 2, [](DeviceRecord& r) { r.calType = 0x11; }},
        {"2 written: the type after the number", 201, 2, [](DeviceRecord& r) { r.calType = 0x11; }},
        {"4: the point count", 202, 4, [](DeviceRecord& r) { r.compPointCount = 0x11; }},
        {"17: one value", 202, 17, [](DeviceRecord& r) { r.blockSlots[0].values[0] = 10.0f; }},
        {"18", 202, 18, [](DeviceRecord& r) { r.blockSlots[1].values[0] = 10.0f; }},
        {"19", 201, 19, [](DeviceRecord& r) { r.blockSlots[2].values[0] = 10.0f; }},
        {"20: a byte and the last value", 202, 20,
         [](DeviceRecord& r) { r.blockSlots[3] = {0x11, {30.0f, 2.0f}}; }},
        {"21: two values", 202, 21, [](DeviceRecord& r) { r.blockSlots[4].values = {10.0f, 20.0f}; }},
        {"22", 201, 22, [](DeviceRecord& r) { r.blockSlots[5].values = {10.0f, 20.0f}; }},
        {"23: the densities", 202, 23, [](DeviceRecord& r) { r.calDensities = {10.0f, 20.0f}; }},
        {"24", 202, 24, [](DeviceRecord& r) { r.blockSlots[7].values[0] = 10.0f; }},
        {"25: a byte", 202, 25, [](DeviceRecord& r) { r.blockSlots[8].byte = 0x11; }},
    };
    // Blocks 17 to 22, 24 and 25 go to slot number minus 17, so 20 lands in blockSlots[3] and 25
    // in blockSlots[8]. Block 23 goes to calDensities instead, and 2 and 4 to fields of their own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The values differ so that the expectation shows which part was taken: 30.0 in block 20
        // can only be the third float, 0x11 only the first byte.
        const Bytes block = Block(c.number, 0x11, 0x22, 10.0f, 20.0f, 30.0f);
        DeviceRecord r = Filled();
        ASSERT_TRUE(Decode(c.command, c.command == 201 ? Concat({kGuard, block}) : block, r).Complete());
        DeviceRecord expected = Filled();
        // Of calBlock only the number may change. The block's other bytes must not spill into the
        // calibration block kept from before.
        expected.calBlock.blockNumber = c.number;
        c.expect(expected);
        EXPECT_EQ(r, expected);
    }
}

TEST(LevelDecoder, AGeneralBlockAfterASlotBlockFillsTheCalibrationBlock) {
    DeviceRecord r = Filled();
    // Block 23 leaves its number in calBlock. The general block 9 that follows must replace that
    // number and fill the rest, while the densities 0.8 and 1.0 stay.
    ASSERT_TRUE(Decode(202, Block(23, 1, 2, 0.8f, 1.0f, 0.0f), r).Complete());
    ASSERT_TRUE(Decode(202, Block(9, 0x20, 0x03, 1.5f, 2.5f, 3.5f), r).Complete());
    EXPECT_EQ(r.calBlock, (hart::CalBlock{9, 0x20, 0x03, 57, 1.5f, 48, 2.5f, 49, 3.5f}));
    EXPECT_EQ(r.calDensities, (std::array<float, 2>{0.8f, 1.0f}));
    // Zero is a block number and a value like others here: the three 0.0 floats must overwrite
    // 1.5, 2.5 and 3.5 and not be taken as absent.
    ASSERT_TRUE(Decode(201, Concat({kGuard, Block(0, 0x24, 0x10, 0, 0, 0)}), r).Complete());
    EXPECT_EQ(r.calBlock, (hart::CalBlock{0, 0x24, 0x10, 57, 0.0f, 48, 0.0f, 49, 0.0f}));
}

TEST(LevelDecoder, CalibrationModeOutputBlockAndKeys) {
    DeviceRecord r;
    // Preset values that the answers below do not carry, so a decoder that resets the whole block
    // or the whole key array would be noticed.
    r.outputBlock.sensitivity = 7.0f;
    r.keyStates = {9, 9, 9, 9, 9};
    ASSERT_TRUE(Decode(200, Concat({{2, 0}, F(412.5f)}), r).Complete());
    EXPECT_EQ(r.calMode.bytes, (std::array<std::uint8_t, 2>{2, 0}));
    EXPECT_FLOAT_EQ(r.calMode.value, 412.5f);
    const Bytes unit = Concat({{7, 4, 26, 26, 26}, F(2.5f), {1}});
    // The same ten bytes start at a different place: after the guard in 238, after a single byte
    // in 239.
    for (auto [command, data] : {std::pair{238, Concat({kGuard, unit})}, std::pair{239, Concat({{0xEE}, unit})}}) {
        SCOPED_TRACE(command);
        // The record is shared by both passes, so the flag is cleared to make sure that the 1
        // checked below comes from this answer.
        r.outputBlock.userUnitFlag = 0;
        ASSERT_TRUE(Decode(command, data, r).Complete());
        EXPECT_EQ(r.outputBlock.userUnitCodes, (std::array<std::uint8_t, 5>{7, 4, 26, 26, 26}));
        EXPECT_FLOAT_EQ(r.outputBlock.userUnitFactor, 2.5f);
        EXPECT_EQ(r.outputBlock.userUnitFlag, 1);
        EXPECT_FLOAT_EQ(r.outputBlock.sensitivity, 7.0f);
    }
    // Three bytes for five key states: the first three are replaced and the last two keep their 9.
    ASSERT_TRUE(Decode(244, Bytes{0xFE, 0xFD, 0xFB}, r).Complete());
    EXPECT_EQ(r.keyStates, (std::array<std::uint8_t, 5>{0xFE, 0xFD, 0xFB, 9, 9}));
}

TEST(LevelDecoder, CommandsWithoutALayoutAndShortAnswersChangeNothing) {
    // Thirty bytes, more than the 22 of a nameplate, so a refusal below comes from the command
    // number and not from a short answer.
    const Bytes answer = Concat({{57}, F(1.0f), {57}, F(2.0f), Bytes(20, 0x33)});
    for (int command : {3, 140, 143, 130, 131, 203, 0x100 + 140}) {
        SCOPED_TRACE(command);
        DeviceRecord r = Filled();
        EXPECT_FALSE(Decode(command, answer, r).decoded);
        EXPECT_EQ(r, Filled());
    }
    // Shorter than the layouts: the record takes none of it.
    struct Short {
        int command;
        Bytes data;
    };
    // Some of these contain whole fields: the 13 bytes for 172 cover the inspector's eight
    // characters and the first date. Even those must not reach the record, so the length has to be
    // settled before anything is stored.
    const Short shorts[] = {
        {144, Concat({{49}, F(800.0f), {91}})},
        {172, Bytes(13, 'A')},
        {139, Concat({kGuard, {57}, F(90.0f)})},
        {202, Bytes{23, 0, 0, 0, 0x3F}},
    };
    for (const Short& s : shorts) {
        SCOPED_TRACE(s.command);
        DeviceRecord r = Filled();
        EXPECT_FALSE(Decode(s.command, s.data, r).Complete());
        EXPECT_EQ(r, Filled());
    }
}

TEST(LevelDecoder, CommandZeroDecodesTheIdentity) {
    DeviceRecord r;
    // The manufacturer is byte 1, the device type byte 2 and the software revision byte 6. The id
    // is the last three bytes, high byte first: 0x30, 0x00, 0x21 give 0x300021.
    const Bytes identity = {254, 0xC5, 0x30, 5, 5, 1, 0x10, 0x08, 0, 0x30, 0x00, 0x21};
    ASSERT_TRUE(Decode(0, identity, r).Complete());
    EXPECT_EQ(r.manufacturerId, 0xC5);
    EXPECT_EQ(r.deviceType, 0x30);
    EXPECT_EQ(r.softwareRevision, 0x10);
    EXPECT_EQ(hart::Id24(r.deviceId), 0x300021u);
}

}  // namespace
}  // namespace tvx::pages::level
