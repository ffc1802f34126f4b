// The simulated displacer level transmitter (nalbet) and float flowmeter
// (wendrik) through the in-process host of the plug-in tests.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "flow/flow_commands.h"
#include "host_transact.h"
#include "level/level_commands.h"
#include "tvx/plugin/testing/model_host.h"

namespace tvx::sim {
namespace level_flow_test {
namespace {

using plugin::testing::ModelHost;
// The model tests' transaction helpers and request builders.
using namespace testing;

const char* const kLevelAndFlow[] = {"nalbet", "wendrik"};

TEST(LevelModels, IdentityRevisionProtectionUnitAndVersionAreSetPerTest) {
    for (const char* model : kLevelAndFlow) {
        ModelHost host(model);
        const Answer id = Transact(0);
        ASSERT_EQ(id.ok, 1) << model;
        EXPECT_EQ(id.data.at(1), 0xC5) << model;
        // Set after a first command 0 has been answered. The later answers must carry the new
        // values, so they are built from the present state and not from a copy taken when the host
        // was made.
        host.State().identity.softwareRevision = 0x22;
        host.State().writeProtect = 1;
        host.State().pvUnit = level::kUnitCentimetre;
        pressure::SetFirmwareByte(host.State(), 0x31);
        level::SetCalFlags(host.State(), 0x18, 0x10);
        EXPECT_EQ(Transact(0).data.at(6), 0x22) << model;
        EXPECT_EQ(Transact(15).data.at(15), 1) << model;
        EXPECT_EQ(Transact(1).data.at(0), level::kUnitCentimetre) << model;
        EXPECT_EQ(DataVersion(), 0x31) << model;
        // Bytes 1 and 2 of block 0 are the two calibration flag bytes, in the order in which
        // SetCalFlags took them. The size is asserted before the bytes are indexed.
        const Bytes zero = Transact(202, Read(0)).data;
        ASSERT_GE(zero.size(), 3u);
        EXPECT_EQ(zero[1], 0x18) << model;
        EXPECT_EQ(zero[2], 0x10) << model;
    }
}

TEST(LevelModels, AlarmLimitsAreEchoedAndReadBack) {
    for (const char* model : kLevelAndFlow) {
        ModelHost host(model);
        // Two pairs of unit and float behind the two guard bytes. The echo repeats all twelve; the
        // answer to 138 has the ten data bytes alone, so its units are at 0 and 5 and its floats
        // at 1 and 6.
        const Bytes write = Guarded(Cat(Pair(57, 90.0f), Pair(57, 10.0f)));
        const Answer echo = Transact(139, write);
        ASSERT_EQ(echo.code, rc::kSuccess) << model;
        EXPECT_EQ(echo.data, write) << model;
        const Answer read = Transact(138);
        ASSERT_EQ(read.data.size(), 10u) << model;
        EXPECT_EQ(read.data[0], 57);
        EXPECT_FLOAT_EQ(FloatAt(read.data, 1), 90.0f);
        EXPECT_EQ(read.data[5], 57);
        EXPECT_FLOAT_EQ(FloatAt(read.data, 6), 10.0f);
    }
}

TEST(LevelModels, CalibrationBlocksOfTheLevelPagesAreKept) {
    for (const char* model : kLevelAndFlow) {
        ModelHost host(model);
        // Kept for the end of the loop, where writes to the high block numbers must leave this
        // byte as it was.
        const std::uint8_t version = DataVersion();
        const Bytes nine = Cat(Pair(0, 800.0f), Pair(0, 750.0f));
        ASSERT_EQ(Transact(201, Block(9, 0, 0, nine)).code, rc::kSuccess) << model;
        Bytes expected = Cat({9, 0, 0}, nine);
        // A block is answered at its full length of 18 bytes whatever the write supplied. Here 3
        // header bytes and 10 data bytes make 13, and the remaining five are expected as zeros.
        expected.resize(18, 0);
        EXPECT_EQ(Transact(202, Read(9)).data, expected) << model;

        // Block 23: the calibration light density and density.
        const Bytes densities = Cat(Cat({0}, Float(0.85f)), Cat({0}, Float(1.05f)));
        // A zero byte and a float have the same layout as a pair, so the two densities land at
        // offsets 4 and 9.
        ASSERT_EQ(Transact(201, Block(23, 0, 0, densities)).code, rc::kSuccess) << model;
        const Bytes read = Transact(202, Read(23)).data;
        ASSERT_EQ(read.size(), 18u);
        EXPECT_FLOAT_EQ(FloatAt(read, 4), 0.85f);
        EXPECT_FLOAT_EQ(FloatAt(read, 9), 1.05f);

        // Blocks 2, 4 and 17 to 25 are plain blocks; 5, 11 and 13 hold one
        // record per point.
        for (std::uint8_t block : {2, 4, 17, 20, 25}) {
            // The byte after the block number is stored as plain content in these blocks, so 3
            // comes back at offset 1. In the blocks with one record per point the same byte
            // selects the point.
            ASSERT_EQ(Transact(201, Block(block, 3, 0, Pair(0, 1.0f))).code, rc::kSuccess) << model << " " << int{block};
            EXPECT_EQ(Transact(202, Read(block)).data.at(1), 3) << model << " " << int{block};
        }
        for (std::uint8_t block : {5, 11, 13}) {
            // Point 15 is the last of sixteen. Reading point 0 afterwards must still give 0, which
            // shows that the write did not land in a record shared by the points.
            ASSERT_EQ(Transact(201, Block(block, 15, 0, Pair(0, 2.5f))).code, rc::kSuccess) << model;
            EXPECT_FLOAT_EQ(FloatAt(Transact(202, Read(block, 15)).data, 4), 2.5f) << model << " " << int{block};
            EXPECT_FLOAT_EQ(FloatAt(Transact(202, Read(block, 0)).data, 4), 0.0f) << model << " " << int{block};
        }

        // Writes to these blocks are answered with success, yet the version byte must not move.
        // Block 255 matters most, as a read of it is how the version is obtained from elvaro.
        for (std::uint8_t block : {249, 251, 254, 255}) {
            ASSERT_EQ(Transact(201, Block(block, 0x77)).code, rc::kSuccess) << model << " " << int{block};
            EXPECT_EQ(DataVersion(), version) << model << " " << int{block};
        }
    }
}

TEST(LevelModels, LimitCalibrationStoresTheLevelAndTheValueSentInMillimetres) {
    struct Case {
        std::uint8_t command;
        // The block in which the command records its two values.
        std::uint8_t block;
        // The mark the command leaves in the first flag byte of block 0.
        std::uint8_t bit;
    };
    for (const Case& c : {Case{130, 7, 0x08}, Case{131, 6, 0x10}}) {
        // A new instrument for each command, so the flag byte can be compared with a single bit;
        // on a shared one the second command would find the first one's bit set too.
        ModelHost host("nalbet");
        // The PV and the value sent are both in metres while the block holds millimetres: 0.9
        // becomes 900 and 1.25 becomes 1250. The echo keeps the unit and value as they were sent.
        host.State().pvUnit = level::kUnitMetre;
        host.State().pv = 0.9f;
        const Bytes request = Pair(level::kUnitMetre, 1.25f);
        const Answer a = Transact(c.command, request);
        ASSERT_EQ(a.code, rc::kSuccess) << int{c.command};
        EXPECT_EQ(a.data, request);
        EXPECT_EQ(Transact(202, Read(0)).data.at(1), c.bit);
        const Bytes block = Transact(202, Read(c.block)).data;
        ASSERT_EQ(block.size(), 18u);
        EXPECT_FLOAT_EQ(FloatAt(block, 4), 900.0f) << "the level measured, in mm";
        EXPECT_FLOAT_EQ(FloatAt(block, 9), 1250.0f) << "the value sent, in mm";
    }
}

TEST(LevelModels, ReadingsByModeFollowTheirSequenceAndRepeatTheLast) {
    ModelHost host("nalbet");
    // Two readings for three requests: the third must give 851 again, since a finished sequence
    // holds its last value and does not start over or fall back to the PV.
    level::ScriptModeReadings(host.State(), level::kModeFixedPoint, {850.0f, 851.0f});
    for (float expected : {850.0f, 851.0f, 851.0f}) {
        // The six answer bytes are the mode, one more byte and the float, which therefore starts
        // at offset 2.
        const Answer a = Transact(200, {level::kModeFixedPoint});
        ASSERT_EQ(a.data.size(), 6u);
        EXPECT_EQ(a.data[0], level::kModeFixedPoint);
        EXPECT_FLOAT_EQ(FloatAt(a.data, 2), expected);
    }
    // Mode 0 without a sequence: the level in mm from the PV in its unit.
    host.State().pvUnit = level::kUnitCentimetre;
    // 42 cm are 420 mm. The fixed-point sequence set above belongs to its own mode and does not
    // affect this reading.
    host.State().pv = 42.0f;
    EXPECT_FLOAT_EQ(FloatAt(Transact(200, {level::kModeLevel}).data, 2), 420.0f);
    level::ScriptModeReadings(host.State(), level::kModeTemperatureSensor, {1500.0f});
    EXPECT_FLOAT_EQ(FloatAt(Transact(200, {level::kModeTemperatureSensor}).data, 2), 1500.0f);
    // Mode 1 is refused outright, in contrast to a known mode without a sequence, which still
    // answers with a reading.
    EXPECT_EQ(Transact(200, {1}).code, rc::kInvalidSelection);
}

TEST(LevelModels, DeviceVariablesZeroToEightWithTheirUnits) {
    for (const char* model : kLevelAndFlow) {
        ModelHost host(model);
        // Each variable takes six bytes: code, unit and float. Four of them make 24 and keep the
        // order of the request, so the entries start at 0, 6, 12 and 18 and their units are at 1,
        // 7, 13 and 19.
        const Answer a = Transact(33, {4, 0, 1, 2});
        ASSERT_EQ(a.data.size(), 24u) << model;
        EXPECT_EQ(a.data[0], 4);
        EXPECT_EQ(a.data[1], pressure::kUnitMillivolt) << "variable 4 reads the sensor front end in mV";
        EXPECT_EQ(a.data[7], code::kUnitMilliamp);
        EXPECT_EQ(a.data[13], code::kUnitPercent);
        // Variable 2 is in the PV's unit, so the expected value is taken from the state and the
        // check holds for both models.
        EXPECT_EQ(a.data[19], host.State().pvUnit);
        const Answer b = Transact(33, {3, 5, 6, 8});
        ASSERT_EQ(b.data.size(), 24u) << model;
        EXPECT_EQ(b.data[1], code::kUnitDegC);
        EXPECT_EQ(Transact(33, {9}).code, rc::kInvalidSelection) << model;
    }
}

TEST(LevelModels, DisplacerRecordAndNameplateAreStoredAndEchoed) {
    ModelHost host("nalbet");
    // Three pairs and a last byte: 5 + 5 + 5 + 1 = 16, and 18 with the guard. The write is echoed
    // with the guard and read back without it.
    const Bytes record = Cat(Cat(Pair(49, 356.0f), Pair(91, 0.8f)), Cat(Pair(91, 1.0f), {1}));
    const Bytes write = Guarded(record);
    ASSERT_EQ(write.size(), 18u);
    EXPECT_EQ(Transact(145, write).data, write);
    EXPECT_EQ(Transact(144).data, record);

    // 22 bytes in all: eight of text padded with spaces, six numbers, then eight more of text. The
    // nameplate is sent without a guard, so request, echo and read are the same bytes.
    Bytes nameplate = {'Z', 'H', 'A', 'N', 'G', ' ', ' ', ' ', 8, 2, 14, 9, 0, 0, 'D', '1', '2', ' ', ' ', ' ', ' ', ' '};
    EXPECT_EQ(Transact(173, nameplate).data, nameplate);
    EXPECT_EQ(Transact(172).data, nameplate);
}

TEST(LevelModels, WriteProtectionRefusesTheWritesAndLeavesTheReads) {
    for (const char* model : kLevelAndFlow) {
        ModelHost host(model);
        host.State().writeProtect = 1;
        // Parentheses are needed here: they ask for as many spaces as the nameplate is long, while
        // braces would make a list of two bytes.
        const Bytes nameplate(level::kNameplateSize, ' ');
        struct Write {
            int command;
            Bytes request;
        };
        // One table serves both models. The 145 carries sixteen data bytes, which is the record
        // length of the displacer transmitter as well as of the flowmeter.
        const Write writes[] = {
            {201, Block(9)},
            {139, Guarded(Cat(Pair(57, 90.0f), Pair(57, 10.0f)))},
            {145, Guarded(Cat(Cat({0}, Pair(91, 1.0f)), Cat(Pair(91, 7.9f), Pair(0, 0.0f))))},
            {173, nameplate},
            {129, Bytes(11, 1)},
            {238, Guarded(Cat({1, 2, 3, 4, 5}, Cat(Float(1.0f), {0})))},
            {35, Cat({49}, Cat(Float(800.0f), Float(0.0f)))},
        };
        for (const Write& w : writes) EXPECT_EQ(Transact(w.command, w.request).code, rc::kWriteProtected) << model << " " << w.command;
        // The flowmeter keeps two medium records and is given a selector byte to choose one; the
        // level transmitter has a single record and is read without data.
        const Bytes selector = std::string(model) == "wendrik" ? Bytes{0} : Bytes{};
        EXPECT_EQ(Transact(144, selector).code, rc::kSuccess) << model;
        EXPECT_EQ(Transact(172).code, rc::kSuccess) << model;
        EXPECT_EQ(Transact(138).code, rc::kSuccess) << model;
    }
}

TEST(LevelModels, BadRequestsAnswerFiveOrTwoAndChangeNothing) {
    ModelHost host("nalbet");
    const Bytes limits = Cat(Pair(57, 90.0f), Pair(57, 10.0f));
    // The limits as they stand before the first bad request. All cases run on this one host, so a
    // single comparison at the end covers each of them.
    const Bytes before = Transact(138).data;
    struct Case {
        int command;
        Bytes request;
        std::uint8_t code;
    };
    // The bad requests are made from a valid one with one thing altered each, the guard or the
    // length, so the expected code has a single cause.
    Bytes wrongGuard = Guarded(limits);
    wrongGuard[0] ^= 0xFF;
    Bytes shortWrite = Guarded(limits);
    shortWrite.pop_back();
    // The length has to match exactly: one byte more and one byte less both answer
    // kTooFewDataBytes, as does command 238 with a further float after its twelve bytes. Points
    // run from 0 to 15, so index 16 is the first one refused, for the write of block 5 and the
    // read of block 13 alike. Block 26 is refused as a whole.
    const Case cases[] = {
        {139, Cat(Guarded(limits), {0}), rc::kTooFewDataBytes},
        {139, shortWrite, rc::kTooFewDataBytes},
        {139, wrongGuard, rc::kInvalidSelection},
        {139, Guarded(Cat(Pair(57, std::numeric_limits<float>::quiet_NaN()), Pair(57, 10.0f))), rc::kInvalidSelection},
        {145, Guarded(Bytes(15, 0)), rc::kTooFewDataBytes},
        {173, Bytes(21, ' '), rc::kTooFewDataBytes},
        {238, Cat(Guarded(Cat({1, 2, 3, 4, 5}, Cat(Float(1.0f), {0}))), Float(0.5f)), rc::kTooFewDataBytes},
        {201, Block(5, 16), rc::kInvalidSelection},
        {202, Read(13, 16), rc::kInvalidSelection},
        {201, Block(26), rc::kInvalidSelection},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Transact(c.command, c.request).code, c.code) << c.command;
    }
    EXPECT_EQ(Transact(138).data, before) << "no refused write changed the limits";
}

TEST(LevelModels, TheOutputBlockTakesTheUserUnitAlone) {
    for (const char* model : kLevelAndFlow) {
        ModelHost host(model);
        // Two guard bytes, five codes, a float and a last byte make twelve.
        const Bytes twelve = Guarded(Cat({7, 1, 2, 3, 26}, Cat(Float(0.5f), {1})));
        EXPECT_EQ(Transact(238, twelve).data, twelve) << model;
        const Answer read = Transact(239);
        ASSERT_GE(read.data.size(), 11u) << model;
        // The answer to 239 has one byte of its own in front, so its bytes 1 to 10 are compared
        // with the request after the two guard bytes. The size asserted above keeps the iterators
        // inside the answer.
        EXPECT_EQ(Bytes(read.data.begin() + 1, read.data.begin() + 11), Bytes(twelve.begin() + 2, twelve.end())) << model;
    }
}

TEST(LevelModels, ARefusalPlanFailsExactlyThePlannedTransaction) {
    ModelHost host("nalbet");
    // The count of 2 lets the first 144 pass and refuses the second; the third passes again, so
    // the plan does not stay active.
    host.Model().refusals.refuse(144, rc::kAccessRestricted, 2);
    EXPECT_EQ(Transact(144).ok, 1);
    const Answer second = Transact(144);
    EXPECT_EQ(second.ok, 0);
    EXPECT_EQ(second.code, rc::kAccessRestricted);
    EXPECT_EQ(Transact(144).ok, 1);
}

// ---- The float flowmeter ----

TEST(FlowModels, TheMediumRecordOfEitherSelectorAndItsWrite) {
    ModelHost host("wendrik");
    flow::MediumData gas;
    gas.mediumType = flow::kGas;
    // Makes gas the medium in use, so that the liquid record is asked for while the instrument
    // runs on the other one.
    flow::SetMedium(host.State(), gas);
    // The selector decides which record is returned, but byte 1 still names the medium in use,
    // here gas. A caller cannot take that byte as a confirmation of its selector.
    const Answer liquid = Transact(144, {flow::kLiquid});
    ASSERT_EQ(liquid.data.size(), 17u);
    EXPECT_EQ(liquid.data[0], flow::kMediumFirstByte);
    EXPECT_EQ(liquid.data[1], flow::kGas) << "the instrument's medium";
    EXPECT_EQ(liquid.data[2], level::kUnitGramPerCm3);
    EXPECT_FLOAT_EQ(FloatAt(liquid.data, 3), 0.998f);
    EXPECT_EQ(liquid.data[7], level::kUnitGramPerCm3);
    EXPECT_FLOAT_EQ(FloatAt(liquid.data, 8), 7.9f);

    const Answer gasRecord = Transact(144, {flow::kGas});
    ASSERT_EQ(gasRecord.data.size(), 17u);
    EXPECT_EQ(gasRecord.data[2], flow::kUnitKgPerM3);
    EXPECT_EQ(gasRecord.data[7], flow::kUnitMpa);
    EXPECT_EQ(gasRecord.data[12], flow::kUnitKelvin);
    EXPECT_FLOAT_EQ(FloatAt(gasRecord.data, 13), 293.15f);

    // Two guard bytes, the medium type and three pairs: 2 + 1 + 15 = 18. The type decides which
    // record is replaced and also becomes the medium in use, so byte 1 changes from gas to liquid
    // in the next read.
    const Bytes write = Guarded(Cat(Cat({flow::kLiquid}, Pair(91, 0.85f)), Cat(Pair(91, 2.7f), Pair(0, 0.0f))));
    ASSERT_EQ(write.size(), 18u);
    EXPECT_EQ(Transact(145, write).data, write);
    const Answer after = Transact(144, {flow::kLiquid});
    EXPECT_EQ(after.data[1], flow::kLiquid);
    EXPECT_FLOAT_EQ(FloatAt(after.data, 3), 0.85f);
    EXPECT_FLOAT_EQ(FloatAt(after.data, 8), 2.7f);
    EXPECT_FLOAT_EQ(FloatAt(Transact(144, {flow::kGas}).data, 3), 1.29f) << "the gas record stays";

    EXPECT_EQ(Transact(144, {2}).code, rc::kInvalidSelection);
    Bytes unknown = write;
    // Index 2 is the first byte behind the two guard bytes, the medium type. The rest of the
    // request stays valid, so the refusal comes from the type 2 alone.
    unknown[2] = 2;
    EXPECT_EQ(Transact(145, unknown).code, rc::kInvalidSelection);
    EXPECT_EQ(Transact(144, {0}).data[1], flow::kLiquid) << "a refused write changes nothing";
}

TEST(FlowModels, TotalizerResetAndZeroTrimIntoBlockNine) {
    ModelHost host("wendrik");
    // Two bytes are the right length for a reset, so these are refused for their content, and the
    // count of resets must stay at 0.
    EXPECT_EQ(Transact(143, Bytes{0, 0}).code, rc::kInvalidSelection);
    EXPECT_EQ(flow::TotalizerResets(host.State()), 0u);
    const Answer reset = Transact(143, pressure::GuardBytes());
    ASSERT_EQ(reset.code, rc::kSuccess);
    EXPECT_EQ(reset.data, pressure::GuardBytes());
    EXPECT_EQ(flow::TotalizerResets(host.State()), 1u);
    EXPECT_FLOAT_EQ(FloatAt(Transact(33, {flow::kTotalizerVariable}).data, 2), 0.0f);

    // The PV must be set before command 43, because the trim moves it: block 9 receives the 0.25
    // and the PV itself becomes 0.
    host.State().pv = 0.25f;
    ASSERT_EQ(Transact(43).code, rc::kSuccess);
    const Bytes nine = Transact(202, Read(9)).data;
    ASSERT_EQ(nine.size(), 18u);
    EXPECT_FLOAT_EQ(FloatAt(nine, 4), 0.25f);
    // Masked so that the test asks just for the trim's bit and does not depend on other flags in
    // the same byte.
    EXPECT_EQ(Transact(202, Read(0)).data.at(1) & 0x20, 0x20);
    EXPECT_FLOAT_EQ(host.State().pv, 0.0f);
}

}  // namespace
}  // namespace level_flow_test
}  // namespace tvx::sim
