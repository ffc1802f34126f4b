// The simulated transmitters of the other maker (mervale, norvel) through
// the in-process host of the plug-in tests: their device parameters by
// index, write protection by the lock and release codes, the range unit
// apart from the PV unit.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "host_transact.h"
#include "indexed/indexed_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/model_host.h"

namespace tvx::sim {
namespace indexed_test {
namespace {

using plugin::testing::ModelHost;
// The model tests' transaction helpers and request builders (named, so
// that a neighbour's helpers of the same names in a batch do not meet them).
using namespace testing;
using testing::DataVersion;
using testing::FloatAt;
using testing::Pair;

const char* const kIndexedModels[] = {"mervale", "norvel"};

// The four data bytes are the index, the marker that stands where other parameters have a unit,
// the state and the code. State 1 goes with the lock code and state 0 with the release code; the
// instrument refuses the crossed pairs.
Bytes Protect(std::uint8_t state, std::uint8_t code) { return {indexed::kWriteProtection, indexed::kNoUnit, state, code}; }
// Builds the nine data bytes of a range write: the unit, then the upper value before the lower
// one. Swapping the two floats would still give a request of the right length, so the order has to
// be kept here.
Bytes Range(std::uint8_t unit, float upper, float lower) { return Cat(Bytes{unit}, Cat(Float(upper), Float(lower))); }

// Transact is not handed the host, so a ModelHost is built first in each pass and stays alive
// while the transactions run. A new host per model also starts each pass without the parameters
// the previous one wrote.
TEST(IndexedModels, AParameterWriteIsEchoedAndReadBack) {
    for (const char* model : kIndexedModels) {
        ModelHost host(model);
        const Bytes write = Cat({indexed::kUpperTrim, 7}, Float(1.5f));
        const Answer echo = Transact(145, write);
        ASSERT_EQ(echo.code, rc::kSuccess) << model;
        EXPECT_EQ(echo.data, write) << model;
        // A read sends the index alone and gets index, unit and value back in the layout of the
        // write, so the whole answer can be compared with the request.
        EXPECT_EQ(Transact(144, {indexed::kUpperTrim}).data, write) << model;
        // The cut-off keeps the unit byte it came with; the operation code its marker.
        const Bytes cutoff = Cat({indexed::kFlowCutoff, 57}, Float(12.5f));
        ASSERT_EQ(Transact(145, cutoff).code, rc::kSuccess) << model;
        EXPECT_EQ(Transact(144, {indexed::kFlowCutoff}).data, cutoff) << model;
        // The operation code travels as two bytes with the high one first: 0x1F * 256 + 0x6E =
        // 7936 + 110.
        const Bytes operation = {indexed::kOperationCode, indexed::kNoUnit, 0x1F, 0x6E};   // 8046
        ASSERT_EQ(Transact(145, operation).code, rc::kSuccess) << model;
        EXPECT_EQ(Transact(144, {indexed::kOperationCode}).data, operation) << model;
        // Each parameter keeps its own value.
        EXPECT_EQ(Transact(144, {indexed::kUpperTrim}).data, write) << model;
    }
}

TEST(IndexedModels, TheLockAndReleaseCodesSetAndClearWriteProtection) {
    ModelHost host("mervale");
    const std::uint8_t lock = hart::WriteLockCode();
    const std::uint8_t release = hart::WriteReleaseCode();
    // If the two codes were equal, the crossed pairs below would be valid requests and the
    // refusals expected for them would make no sense.
    ASSERT_NE(lock, release);
    EXPECT_EQ(Transact(145, Protect(1, release)).code, rc::kInvalidSelection);
    // Byte 15 of the answer to command 15 carries the protection state, 0 or 1, and serves as the
    // check after each attempt.
    EXPECT_EQ(Transact(15).data.at(15), 0) << "a wrong code changes nothing";
    const Answer locked = Transact(145, Protect(1, lock));
    ASSERT_EQ(locked.code, rc::kSuccess);
    EXPECT_EQ(locked.data, Protect(1, lock));
    EXPECT_EQ(Transact(15).data.at(15), 1);
    // Protected: the writes answer 7, the reads still answer.
    const auto before = host.State().custom;
    EXPECT_EQ(Transact(145, Cat({indexed::kBias, 12}, Float(0.5f))).code, rc::kWriteProtected);
    EXPECT_EQ(Transact(145, {indexed::kBiasRegistration, indexed::kNoUnit, 1}).code, rc::kWriteProtected);
    // The lock covers the range command too, not just the indexed writes of 145.
    EXPECT_EQ(Transact(35, Range(12, 100.0f, 0.0f)).code, rc::kWriteProtected);
    EXPECT_EQ(host.State().custom, before);
    EXPECT_EQ(Transact(144, {indexed::kBias}).code, rc::kSuccess);
    EXPECT_EQ(Transact(1).code, rc::kSuccess);
    // The protection parameter is still examined while the lock is on: a wrong code answers
    // kInvalidSelection, not kWriteProtected. If the lock blocked this index as well, the release
    // that follows could not get through.
    EXPECT_EQ(Transact(145, Protect(0, lock)).code, rc::kInvalidSelection);
    EXPECT_EQ(Transact(15).data.at(15), 1);
    ASSERT_EQ(Transact(145, Protect(0, release)).code, rc::kSuccess);
    EXPECT_EQ(Transact(15).data.at(15), 0);
}

TEST(IndexedModels, TheBiasRegistrationTakesThePresentValue) {
    ModelHost host("norvel");
    host.State().pv = 3.25f;
    host.State().rangeUnit = 7;
    // The request carries no value, just the constant 1. The instrument fills in the bias itself,
    // here 3.25 from the PV with unit 7, as the read of kBias then shows.
    const Bytes registration = {indexed::kBiasRegistration, indexed::kNoUnit, 1};
    const Answer echo = Transact(145, registration);
    ASSERT_EQ(echo.code, rc::kSuccess);
    EXPECT_EQ(echo.data, registration);
    EXPECT_EQ(Transact(144, {indexed::kBias}).data, Cat({indexed::kBias, 7}, Float(3.25f)));
}

TEST(IndexedModels, TheRangeUnitAndThePvUnitAreKeptApart) {
    for (const char* model : kIndexedModels) {
        ModelHost host(model);
        host.State().rangeUnit = 7;
        host.State().pvUnit = 12;
        // Command 15 reports the range unit at byte 2 and command 1 the PV unit at byte 0. The two
        // start from different values, so an answer drawn from the wrong field would show.
        EXPECT_EQ(Transact(15).data.at(2), 7) << model;
        EXPECT_EQ(Transact(1).data.at(0), 12) << model;
        // The range write brings its own unit 5, which replaces the 7 and leaves the PV unit at
        // 12.
        ASSERT_EQ(Transact(35, Range(5, 1500.0f, 0.0f)).code, rc::kSuccess) << model;
        EXPECT_EQ(Transact(15).data.at(2), 5) << model;
        EXPECT_EQ(Transact(1).data.at(0), 12) << model;
        // The unit command changes what both report (the range page reads 15 after it).
        ASSERT_EQ(Transact(44, {8}).code, rc::kSuccess) << model;
        EXPECT_EQ(Transact(15).data.at(2), 8) << model;
        EXPECT_EQ(Transact(1).data.at(0), 8) << model;
    }
}

TEST(IndexedModels, ReRangingFromThePresentValueAndTheScriptedLoopReadings) {
    ModelHost host("mervale");
    // A reference into the host: values set through s are what the next transaction works with,
    // and the range changes made by commands 37 and 36 can be read from it directly.
    InstrumentState& s = host.State();
    s.pv = 50.0f;
    // Command 37 makes the PV the lower end and shifts the upper end along with it: 50 + 250 =
    // 300.
    ASSERT_EQ(Transact(37).code, rc::kSuccess);
    EXPECT_FLOAT_EQ(s.lowerRange, 50.0f);
    EXPECT_FLOAT_EQ(s.upperRange, 300.0f);   // the span of 250 kept
    s.pv = 200.0f;
    // Command 36 makes the PV the upper end, so 300 gives way to 200.
    ASSERT_EQ(Transact(36).code, rc::kSuccess);
    EXPECT_FLOAT_EQ(s.upperRange, 200.0f);
    pressure::ScriptLoopReadings(s, {{.pv = 60.0f, .loopCurrent = 5.0f}, {.pv = 70.0f, .loopCurrent = 6.0f}});
    std::vector<float> pvs, currents;
    // Three rounds over two scripted pairs. Commands 1 and 2 of one round must see the same pair,
    // so the script moves on once per round and not once per transaction; after the second pair it
    // repeats 70 and 6. The PV sits behind a unit byte at offset 1, the current starts at offset
    // 0.
    for (int i = 0; i < 3; ++i) {
        pvs.push_back(FloatAt(Transact(1).data, 1));
        currents.push_back(FloatAt(Transact(2).data, 0));
    }
    EXPECT_EQ(pvs, (std::vector<float>{60.0f, 70.0f, 70.0f}));
    EXPECT_EQ(currents, (std::vector<float>{5.0f, 6.0f, 6.0f}));
}

// Requests the instruments refuse; none of them changes anything.
TEST(IndexedModels, BadRequestsAreRefusedAndChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int command;
        Bytes request;
        std::uint8_t code;
        const char* what;
    };
    // Wrong lengths answer kTooFewDataBytes, even the read that has one byte too many. The unknown
    // index 99 is sent with six bytes, the length of a valid float parameter, so that its index is
    // the reason for the refusal. The cut-off cases lie just outside 0 to 100 and tell kTooLarge
    // from kTooSmall.
    const Case cases[] = {
        {144, {}, rc::kTooFewDataBytes, "a read without its index"},
        {144, {indexed::kBias, 0}, rc::kTooFewDataBytes, "a read of two bytes"},
        {144, {indexed::kBiasRegistration}, rc::kInvalidSelection, "the registration is not read"},
        {144, {indexed::kWriteProtection}, rc::kInvalidSelection, "write protection is read with 15"},
        {144, {99}, rc::kInvalidSelection, "an unknown index"},
        {145, {99, 0, 0, 0, 0, 0}, rc::kInvalidSelection, "a write of an unknown index"},
        {145, {indexed::kBias, 12, 0, 0, 0}, rc::kTooFewDataBytes, "a bias of three float bytes"},
        {145, Cat({indexed::kBias, 12}, Float(nan)), rc::kInvalidSelection, "a bias that is not a number"},
        {145, Cat({indexed::kFlowCutoff, 57}, Float(100.5f)), rc::kTooLarge, "a cut-off above 100"},
        {145, Cat({indexed::kFlowCutoff, 57}, Float(-1.0f)), rc::kTooSmall, "a cut-off below 0"},
        {145, {indexed::kOperationCode, 0, 0x1F, 0x6E}, rc::kInvalidSelection, "an operation code without its marker"},
        {145, {indexed::kOperationCode, indexed::kNoUnit, 0x1F}, rc::kTooFewDataBytes, "an operation code of one byte"},
        {145, {indexed::kBiasRegistration, indexed::kNoUnit, 0}, rc::kInvalidSelection, "a registration of 0"},
        {145, {indexed::kBiasRegistration, indexed::kNoUnit}, rc::kTooFewDataBytes, "a registration without its 1"},
        {145, Protect(2, 0), rc::kInvalidSelection, "a protection state of 2"},
        {145, {indexed::kWriteProtection, 0, 1, 0}, rc::kInvalidSelection, "a protection without its marker"},
        {145, {indexed::kWriteProtection, indexed::kNoUnit, 1}, rc::kTooFewDataBytes, "a protection without its code"},
        {35, Range(12, nan, 0.0f), rc::kInvalidSelection, "a range that is not a number"},
    };
    for (const char* model : kIndexedModels) {
        for (const Case& c : cases) {
            // A new host for each case, so an unwanted change made by one request cannot hide in
            // the starting state of the next.
            ModelHost host(model);
            const auto before = host.State().custom;
            // The protection state and the range unit are fields of their own beside custom. The
            // protection and range requests aim at them, so comparing custom alone would miss a
            // change there.
            const std::uint8_t protect = host.State().writeProtect;
            const std::uint8_t rangeUnit = host.State().rangeUnit;
            EXPECT_EQ(Transact(c.command, c.request).code, c.code) << model << ": " << c.what;
            EXPECT_EQ(host.State().custom, before) << model << ": " << c.what;
            EXPECT_EQ(host.State().writeProtect, protect) << model << ": " << c.what;
            EXPECT_EQ(host.State().rangeUnit, rangeUnit) << model << ": " << c.what;
        }
    }
}

}  // namespace
}  // namespace indexed_test
}  // namespace tvx::sim
