// The simulated vibration transmitter (kalvent) through the in-process host
// of the plug-in tests.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "host_transact.h"
#include "tvx/plugin/testing/model_host.h"
#include "vibration/vibration_commands.h"

namespace tvx::sim {
namespace {

using plugin::testing::ModelHost;
// The model tests' transaction helpers and request builders.
using namespace testing;

// Builds a 149 request of nine bytes: two guard bytes, the kind, the index, a 0 and the float in
// bytes 5 to 8. Kinds 1 and 2 store the float as a limit of the type given by the index. Kind 0
// stores the index itself.
Bytes Setting(std::uint8_t kind, std::uint8_t index, float value) {
    return Guarded(Cat({kind, index, 0}, Float(value)));
}
Bytes BlockRead(std::uint8_t block, std::uint8_t p1, std::uint8_t p2) { return Guarded({block, p1, p2}); }

TEST(VibrationModel, ALimitOfOneTypeIsWrittenAndReadAlone) {
    ModelHost host("kalvent");
    // Taken before the write to type 2, so that the comparison further down would show a write
    // that spilled into type 1.
    const Bytes before1 = Transact(148, {1, 1}).data;
    const Bytes write = Setting(2, 2, 12.5f);
    EXPECT_EQ(Transact(149, write).data, write);
    const Answer two = Transact(148, {1, 2});
    // The size is asserted first because the checks below index into the answer. The limit of kind
    // 1 starts at byte 3 and that of kind 2 at byte 8, five bytes on.
    ASSERT_EQ(two.data.size(), 17u);
    EXPECT_EQ(two.data[0], 1);
    EXPECT_EQ(two.data[1], 2);
    EXPECT_FLOAT_EQ(FloatAt(two.data, 8), 12.5f) << "kind 2 is the alarm upper limit";
    EXPECT_EQ(Transact(148, {1, 1}).data, before1) << "type 1 stays";

    ASSERT_EQ(Transact(149, Setting(1, 2, 7.25f)).code, rc::kSuccess);
    EXPECT_FLOAT_EQ(FloatAt(Transact(148, {1, 2}).data, 3), 7.25f);
    // Kind 0 selects a type: index 3 comes back as the second byte of a 148 read of page 0. The
    // float is sent only to keep the request at its nine bytes.
    ASSERT_EQ(Transact(149, Setting(0, 3, 0.0f)).code, rc::kSuccess);
    EXPECT_EQ(Transact(148, {0, 0}).data, (Bytes{0, 3}));
}

TEST(VibrationModel, BadSettingRequestsAnswerTwoOrFiveAndChangeNothing) {
    ModelHost host("kalvent");
    const Bytes before = Transact(148, {1, 0}).data;
    Bytes wrongGuard = Setting(1, 0, 3.0f);
    // Flipping the second guard byte leaves length, kind and index valid, so only the guard can be
    // the reason for the refusal.
    wrongGuard[1] ^= 0xFF;
    struct Case {
        int command;
        Bytes request;
        std::uint8_t code;
    };
    // Types run from 0 to 3, so index 4 is refused both in a read and in a write. A wrong length
    // answers kTooFewDataBytes even when the request is too long, as with three bytes for 148 or
    // ten for 149.
    const Case cases[] = {
        {148, {1, 4}, rc::kInvalidSelection},
        {148, {2, 0}, rc::kInvalidSelection},
        {148, {1}, rc::kTooFewDataBytes},
        {148, {1, 0, 0}, rc::kTooFewDataBytes},
        {149, Setting(4, 0, 3.0f), rc::kInvalidSelection},
        {149, Setting(1, 4, 3.0f), rc::kInvalidSelection},
        {149, Setting(1, 0, std::numeric_limits<float>::infinity()), rc::kInvalidSelection},
        {149, wrongGuard, rc::kInvalidSelection},
        {149, Cat(Setting(1, 0, 3.0f), {0}), rc::kTooFewDataBytes},
    };
    for (const Case& c : cases) EXPECT_EQ(Transact(c.command, c.request).code, c.code) << c.command;
    // Type 0 is compared because the refused writes with a valid index aim at it.
    EXPECT_EQ(Transact(148, {1, 0}).data, before);
}

TEST(VibrationModel, AmplitudeBlocksAreKeptPerTypeAndPoint) {
    ModelHost host("kalvent");
    // Three groups of a leading byte and a float make 15 bytes. After the block number and its two
    // parameters the answer is 18 bytes long, with floats at 4, 9 and 14.
    const Bytes pairs = Cat(Cat({1}, Float(0.5f)), Cat(Cat({2}, Float(10.0f)), Cat({3}, Float(0.0f))));
    ASSERT_EQ(Transact(201, Block(4, 2, 3, pairs)).code, rc::kSuccess);
    // Same point 2 but type 1, with other values: if the store were keyed by the point alone, this
    // write would replace what type 3 has just received.
    ASSERT_EQ(Transact(201, Block(4, 2, 1, Cat(Cat({1}, Float(0.7f)), Cat({2}, Float(14.0f))))).code, rc::kSuccess);
    const Bytes p23 = Transact(202, BlockRead(4, 2, 3)).data;
    ASSERT_EQ(p23.size(), 18u);
    EXPECT_EQ(p23[1], 2);
    EXPECT_EQ(p23[2], 3);
    EXPECT_FLOAT_EQ(FloatAt(p23, 4), 0.5f);
    EXPECT_FLOAT_EQ(FloatAt(p23, 9), 10.0f);
    EXPECT_FLOAT_EQ(FloatAt(Transact(202, BlockRead(4, 2, 1)).data, 4), 0.7f) << "type 1 keeps its own point";
    EXPECT_FLOAT_EQ(FloatAt(Transact(202, BlockRead(4, 0, 3)).data, 4), 0.0f) << "another point is empty";

    // In block 1 the first parameter is the stored value and the second is the type it belongs to.
    // Writing (3, 2) makes a read for type 2 answer 3 in byte 1, while type 0 still answers 0.
    ASSERT_EQ(Transact(201, Block(1, 3, 2)).code, rc::kSuccess);
    EXPECT_EQ(Transact(202, BlockRead(1, 0, 2)).data.at(1), 3);
    EXPECT_EQ(Transact(202, BlockRead(1, 0, 0)).data.at(1), 0);
    ASSERT_EQ(Transact(201, Block(2, 0, 1, Cat({1}, Float(25.0f)))).code, rc::kSuccess);
    EXPECT_FLOAT_EQ(FloatAt(Transact(202, BlockRead(2, 0, 1)).data, 4), 25.0f);

    // Read after the data writes above, so the comparison covers only blocks 250, 254 and 255,
    // which are accepted without moving the version.
    const std::uint8_t version = DataVersion();
    for (std::uint8_t block : {250, 254, 255}) {
        ASSERT_EQ(Transact(201, Block(block, 0, 2)).code, rc::kSuccess) << int{block};
        EXPECT_EQ(DataVersion(), version) << int{block};
    }
    // The first value past each range: point 5 and type 4 in block 4, and type 4 in block 1.
    for (const Bytes& bad : {BlockRead(4, 5, 0), BlockRead(4, 0, 4), BlockRead(1, 0, 4)})
        EXPECT_EQ(Transact(202, bad).code, rc::kInvalidSelection);
    EXPECT_EQ(Transact(201, Block(4, 5, 0, pairs)).code, rc::kInvalidSelection);
}

TEST(VibrationModel, TheSensorValueFollowsItsScriptOnePerCommand) {
    ModelHost host("kalvent");
    vibration::ScriptSensorValues(host.State(), {1.23456f, 2.5f});
    // The script holds two values and three commands are sent: the last value repeats once the
    // script has run out.
    for (float expected : {1.23456f, 2.5f, 2.5f}) {
        const Answer a = Transact(33, {4, 4, 4, 4});
        ASSERT_EQ(a.data.size(), 24u);
        // Each slot takes six bytes: variable, unit and float, so slot 3 has its float at 6 * 3 +
        // 2 = 20. All four slots carry the same value, which shows that a script step is used up
        // per command and not per slot.
        for (std::size_t slot = 0; slot < 4; ++slot) EXPECT_FLOAT_EQ(FloatAt(a.data, 6 * slot + 2), expected) << slot;
    }
    const Answer mixed = Transact(33, {2, 0, 1, 4});
    ASSERT_EQ(mixed.data.size(), 24u);
    EXPECT_EQ(mixed.data[0], 2);
    EXPECT_EQ(mixed.data[1], vibration::kUnitMmPerSecond);
    EXPECT_FLOAT_EQ(FloatAt(mixed.data, 2), host.State().pv);
    EXPECT_EQ(mixed.data[7], code::kUnitMilliamp);
    EXPECT_EQ(mixed.data[13], code::kUnitPercent);
    EXPECT_EQ(mixed.data[18], 4);
    EXPECT_FLOAT_EQ(FloatAt(mixed.data, 20), 2.5f);
    EXPECT_EQ(Transact(33, {5}).code, rc::kInvalidSelection);
}

TEST(VibrationModel, ZeroGoesIntoBlockNineAndTheKeysAndOutputBlockAreLumvarsForm) {
    ModelHost host("kalvent");
    host.State().pv = 0.75f;
    // Command 43 moves the present value into block 9 as the zero and leaves the present value at
    // 0, so 0.75 must turn up in the block.
    ASSERT_EQ(Transact(43).code, rc::kSuccess);
    EXPECT_FLOAT_EQ(FloatAt(Transact(202, Read(9)).data, 4), 0.75f);
    EXPECT_FLOAT_EQ(host.State().pv, 0.0f);

    // Two guard bytes, five bytes, a float, one byte and a second float add up to 16, and the
    // answer must repeat them unchanged.
    const Bytes sixteen = Guarded(Cat(Cat({1, 2, 3, 4, 5}, Cat(Float(1.5f), {1})), Float(0.02f)));
    EXPECT_EQ(Transact(238, sixteen).data, sixteen);
    EXPECT_EQ(Transact(244).data.at(0), 0x16);
}

TEST(VibrationModel, WriteProtectionRefusesTheWritesAndLeavesTheReads) {
    ModelHost host("kalvent");
    host.State().writeProtect = 1;
    EXPECT_EQ(Transact(149, Setting(1, 0, 3.0f)).code, rc::kWriteProtected);
    EXPECT_EQ(Transact(201, Block(4, 0, 0)).code, rc::kWriteProtected);
    EXPECT_EQ(Transact(238, Guarded(Cat({1, 2, 3, 4, 5}, Cat(Float(1.5f), {1})))).code, rc::kWriteProtected);
    // Round brackets matter here: Bytes(11, 1) is eleven bytes of value 1, whereas braces would
    // give the two bytes 11 and 1.
    EXPECT_EQ(Transact(129, Bytes(11, 1)).code, rc::kWriteProtected);
    EXPECT_EQ(Transact(148, {1, 0}).code, rc::kSuccess);
    EXPECT_EQ(Transact(202, BlockRead(4, 0, 0)).code, rc::kSuccess);
}

}  // namespace
}  // namespace tvx::sim
