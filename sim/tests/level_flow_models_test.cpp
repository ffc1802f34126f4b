// The torque-tube (corvel) and two-float (elvaro) level transmitters, the
// target flowmeters brevant and dalvine and the float flowmeters xarvel and
// ambrel through the in-process host: one table of requests and answers per
// model, run in order on one instrument, then what they share.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "flow/flow_commands.h"
#include "host_transact.h"
#include "level/displacer_models.h"
#include "level/level_commands.h"
#include "tvx/plugin/testing/model_host.h"

namespace tvx::sim {
namespace level_flow_models_test {
namespace {

using plugin::testing::ModelHost;
// The model tests' transaction helpers and request builders.
using namespace testing;
using testing::FloatAt;
using testing::Pair;

// What one answer must hold at a data offset: a byte or a float.
struct At {
    // Counted from the first data byte of the answer, so the block number or variable code that
    // leads many answers is offset 0.
    std::size_t offset;
    // Holds bytes as well as floats. A float represents 0 to 255 exactly, so the cast back to a
    // byte in RunSteps loses nothing.
    float value;
    bool isFloat;
};
At ByteAt(std::size_t offset, std::uint8_t value) { return {offset, static_cast<float>(value), false}; }
At FloatAtIs(std::size_t offset, float value) { return {offset, value, true}; }

// One request and its answer: the response code, then the whole data or
// the bytes and floats at their offsets. `set` changes the instrument first.
struct Step {
    // Goes into the trace of a failure, together with the model name, since the steps of a table
    // all fail at the same source lines.
    const char* what;
    int command;
    Bytes request;
    std::uint8_t code = rc::kSuccess;
    std::vector<At> expect = {};
    // No value means that the whole answer is not compared. That differs from an empty Bytes,
    // which would demand an answer without data.
    std::optional<Bytes> data = std::nullopt;
    // Runs just before the request on the same instrument, and what it sets stays in force for the
    // steps that follow.
    std::function<void(InstrumentState&)> set = {};
};

// Runs the whole table on one host, so a step may depend on what earlier ones wrote and the order
// of a table matters. An ASSERT that fails leaves this function alone: the rest of that table is
// skipped, while the calling test goes on to its next table.
void RunSteps(const char* model, std::span<const Step> steps) {
    ModelHost host(model);
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(model) + ": " + step.what);
        if (step.set) step.set(host.State());
        const Answer a = Transact(step.command, step.request);
        ASSERT_EQ(a.code, step.code);
        if (step.data) { EXPECT_EQ(a.data, *step.data); }
        for (const At& at : step.expect) {
            if (at.isFloat) {
                // A float needs four bytes from its offset. The size is asserted first, so a short
                // answer is reported as a failure and not read past its end.
                ASSERT_GE(a.data.size(), at.offset + 4) << at.offset;
                EXPECT_FLOAT_EQ(FloatAt(a.data, at.offset), at.value) << at.offset;
            } else {
                ASSERT_GT(a.data.size(), at.offset) << at.offset;
                EXPECT_EQ(a.data[at.offset], static_cast<std::uint8_t>(at.value)) << at.offset;
            }
        }
    }
}

// Expects a request that begins with the guard. Flipping all bits of the first byte makes it
// differ whatever its value was, and the length stays right, so the guard is the one thing wrong.
// The request is taken by value; the caller's bytes stay usable for the expected answer.
Bytes WrongGuard(Bytes request) {
    request[0] ^= 0xFF;
    return request;
}
// Takes the last byte away, so the guard at the front stays valid and the length is the one thing
// wrong. The request must not be empty, as pop_back on an empty vector is undefined.
Bytes Short(Bytes request) {
    request.pop_back();
    return request;
}

constexpr std::uint8_t kPercentCode = 87;   // the code byte in front of 130 / 131

TEST(TorqueTubeAndTwoFloatModels, CorvelAnswersItsTable) {
    // After the guard come three header bytes, then pairs of a unit byte and a float, five bytes
    // each. In the answer to 202, which has no guard, the pairs start at offsets 3, 8 and 13 and
    // their floats at 4, 9 and 14; the 1.25 of the third pair is therefore looked for at 14.
    const Bytes twenty = Block(20, 3, 0, Cat(Pair(1, 0.0f), Cat(Pair(2, 0.0f), Pair(3, 1.25f))));
    // Spelled out byte by byte, which fixes the byte order on the line: 0x42480000 has the
    // exponent 5 and the fraction 1.5625, and 1.5625 * 32 = 50.
    const Bytes lower = {0x57, 0x42, 0x48, 0x00, 0x00};   // 87, 50.0
    // The point steps build on each other. A PV of 250 reads as 25 percent, and the 50 percent
    // sent turns the PV into 500, as on a range of 0 to 1000. The upper point then records 50 as
    // the present percent beside the 90 sent, and its flag 0x08 joins 0x10 to give 0x18. On that
    // range 3.0e38 percent would be 3.0e39, more than a float holds. Command 33 answers six bytes
    // per variable, so the float of the fourth is at 18 + 2 = 20.
    const Step steps[] = {
        {"block 20 is echoed", 201, twenty, rc::kSuccess, {}, twenty},
        {"block 20 reads back the material and the G by hand", 202, Read(20), rc::kSuccess,
         {ByteAt(0, 20), ByteAt(1, 3), FloatAtIs(14, 1.25f)}},
        {"the lower point in percent is echoed", 131, lower, rc::kSuccess, {}, lower,
         [](InstrumentState& s) { s.pv = 250.0f; }},
        {"the lower point is marked", 202, Read(0), rc::kSuccess, {ByteAt(1, 0x10)}},
        {"block 6 keeps the present percent and the value sent", 202, Read(6), rc::kSuccess,
         {ByteAt(3, code::kUnitPercent), FloatAtIs(4, 25.0f), ByteAt(8, code::kUnitPercent), FloatAtIs(9, 50.0f)}},
        {"the level now reads the value sent", 1, {}, rc::kSuccess, {FloatAtIs(1, 500.0f)}},
        {"the upper point", 130, Pair(kPercentCode, 90.0f), rc::kSuccess, {}, Pair(kPercentCode, 90.0f)},
        {"both points are marked", 202, Read(0), rc::kSuccess, {ByteAt(1, 0x18)}},
        {"block 7", 202, Read(7), rc::kSuccess, {FloatAtIs(4, 50.0f), FloatAtIs(9, 90.0f)}},
        {"a point that is not a number", 131, Pair(kPercentCode, std::numeric_limits<float>::quiet_NaN()),
         rc::kInvalidSelection},
        {"a point whose reading would overflow", 131, Pair(kPercentCode, 3.0e38f), rc::kInvalidSelection},
        {"block 6 stayed", 202, Read(6), rc::kSuccess, {FloatAtIs(9, 50.0f)}},
        {"the working G value", 33, {8, 8, 8, 8}, rc::kSuccess, {ByteAt(0, 8), FloatAtIs(2, 0.19f), FloatAtIs(20, 0.19f)},
         std::nullopt, [](InstrumentState& s) { level::SetDeviceVariable(s, {8, code::kUnitNone, 0.19f}); }},
        {"the further sensor values and the torque-tube temperature", 33, {5, 6, 7}, rc::kSuccess,
         {ByteAt(0, 5), ByteAt(6, 6), ByteAt(12, 7), ByteAt(13, code::kUnitDegC)}},
        {"no variable above 8", 33, {9}, rc::kInvalidSelection},
        {"the fixed-point reading without a sequence is the percent of range", 200, {3}, rc::kSuccess,
         {ByteAt(0, 3), FloatAtIs(2, 90.0f)}},
        {"the fixed-point sequence", 200, {3}, rc::kSuccess, {FloatAtIs(2, 12.4f)}, std::nullopt,
         [](InstrumentState& s) { level::ScriptModeReadings(s, 3, {12.4f, 12.5f}); }},
        {"its second value", 200, {3}, rc::kSuccess, {FloatAtIs(2, 12.5f)}},
        {"its last value again", 200, {3}, rc::kSuccess, {FloatAtIs(2, 12.5f)}},
        {"four keys released", 244, {}, rc::kSuccess, {ByteAt(0, 0x1E)}},
        {"the key byte of the script", 244, {}, rc::kSuccess, {ByteAt(0, 0x16)}, std::nullopt,
         [](InstrumentState& s) { pressure::SetKeyScript(s, {{0x16, 0, 0}}); }},
        {"a short point", 131, Short(lower), rc::kTooFewDataBytes},
        {"a block without the guard", 201, WrongGuard(Block(20, 1)), rc::kInvalidSelection},
        {"nothing changed", 202, Read(20), rc::kSuccess, {ByteAt(1, 3)}},
        {"the displacer record in cm", 144, {}, rc::kSuccess, {ByteAt(0, level::kUnitCentimetre), FloatAtIs(1, 80.0f)}},
    };
    RunSteps("corvel", steps);
}

TEST(TorqueTubeAndTwoFloatModels, ElvaroAnswersItsTable) {
    // Parameter number, unit, then 0x43AA0000, which is 1.328125 * 256 = 340. The bytes are kept
    // without the guard because this model's answer to 145 leaves the guard out, so they serve as
    // the expected data of the write and of the read.
    const Bytes sound = {4, 49, 0x43, 0xAA, 0x00, 0x00};   // 4, mm, 340.0
    // Five code bytes, a float and a last byte behind the guard. Command 238 echoes all of it;
    // command 239 puts one byte of its own in front, so the 12 is found at offset 1 and the 1500
    // at offset 6.
    const Bytes output = Guarded(Cat({12, 33, 27, 7, 26}, Cat(Float(1500.0f), {0})));
    const Bytes eight = Block(8, 0, 0, Cat(Pair(1, 0.0f), Cat(Pair(2, 0.8f), Pair(3, 0.0f))));
    // The flag steps show that a write to block 0 replaces the flags and does not add to them:
    // 0x20 after 0xC0 reads back as 0x20, not 0xE0. Near the end a PV of 42 cm is set and stays,
    // so the fixed-point reading is 420 mm and block 7 keeps that 420 as the measured level.
    // Unlike corvel, this model keeps the 1250 behind the code byte as millimetres and does not
    // scale it as a percentage.
    const Step steps[] = {
        {"a probe parameter is written", 145, Guarded(sound), rc::kSuccess, {}, sound},
        {"and read by its number", 144, {4}, rc::kSuccess, {}, sound},
        {"no parameter 11", 144, {11}, rc::kInvalidSelection},
        {"a bare request reads parameter 0", 144, {}, rc::kSuccess, {ByteAt(0, 0), ByteAt(1, 49), FloatAtIs(2, 2600.0f)}},
        {"the last parameter", 144, {10}, rc::kSuccess, {ByteAt(0, 10)}},
        {"parameter 11 is not written", 145, Guarded(Cat({11, 49}, Float(1.0f))), rc::kInvalidSelection},
        {"a value that is not a number", 145, Guarded(Cat({4, 49}, Float(std::numeric_limits<float>::infinity()))),
         rc::kInvalidSelection},
        {"a write without the guard", 145, WrongGuard(Guarded(Cat({4, 49}, Float(1.0f)))), rc::kInvalidSelection},
        {"a short write", 145, Short(Guarded(sound)), rc::kTooFewDataBytes},
        {"a read of two bytes", 144, {4, 0}, rc::kTooFewDataBytes},
        {"the parameter stayed", 144, {4}, rc::kSuccess, {}, sound},
        {"block 0's second flag byte", 201, Block(0, 0, 0xC0), rc::kSuccess, {}, std::nullopt,
         [](InstrumentState& s) { level::SetCalFlags(s, 0, 0); }},
        {"reads back as written", 202, Read(0), rc::kSuccess, {ByteAt(2, 0xC0)}},
        {"the output-mode bit alone", 201, Block(0, 0x40, 0x20), rc::kSuccess},
        {"reads back with the first flag byte", 202, Read(0), rc::kSuccess, {ByteAt(1, 0x40), ByteAt(2, 0x20)}},
        {"the user unit is echoed", 238, output, rc::kSuccess, {}, output},
        {"and read back", 239, {}, rc::kSuccess,
         {ByteAt(1, 12), ByteAt(2, 33), ByteAt(3, 27), ByteAt(4, 7), ByteAt(5, 26), FloatAtIs(6, 1500.0f)}},
        {"the version byte", 202, Read(255), rc::kSuccess, {ByteAt(1, 0x36)}},
        {"the temperature correction", 201, eight, rc::kSuccess, {}, eight},
        {"reads back its offset", 202, Read(8), rc::kSuccess, {FloatAtIs(9, 0.8f)}},
        {"the measured temperature", 33, {3, 3, 3, 3}, rc::kSuccess, {ByteAt(1, code::kUnitDegC), FloatAtIs(2, 24.2f)},
         std::nullopt, [](InstrumentState& s) { s.live.temperature = 24.2f; }},
        {"the second float", 33, {7, 8, 9, 11}, rc::kSuccess,
         {ByteAt(1, code::kUnitMilliamp), ByteAt(7, code::kUnitPercent), ByteAt(13, level::kUnitMillimetre),
          ByteAt(18, 11)}},
        {"no variable above 11", 33, {12}, rc::kInvalidSelection},
        {"the fixed-point reading is the level in mm", 200, {3}, rc::kSuccess, {ByteAt(0, 3), FloatAtIs(2, 420.0f)},
         std::nullopt,
         [](InstrumentState& s) {
             s.pvUnit = level::kUnitCentimetre;
             s.pv = 42.0f;
         }},
        {"the upper point in mm after the code byte", 130, Pair(kPercentCode, 1250.0f), rc::kSuccess},
        {"block 7 keeps it as sent", 202, Read(7), rc::kSuccess, {FloatAtIs(4, 420.0f), FloatAtIs(9, 1250.0f)}},
    };
    RunSteps("elvaro", steps);
}

// The medium record of the float flowmeters, a gas.
const Bytes kGas = Cat(Cat({flow::kGas}, Pair(flow::kUnitKgPerM3, 1.4f)),
                       Cat(Pair(flow::kUnitMpa, 0.6f), Pair(flow::kUnitKelvin, 300.0f)));

TEST(TargetAndFloatFlowModels, XarvelAndAmbrelAnswerTheirTables) {
    const Bytes point = Pair(12, 3.5f);
    // The record has 1 + 5 + 5 + 5 = 16 bytes. The answer to 144 puts one byte in front of it, so
    // the medium type is at offset 1 and the floats are at 3, 8 and 13. The echo of 145, in
    // contrast, repeats the request with its guard.
    const Step gas[] = {
        {"the gas record is written", 145, Guarded(kGas), rc::kSuccess, {}, Guarded(kGas)},
        {"and read back", 144, {flow::kGas}, rc::kSuccess,
         {ByteAt(1, flow::kGas), ByteAt(2, flow::kUnitKgPerM3), FloatAtIs(3, 1.4f), ByteAt(7, flow::kUnitMpa),
          FloatAtIs(8, 0.6f), ByteAt(12, flow::kUnitKelvin), FloatAtIs(13, 300.0f)}},
        {"a third selector", 144, {2}, rc::kInvalidSelection},
        {"a write without the guard", 145, WrongGuard(Guarded(kGas)), rc::kInvalidSelection},
        {"a short write", 145, Short(Guarded(kGas)), rc::kTooFewDataBytes},
        {"the totalizer reset", 143, pressure::GuardBytes(), rc::kSuccess, {}, pressure::GuardBytes()},
    };
    // Block 5 holds sixteen points here, 0 to 15, so the cases test the last one and the first one
    // beyond it.
    const Step xarvel[] = {
        {"point 15", 201, Block(5, 15, 0, point), rc::kSuccess},
        {"reads back", 202, Read(5, 15), rc::kSuccess, {FloatAtIs(4, 3.5f)}},
        {"no point 16", 201, Block(5, 16, 0, point), rc::kInvalidSelection},
    };
    // Here block 5 ends at point 10. The limit applies to reads as well as writes, and to this
    // block alone: point 15 of block 11 is still accepted.
    const Step ambrel[] = {
        {"point 10", 201, Block(5, 10, 0, point), rc::kSuccess},
        {"reads back", 202, Read(5, 10), rc::kSuccess, {FloatAtIs(4, 3.5f)}},
        {"no point 11", 201, Block(5, 11, 0, point), rc::kInvalidSelection},
        {"nor 15", 201, Block(5, 15, 0, point), rc::kInvalidSelection},
        {"nor its read", 202, Read(5, 15), rc::kInvalidSelection},
        {"block 11 keeps its sixteen", 201, Block(11, 15, 0, point), rc::kSuccess},
    };
    // Each call builds its own host, so the point tables start on an instrument that has not seen
    // the gas record.
    RunSteps("xarvel", gas);
    RunSteps("xarvel", xarvel);
    RunSteps("ambrel", gas);
    RunSteps("ambrel", ambrel);
}

TEST(TargetAndFloatFlowModels, BrevantAndDalvineAnswerTheirTable) {
    // The target data in the units the instrument keeps for a liquid.
    const Bytes data = Cat(Cat(Pair(91, 0.85f), Pair(0, 0.55f)), Cat(Pair(49, 80.0f), {1}));
    // Command 145 echoes the sixteen data bytes with their guard, while 144 returns them without
    // it and without a leading byte. The last read comes after both refused writes and must still
    // give the first record.
    const Step steps[] = {
        {"the target data is echoed", 145, Guarded(data), rc::kSuccess, {}, Guarded(data)},
        {"and read back as written", 144, {}, rc::kSuccess, {}, data},
        {"a write without the guard", 145, WrongGuard(Guarded(data)), rc::kInvalidSelection},
        {"a short write", 145, Short(Guarded(data)), rc::kTooFewDataBytes},
        {"nothing changed", 144, {}, rc::kSuccess, {}, data},
        {"the totalized flow", 33, {5}, rc::kSuccess, {ByteAt(1, 43)}},
        {"block 11 by index 0 to 9", 202, Read(11, 10), rc::kInvalidSelection},
    };
    // One table serves both models, so a difference in behaviour between them shows up as a
    // failure under the model's name.
    for (const char* model : {"brevant", "dalvine"}) RunSteps(model, steps);
}

// ---- What the six share ----

const char* const kModels[] = {"corvel", "elvaro", "brevant", "dalvine", "xarvel", "ambrel"};

// A 145 each model takes, and the 144 that reads it.
Bytes WriteOf(const std::string& model) {
    // This model writes one numbered parameter at a time: number, unit and float. Parameter 0 is
    // also the one that ReadOf asks for.
    if (model == "elvaro") return Guarded(Cat({0, 49}, Float(2500.0f)));
    if (model == "xarvel" || model == "ambrel") return Guarded(kGas);
    // Sixteen data bytes behind the guard, the length of the record that brevant and dalvine
    // accept in their table.
    return Guarded(Bytes(16, 0));
}
Bytes ReadOf(const std::string& model) {
    if (model == "elvaro") return {0};
    if (model == "xarvel" || model == "ambrel") return {flow::kLiquid};
    // The remaining models answer a 144 without data, as they keep a single record there.
    return {};
}

TEST(SixLevelAndFlowModels, WriteProtectionRefusesTheWritesAndLeavesTheReads) {
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        ModelHost host(model);
        const bool flow = std::string(model) != "corvel" && std::string(model) != "elvaro";
        // Read before the protection is set, so the later comparison shows both that the read
        // still works and that the refused 145 left the data alone.
        const Bytes before = Transact(144, ReadOf(model)).data;
        host.State().writeProtect = 1;
        struct Write {
            int command;
            Bytes request;
        };
        // The requests have to reach the protection check, since the expected answer is
        // kWriteProtected for each of them and not a complaint about length or guard. Command 43
        // is sent without data. Bytes(11, 1) uses parentheses for eleven bytes of value 1; braces
        // would give the two bytes 11 and 1.
        std::vector<Write> writes = {
            {201, Block(9)},
            {139, Guarded(Cat(Pair(57, 90.0f), Pair(57, 10.0f)))},
            {145, WriteOf(model)},
            {173, Bytes(level::kNameplateSize, ' ')},
            {129, Bytes(11, 1)},
            {238, Guarded(Cat({1, 2, 3, 4, 5}, Cat(Float(1.0f), {0})))},
            {43, {}},
            {130, Pair(kPercentCode, 50.0f)},
        };
        // The totalizer reset is expected of the flowmeters only, so the two level models are not
        // asked for it.
        if (flow) writes.push_back({143, pressure::GuardBytes()});
        for (const Write& w : writes) EXPECT_EQ(Transact(w.command, w.request).code, rc::kWriteProtected) << w.command;
        const Answer read = Transact(144, ReadOf(model));
        EXPECT_EQ(read.code, rc::kSuccess);
        EXPECT_EQ(read.data, before);
        for (int command : {138, 172, 239}) EXPECT_EQ(Transact(command).code, rc::kSuccess) << command;
        EXPECT_EQ(Transact(202, Read(0)).code, rc::kSuccess);
    }
}

TEST(SixLevelAndFlowModels, ARefusalPlanFailsExactlyThePlannedTransaction) {
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        ModelHost host(model);
        // The plan counts transactions of command 202: the first two pass, the third is refused
        // and the fourth passes again, so a plan is spent once it has struck. A refusal shows in
        // ok as well as in the code.
        host.Model().refusals.refuse(202, rc::kAccessRestricted, 3);
        for (int i = 1; i <= 4; ++i) {
            const Answer a = Transact(202, Read(0));
            EXPECT_EQ(a.ok, i == 3 ? 0 : 1) << i;
            EXPECT_EQ(a.code, i == 3 ? rc::kAccessRestricted : rc::kSuccess) << i;
        }
    }
}

TEST(SixLevelAndFlowModels, TheBareProbeReadIsRefusedByAPlanLikeAnyOther) {
    ModelHost host("elvaro");
    // Without a count the plan strikes the next 144. On this model a 144 without data reads
    // parameter 0, and the plan has to catch that form as well.
    host.Model().refusals.refuse(144, rc::kAccessRestricted);
    EXPECT_EQ(Transact(144).ok, 0);
    EXPECT_EQ(Transact(144).ok, 1);
}

}  // namespace
}  // namespace level_flow_models_test
}  // namespace tvx::sim
