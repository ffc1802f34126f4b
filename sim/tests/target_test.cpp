// The simulated target flowmeters (ulmarin, yorvant, zelvain) and the
// density displacer (vostrel) through the in-process host.
#include <gtest/gtest.h>

#include <vector>

#include "flow/flow_commands.h"
#include "host_transact.h"
#include "level/level_commands.h"
#include "target/target_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/model_host.h"

namespace tvx::sim {
namespace {

using plugin::testing::ModelHost;
// The model tests' transaction helpers and request builders.
using namespace testing;

const char* const kTargetModels[] = {"ulmarin", "yorvant", "zelvain"};

// The offset counts bytes from the start of the answer to the first byte of the float, so a value
// behind a one-byte unit sits one past that unit.
float FloatAt(const Bytes& data, std::size_t offset) { return wire::GetFloat(data, offset); }
// Five bytes, the unit code and then the float, which is why three pairs and a medium byte come to
// 3 * 5 + 1 = 16 in the 145 payload.
Bytes Pair(std::uint8_t unit, float value) { return Cat({unit}, Float(value)); }
// Byte 1 of the block 255 answer. The bounds-checked at() throws on an empty or short answer, so a
// refused read fails the test instead of yielding a stray value.
std::uint8_t DataVersion() { return Transact(202, Read(255)).data.at(1); }

TEST(TargetModels, TheTargetDataIsStoredAndEchoed) {
    for (const char* model : kTargetModels) {
        ModelHost host(model);
        const Bytes data = Cat(Cat(Pair(0, 998.2f), Pair(0, 0.6f)), Cat(Pair(1, 50.0f), {1}));
        ASSERT_EQ(data.size(), 16u);
        const Answer echo = Transact(145, Guarded(data));
        ASSERT_EQ(echo.code, rc::kSuccess) << model;
        EXPECT_EQ(echo.data, Guarded(data)) << model;
        // The values and the medium as written, in the instrument's units:
        // g/cm3 for the liquid, beta's and D's as they were.
        const Bytes held = Cat(Cat(Pair(91, 998.2f), Pair(0, 0.6f)), Cat(Pair(49, 50.0f), {1}));
        EXPECT_EQ(Transact(144).data, held) << model;
        // The same first unit, 0, comes back as 92 when the last byte is 0 and as 91 when it is 1,
        // so the second write covers the other branch of the conversion.
        const Bytes gas = Cat(Cat(Pair(0, 1.2f), Pair(0, 0.5f)), Cat(Pair(1, 80.0f), {0}));
        ASSERT_EQ(Transact(145, Guarded(gas)).code, rc::kSuccess) << model;
        EXPECT_EQ(Transact(144).data, Cat(Cat(Pair(92, 1.2f), Pair(0, 0.5f)), Cat(Pair(49, 80.0f), {0}))) << model;
    }
}

TEST(TargetModels, TheRecordStoreOfTheFlowPages) {
    for (const char* model : kTargetModels) {
        ModelHost host(model);
        const std::uint8_t version = DataVersion();
        // Three pairs of five bytes. With block number, index and byte 2 in front, the answer to
        // the read is 18 bytes long.
        const Bytes eleven = Cat(Cat(Pair(1, 20.0f), Pair(2, 998.0f)), Pair(3, 0.0f));
        // Point 2 is captured before point 3 is written, so the later comparison shows that the
        // index selects a separate record.
        const Bytes before = Transact(202, Read(11, 2)).data;
        ASSERT_EQ(Transact(201, Block(11, 3, 0, eleven)).code, rc::kSuccess) << model;
        EXPECT_EQ(Transact(202, Read(11, 3)).data, Cat({11, 3, 0}, eleven)) << model;
        EXPECT_EQ(Transact(202, Read(11, 2)).data, before) << model;

        ASSERT_EQ(Transact(201, Block(2, 1, 0, Cat({92}, Float(998.0f)))).code, rc::kSuccess) << model;
        // A record starts with block number, index and byte 2, so the payload begins at byte 3:
        // here the unit, with its float at bytes 4 to 7.
        const Bytes readTwo = Transact(202, Read(2)).data;
        EXPECT_EQ(readTwo.at(1), 1) << model;
        EXPECT_EQ(readTwo.at(3), 92) << model;
        EXPECT_FLOAT_EQ(FloatAt(readTwo, 4), 998.0f) << model;

        // Writes to these blocks are accepted, yet the version byte that DataVersion reads from
        // block 255 must stay as it was at the start.
        for (std::uint8_t block : {249, 255}) {
            ASSERT_EQ(Transact(201, Block(block)).code, rc::kSuccess) << model;
            EXPECT_EQ(DataVersion(), version) << model;
        }
        // The key travels in the index byte and the excitation code 19 in byte 2. The echo has two
        // guard bytes in front, so record byte 2 lands at 2 + 2 = 4. The code then reads back from
        // block 14, not from block 16.
        const Answer excitation = Transact(201, Block(16, hart::ExcitationWriteKey(), 19));
        ASSERT_EQ(excitation.code, rc::kSuccess) << model;
        EXPECT_EQ(excitation.data.at(4), 19) << "the code, byte 2 of the echoed record";
        EXPECT_EQ(Transact(202, Read(14)).data.at(3), 19) << model;

        ASSERT_EQ(Transact(201, Block(20, 0, 0, Pair(0, 1.25f))).code, rc::kSuccess);
        EXPECT_FLOAT_EQ(FloatAt(Transact(202, Read(20)).data, 4), 1.25f) << "K1 at data 4 to 7";
    }
}

TEST(TargetModels, CapacitanceConfigurationStateAndFinalValues) {
    ModelHost host("yorvant");
    // Command 33 answers six bytes per requested variable: code, unit and float. Two variables
    // give 12 bytes, with the floats at offsets 2 and 8.
    const Bytes before = Transact(33, {7, 8}).data;
    ASSERT_EQ(before.size(), 12u);
    EXPECT_EQ(before[1], target::kUnitPicofarad);
    EXPECT_FLOAT_EQ(FloatAt(before, 2), 120.0f);

    const Answer idle = Transact(246);
    ASSERT_EQ(idle.data.size(), target::kCapacitanceStateSize);
    EXPECT_EQ(idle.data[target::kCapacitanceStateByte], 0) << "before any 248";
    // The run started by 248 changes both the state byte, from 0 to 1, and the capacitance of
    // variable 7, from 120 to 100.
    EXPECT_EQ(Transact(248, pressure::GuardBytes()).data, pressure::GuardBytes());
    EXPECT_EQ(Transact(246).data[target::kCapacitanceStateByte], 1);
    const Bytes after = Transact(33, {7, 8}).data;
    EXPECT_FLOAT_EQ(FloatAt(after, 2), 100.0f);
    EXPECT_FLOAT_EQ(FloatAt(after, 8), 10.0f);

    // Installing a new configuration puts the state back to 0. The scripted result 4 shows up
    // after the next 248, so the order of set, read, start and read matters.
    target::CapacitanceConfig failing;
    failing.result = 4;
    target::SetCapacitanceConfig(host.State(), failing);
    EXPECT_EQ(Transact(246).data[target::kCapacitanceStateByte], 0);
    ASSERT_EQ(Transact(248, pressure::GuardBytes()).code, rc::kSuccess);
    EXPECT_EQ(Transact(246).data[target::kCapacitanceStateByte], 4);

    // One byte too many gets the same code as one too few, because the request length has to match
    // exactly.
    EXPECT_EQ(Transact(248, Cat(pressure::GuardBytes(), {0})).code, rc::kTooFewDataBytes);
    // Transact takes no host argument. The host built last is the one that answers, so this
    // request goes to ulmarin although yorvant is still in scope.
    ModelHost plain("ulmarin");
    EXPECT_EQ(Transact(248, pressure::GuardBytes()).code, rc::kNotImplemented) << "only the capacitive models";
}

TEST(TargetModels, DeviceVariablesWithTheScriptedSensorValue) {
    ModelHost host("ulmarin");
    level::ScriptSensorReadings(host.State(), {100.0f, 2300.0f});
    // The script advances once per command, not once per slot: the four slots of an answer agree,
    // and after the second entry the last reading, 2300, repeats.
    for (float expected : {100.0f, 2300.0f, 2300.0f}) {
        const Answer a = Transact(33, {4, 4, 4, 4});
        ASSERT_EQ(a.data.size(), 24u);
        for (std::size_t slot = 0; slot < 4; ++slot) EXPECT_FLOAT_EQ(FloatAt(a.data, 6 * slot + 2), expected) << slot;
    }
    // Slots follow the order of the request, so slot n has its unit at 6n + 1 and its value at 6n
    // + 2. Variable 2 is slot 3, hence bytes 19 and 20.
    const Answer mixed = Transact(33, {3, 4, 1, 2});
    ASSERT_EQ(mixed.data.size(), 24u);
    EXPECT_EQ(mixed.data[1], code::kUnitDegC);
    EXPECT_FLOAT_EQ(FloatAt(mixed.data, 8), 2300.0f);
    EXPECT_EQ(mixed.data[13], code::kUnitPercent);
    EXPECT_EQ(mixed.data[19], host.State().pvUnit);
    EXPECT_FLOAT_EQ(FloatAt(mixed.data, 20), host.State().pv);
    EXPECT_EQ(Transact(33, {5}).data.at(1), 43) << "the totalized flow in m3";
    EXPECT_EQ(Transact(33, {7}).code, rc::kInvalidSelection) << "no capacitances on a plain target";
    ModelHost capacitive("zelvain");
    EXPECT_EQ(Transact(33, {7, 8, 9, 11}).code, rc::kSuccess);
}

TEST(TargetModels, ZeroTrimTotalizerAndRefusals) {
    ModelHost host("ulmarin");
    host.State().pv = 12.5f;
    // The zero trim takes the current primary variable, 12.5, into block 9 and sets bit 0x20 in
    // byte 1 of block 0.
    ASSERT_EQ(Transact(43, {0, 0}).code, rc::kSuccess);
    EXPECT_EQ(Transact(202, Read(0)).data.at(1) & 0x20, 0x20);
    EXPECT_FLOAT_EQ(FloatAt(Transact(202, Read(9)).data, 4), 12.5f);
    EXPECT_EQ(Transact(143, pressure::GuardBytes()).data, pressure::GuardBytes());
    EXPECT_FLOAT_EQ(FloatAt(Transact(33, {5}).data, 2), 0.0f);

    // The plan hits the third 201 transaction. None has been sent earlier in this test, so the
    // loop index equals the transaction count.
    host.Model().refusals.refuse(201, rc::kAccessRestricted, 3);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(Transact(201, Block(3, static_cast<std::uint8_t>(i))).ok, i == 3 ? 0 : 1) << i;

    Bytes wrongGuard = Guarded(Cat(Cat(Pair(0, 998.2f), Pair(0, 0.6f)), Cat(Pair(1, 50.0f), {1})));
    // Inverting one guard byte leaves length and payload valid, so the guard is the sole reason
    // for the refusal.
    wrongGuard[0] ^= 0xFF;
    const Bytes stored = Transact(144).data;
    struct Case {
        int command;
        Bytes request;
        std::uint8_t code;
    };
    const Case cases[] = {
        {145, wrongGuard, rc::kInvalidSelection},
        {145, Guarded(Bytes(15, 0)), rc::kTooFewDataBytes},
        {201, Block(5, 16), rc::kInvalidSelection},
        {202, Read(11, 10), rc::kInvalidSelection},
        {201, Block(26), rc::kInvalidSelection},
    };
    for (const Case& c : cases) EXPECT_EQ(Transact(c.command, c.request).code, c.code) << c.command;
    EXPECT_EQ(Transact(144).data, stored);

    host.State().writeProtect = 1;
    for (int command : {145, 201, 43}) {
        // The 145 and 201 requests are well formed and 43 is sent empty; with protection on, each
        // has to answer the protection code.
        const Bytes request = command == 145 ? Guarded(Bytes(16, 0)) : command == 201 ? Block(3) : Bytes{};
        EXPECT_EQ(Transact(command, request).code, rc::kWriteProtected) << command;
    }
    ModelHost capacitive("yorvant");
    // Protection belongs to the state of one host, so it is set again here. The reads below also
    // run against this protected yorvant, which knows 246.
    capacitive.State().writeProtect = 1;
    EXPECT_EQ(Transact(248, pressure::GuardBytes()).code, rc::kWriteProtected);
    for (int read : {144, 246}) EXPECT_EQ(Transact(read).code, rc::kSuccess) << read;
    EXPECT_EQ(Transact(202, Read(0)).code, rc::kSuccess);
}

TEST(DensityDisplacerModel, CompensationBlocksAndTheBridgeSensor) {
    ModelHost host("vostrel");
    const Bytes eleven = Cat(Cat(Pair(32, 80.0f), Pair(91, 1.02f)), Pair(91, 0.71f));
    ASSERT_EQ(Transact(201, Block(11, 9, 0, eleven)).code, rc::kSuccess);
    EXPECT_EQ(Transact(202, Read(11, 9)).data, Cat({11, 9, 0}, eleven));
    // Index 9 was just accepted and 10 is refused, which pins the upper end of the block 11 index.
    EXPECT_EQ(Transact(202, Read(11, 10)).code, rc::kInvalidSelection);
    ASSERT_EQ(Transact(201, Block(4, 6)).code, rc::kSuccess);
    EXPECT_EQ(Transact(202, Read(4)).data.at(1), 6) << "block 4 holds the count";
    level::DisplacerRecord interface;
    interface.measureType = 1;
    level::SetDisplacer(host.State(), interface);
    EXPECT_EQ(Transact(144).data.at(15), 1);

    // The sensor reading depends on the excitation code written next: with code 40 the expected
    // value is 2.5 + 5 * 40 = 202.5.
    ASSERT_EQ(Transact(142, Guarded(Cat(Bytes(7, 0), Cat(Float(625.0f), Float(-625.0f))))).code, rc::kSuccess);
    ASSERT_EQ(Transact(201, Block(16, hart::ExcitationWriteKey(), 40)).code, rc::kSuccess);
    EXPECT_FLOAT_EQ(FloatAt(Transact(33, {4}).data, 2), 2.5f + 5.0f * 40);
}

}  // namespace
}  // namespace tvx::sim
