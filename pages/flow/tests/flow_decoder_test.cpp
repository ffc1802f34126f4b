// The flow family's decoders on byte fixtures: the medium record of 144 and
// 145, the calibration block without the level family's kept blocks, and
// the numbers that change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/pages/flow/flow_conversion.h"
#include "tvx/pages/flow/flow_table.h"

namespace tvx::pages::flow {
namespace {

using FlowBytes = std::vector<std::uint8_t>;
using hart::DeviceRecord;

// The buffer gets its four bytes first, because PutFloatBE writes through the bare pointer.
FlowBytes FlowFloat(float v) {
    FlowBytes b(4);
    hart::PutFloatBE(b.data(), v);
    return b;
}

// Joins the parts in order. A braced part is a list of byte values, so {0x07, 1} means the two
// bytes 7 and 1, not seven bytes of 1.
FlowBytes FlowCat(std::initializer_list<FlowBytes> parts) {
    FlowBytes out;
    for (const FlowBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The caller's record is changed in place and not cleared first, so tests can decode twice into
// one record or preset fields to see which ones survive.
hart::DecodeOutcome FlowDecode(int command, const FlowBytes& data, DeviceRecord& record) {
    return Decoder().Decode(command, hart::ByteReader(data), record);
}

// The three pairs of a gas record: 1.29 kg/m3, 0.5 MPa, 293.15 K.
FlowBytes GasPairs() {
    // Each pair is a unit byte and a big-endian float, five bytes, so the three take 15 and a
    // whole answer to 144 takes 17.
    return FlowCat({{92}, FlowFloat(1.29f), {237}, FlowFloat(0.5f), {35}, FlowFloat(293.15f)});
}

TEST(FlowDecoder, AGasRecordOf144GivesTheDensityAndTheGasFactor) {
    DeviceRecord r;
    ASSERT_TRUE(FlowDecode(144, FlowCat({{0x07, 1}, GasPairs()}), r).Complete());
    const hart::MediumRecord& m = r.mediumRecord;
    EXPECT_EQ(m.firstByte, 0x07);
    EXPECT_EQ(m.mediumType, 1);
    EXPECT_EQ(m.unit1, 92);
    EXPECT_FLOAT_EQ(m.value1, 1.29f);
    EXPECT_EQ(m.unit2, 237);
    EXPECT_FLOAT_EQ(m.value2, 0.5f);
    EXPECT_EQ(m.unit3, 35);
    EXPECT_FLOAT_EQ(m.value3, 293.15f);

    FlowInputs in;
    in.Take(m);
    EXPECT_EQ(in.mediumType, 1);
    EXPECT_FLOAT_EQ(in.gasDensity, 1.29f);
    EXPECT_NEAR(in.gasFactor, 0.21738, 1e-5);
    // Compared exactly, so the expression has to keep this mix of float and double operands;
    // another mix may round differently. At 293.15 K the temperatures cancel, which leaves about
    // 0.1013 / (0.5 * 0.932) = 0.2174.
    EXPECT_EQ(in.gasFactor, static_cast<float>(293.15f * 0.1013 / (0.5f * 293.15 * 0.932)));
    EXPECT_EQ(in.liquidDensity, 0.0f) << "a gas record leaves the liquid's density";
}

TEST(FlowDecoder, ALiquidAnswerAfterAGasOneOverwritesEveryMediumField) {
    DeviceRecord r;
    ASSERT_TRUE(FlowDecode(144, FlowCat({{0x07, 1}, GasPairs()}), r).Complete());
    // The third pair of the liquid is unit 0 and value 0. It has to be stored like the others, or
    // the gas's 35 and 293.15 would stay in the record.
    const FlowBytes liquid = FlowCat({{0x02, 0, 91}, FlowFloat(0.998f), {91}, FlowFloat(7.9f), {0}, FlowFloat(0.0f)});
    ASSERT_TRUE(FlowDecode(144, liquid, r).Complete());
    EXPECT_EQ(r.mediumRecord, (hart::MediumRecord{0x02, 0, 91, 0.998f, 91, 7.9f, 0, 0.0f}));
}

TEST(FlowDecoder, TheEchoOf145KeepsTheFirstByteAndTakesTheMediumFromDataTwo) {
    DeviceRecord r;
    // Both presets differ from what the echo carries, so the checks can tell a kept field from an
    // overwritten one. The echo has two bytes before the medium and no place for the first byte,
    // which must stay as it was.
    r.mediumRecord.firstByte = 0x07;
    r.mediumRecord.mediumType = 0;
    ASSERT_TRUE(FlowDecode(145, FlowCat({{0xA5, 0x5A, 1}, GasPairs()}), r).Complete());
    EXPECT_EQ(r.mediumRecord.firstByte, 0x07);
    EXPECT_EQ(r.mediumRecord.mediumType, 1);
    EXPECT_FLOAT_EQ(r.mediumRecord.value3, 293.15f);
}

TEST(FlowDecoder, AnOtherMediumKeepsTheInputsDensities) {
    FlowInputs in{0, 0.998f, 0.2f, 1.29f};
    hart::MediumRecord other;
    other.mediumType = 2;
    // A value that would show up in one of the inputs if Take stored it for a medium that is
    // neither liquid nor gas.
    other.value1 = 5.0f;
    in.Take(other);
    EXPECT_EQ(in.mediumType, 2);
    EXPECT_FLOAT_EQ(in.liquidDensity, 0.998f);
    EXPECT_FLOAT_EQ(in.gasFactor, 0.2f);
    EXPECT_FLOAT_EQ(in.gasDensity, 1.29f);
}

TEST(FlowDecoder, AShortMediumAnswerLeavesTheRecord) {
    DeviceRecord r;
    r.mediumRecord = {3, 1, 92, 1.0f, 237, 2.0f, 35, 3.0f};
    const DeviceRecord before = r;
    const FlowBytes full = FlowCat({{0x01, 0}, GasPairs()});
    // Of the 17 bytes these lengths give none, the two leading bytes, the first pair with the unit
    // of the second, and all but the last byte. The whole record is compared, so a decoder that
    // stores fields before it finds the data too short would fail.
    for (std::size_t n : {std::size_t{0}, std::size_t{2}, std::size_t{8}, full.size() - 1}) {
        EXPECT_FALSE(FlowDecode(144, FlowBytes(full.begin(), full.begin() + static_cast<long>(n)), r).Complete()) << n;
        EXPECT_EQ(r, before) << n;
    }
}

TEST(FlowDecoder, TheCalibrationBlockIsTheGeneralOneForEveryNumber) {
    // The same layout has to hold for each of these block numbers. The trace messages use
    // int{block} because a std::uint8_t would print as a character.
    for (std::uint8_t block : {std::uint8_t{0}, std::uint8_t{9}, std::uint8_t{19}, std::uint8_t{23}}) {
        DeviceRecord r;
        const FlowBytes data = FlowCat({{block, 0x20, 0x10, 57}, FlowFloat(4.0f), {48}, FlowFloat(5.0f), {49},
                                        FlowFloat(6.0f)});
        ASSERT_TRUE(FlowDecode(202, data, r).Complete()) << int{block};
        EXPECT_EQ(r.calBlock.blockNumber, block);
        EXPECT_EQ(r.calBlock.param1, 0x20);
        EXPECT_FLOAT_EQ(r.calBlock.value1, 4.0f) << int{block};
        // Compared with a fresh record, so anything written beside the general block shows up.
        EXPECT_EQ(r.blockSlots, DeviceRecord{}.blockSlots) << "no level slot";
        EXPECT_EQ(r.calDensities, DeviceRecord{}.calDensities);

        DeviceRecord echoed;
        // The echo of 201 carries the same block behind two more bytes, so both commands must fill
        // calBlock alike.
        ASSERT_TRUE(FlowDecode(201, FlowCat({{0xA5, 0x5A}, data}), echoed).Complete());
        EXPECT_EQ(echoed.calBlock, r.calBlock);
    }
}

TEST(FlowDecoder, TheFamilysCommandsAndNoOthers) {
    for (int command : {0, 1, 2, 6, 11, 12, 13, 14, 15, 16, 17, 18, 19, 33, 34, 35, 47, 48, 49, 128, 129, 132, 138,
                        139, 141, 142, 144, 145, 162, 163, 164, 165, 169, 172, 173, 181, 200, 201, 202, 238, 239, 244})
        EXPECT_NE(Decoder().Find(command), nullptr) << command;
    // Many of these numbers lie right beside a command of the family, such as 143 and 146 around
    // 144 and 145.
    for (int command : {3, 5, 7, 20, 36, 37, 40, 43, 46, 50, 127, 130, 143, 146, 166, 170, 174, 199, 203, 237, 240, 243,
                        245, 255}) {
        EXPECT_EQ(Decoder().Find(command), nullptr) << command;
        DeviceRecord r;
        // The outcome is left aside, as only the record counts here. The parentheses make 24 bytes
        // of 0x11, so a decoder that took the command would have data to store.
        FlowDecode(command, FlowBytes(24, 0x11), r);
        EXPECT_EQ(r, DeviceRecord{}) << command;
    }
}

TEST(FlowDecoder, TheNameplateIsTheLevelFamilysBytes) {
    DeviceRecord r;
    // Eight bytes of text, two groups of three bytes and eight more bytes of text, 22 in all. The
    // date is kept as its raw bytes.
    FlowBytes data = {'Z', 'H', 'A', 'N', 'G', ' ', ' ', ' ', 108, 3, 15, 109, 4, 16, 'F', '0', '1', ' ', ' ', ' ',
                      ' ', ' '};
    ASSERT_TRUE(FlowDecode(172, data, r).Complete());
    EXPECT_EQ(r.nameplate.manufactureDate, (std::array<std::uint8_t, 3>{108, 3, 15}));
    // The string is built from the bare pointer, so the stored text must end in a zero byte after
    // its eight characters. The padding spaces are kept.
    EXPECT_EQ(std::string(r.nameplate.displacerNo.data()), "F01     ");
}

}  // namespace
}  // namespace tvx::pages::flow
