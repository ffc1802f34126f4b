// The live-value commands of the simulated pressure transmitter: device
// variables and readings from a scripted pressure sequence, scripted keys.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "device_model.h"
#include "model_calls.h"
#include "pressure/pressure_commands.h"

namespace tvx::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace pressure;

using testing::Kestrin;
using testing::Handle;
// One device variable as command 33 packs it: code byte, unit byte, then a four-byte float, six
// bytes in all.
struct Slot {
    std::uint8_t code;
    std::uint8_t unit;
    float value;
};
// Walks the reply in six-byte steps and drops a tail shorter than six bytes. A refused or empty
// reply gives an empty vector, so tests that index [0] directly rely on the command having
// succeeded.
std::vector<Slot> Slots(const Reply& r) {
    std::vector<Slot> out;
    for (std::size_t i = 0; i + 6 <= r.data.size(); i += 6) {
        out.push_back({r.data[i], r.data[i + 1], wire::GetFloat(r.data, i + 2)});
    }
    return out;
}

// Slots come back in the order the codes were asked for, here 2, 0, 1, 3, not in numeric order.
// All four rest on the one reading: 25 kPa on a 0..100 range is 25 percent, and 4 + 16 * 0.25 = 8
// mA.
TEST(SimLiveValues, CommandThirtyThreeAnswersTheFiveVariablesOfOneReading) {
    DeviceModel m = Kestrin();   // range 0..100 kPa, sensor -250..250 kPa
    ScriptPressures(m.state, {25.0f});
    m.state.live.temperature = 31.5f;
    const Reply r = Handle(m, 33, {2, 0, 1, 3});
    ASSERT_EQ(r.responseCode, rc::kSuccess);
    const std::vector<Slot> slots = Slots(r);
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots[0].code, kVariablePv);
    EXPECT_EQ(slots[0].unit, code::kUnitKpa);
    EXPECT_FLOAT_EQ(slots[0].value, 25.0f);
    EXPECT_EQ(slots[1].unit, code::kUnitMilliamp);
    EXPECT_FLOAT_EQ(slots[1].value, 8.0f);
    EXPECT_EQ(slots[2].unit, code::kUnitPercent);
    EXPECT_FLOAT_EQ(slots[2].value, 25.0f);
    EXPECT_EQ(slots[3].unit, code::kUnitDegC);
    EXPECT_FLOAT_EQ(slots[3].value, 31.5f);

    // The script holds one pressure, so this second poll still reads 25 kPa. The count is scaled
    // over the sensor limits, not the configured range: 275 / 500 is 0.55 of the full count, where
    // the range would give 0.25.
    const std::vector<Slot> raw = Slots(Handle(m, 33, {4}));
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw[0].unit, code::kUnitNone);
    EXPECT_FLOAT_EQ(raw[0].value, 144177.0f) << "(25 + 250) / 500 of the full count, rounded";
}

// Commands 33 and 200 draw on one shared script position. Two polls by 33 take 10 and 20, command
// 200 takes 30, and the last poll finds the script used up and sees 30 kPa again.
TEST(SimLiveValues, EveryReadingTakesTheNextScriptedPressureAndTheLastStays) {
    DeviceModel m = Kestrin();
    ScriptPressures(m.state, {10.0f, 20.0f, 30.0f});
    std::vector<float> seen;
    for (int i = 0; i < 2; ++i) seen.push_back(Slots(Handle(m, 33, {2}))[0].value);
    // Command 200 reads the same sequence in kPa, whatever the PV unit.
    m.state.pvUnit = 7;   // bar
    const Reply reading = Handle(m, 200, {1});
    ASSERT_EQ(reading.data.size(), 6u);
    EXPECT_EQ(reading.data[0], 1);
    seen.push_back(wire::GetFloat(reading.data, 2));
    EXPECT_FLOAT_EQ(m.state.pv, 0.3f) << "the primary variable follows in its unit";
    // The same 30 kPa, now reported in bar because the PV unit was changed: 30 / 100 = 0.3.
    seen.push_back(Slots(Handle(m, 33, {2}))[0].value);
    EXPECT_EQ(seen, (std::vector<float>{10.0f, 20.0f, 30.0f, 0.3f}));
}

// Selections 0 and 1 of command 200 give the pressure and 4 gives the temperature. Other
// selections tried are refused, and an empty request fails on its length instead.
TEST(SimLiveValues, ReadingModesAndRefusals) {
    DeviceModel m = Kestrin();
    ScriptPressures(m.state, {21.68432f});
    m.state.live.temperature = 24.75f;
    struct Case {
        Bytes request;
        std::uint8_t code;
        std::optional<float> value;
    };
    const Case cases[] = {
        {{0}, rc::kSuccess, 21.68432f},
        {{4}, rc::kSuccess, 24.75f},
        {{1}, rc::kSuccess, 21.68432f},
        {{2}, rc::kInvalidSelection, std::nullopt},
        {{250}, rc::kInvalidSelection, std::nullopt},
        {{}, rc::kTooFewDataBytes, std::nullopt},
    };
    for (const Case& c : cases) {
        const Reply r = Handle(m, 200, c.request);
        EXPECT_EQ(r.responseCode, c.code) << (c.request.empty() ? -1 : c.request[0]);
        // Refused cases hold no value, and their reply data is left unchecked.
        if (c.value) {
            ASSERT_EQ(r.data.size(), 6u);
            EXPECT_FLOAT_EQ(wire::GetFloat(r.data, 2), *c.value);
        }
    }
    // One unknown code refuses the whole request, although code 2 beside it is valid.
    EXPECT_EQ(Handle(m, 33, {2, 5}).responseCode, rc::kInvalidSelection);
    EXPECT_EQ(Handle(m, 33, {}).responseCode, rc::kTooFewDataBytes);
}

// A non-zero polling address parks the loop at 4 mA, although 50 kPa on 0..100 would otherwise
// give 12 mA. A fixed current takes precedence over that: the address is still 3 when 12.5 mA is
// read.
TEST(SimLiveValues, FixedCurrentAndMultidropHoldTheLoopCurrent) {
    DeviceModel m = Kestrin();
    ScriptPressures(m.state, {50.0f});
    m.state.pollingAddress = 3;
    EXPECT_FLOAT_EQ(Slots(Handle(m, 33, {0}))[0].value, 4.0f);
    m.state.currentFixed = true;
    m.state.fixedCurrent = 12.5f;
    EXPECT_FLOAT_EQ(Slots(Handle(m, 33, {0}))[0].value, 12.5f);
}

TEST(SimKeyStates, ScriptedKeyBytesOnePerPollThenTheLast) {
    DeviceModel m = Kestrin();
    EXPECT_EQ(Handle(m, 244).data, Bytes(5, 0xFF)) << "no key pressed without a script";
    ScriptKeyBytes(m.state, {{0xED, 0xFF, 0x01, 0xFF, 0xFF}, {0xFF, 0xFF, 0x00, 0xFF, 0xFF}});
    EXPECT_EQ(Handle(m, 244).data, (Bytes{0xED, 0xFF, 0x01, 0xFF, 0xFF}));
    EXPECT_EQ(Handle(m, 244).data, (Bytes{0xFF, 0xFF, 0x00, 0xFF, 0xFF}));
    // The script has two entries, so the third poll repeats the second one.
    EXPECT_EQ(Handle(m, 244).data, (Bytes{0xFF, 0xFF, 0x00, 0xFF, 0xFF}));
}

}  // namespace
}  // namespace tvx::sim

namespace tvx::sim {
namespace {

// The scripted currents lie slightly off the ideal 8 and 16 mA, which shows that command 2 answers
// the script and does not compute the current from the pressure.
TEST(SimLoopReadings, CommandsOneAndTwoAnswerTheScriptAndTheLastReadingStays) {
    DeviceModel m = pressure::PressureTransmitter(pressure::BenchTransmitter("bench", 0x0A, "PT"));
    m.state.lowerRange = 0.0f;
    m.state.upperRange = 200.0f;
    pressure::ScriptLoopReadings(m.state, {{50.0f, 8.016f}, {150.0f, 15.9f}});
    const struct {
        float pv, mA, percent;
    } expected[] = {{50.0f, 8.016f, 25.0f}, {150.0f, 15.9f, 75.0f}, {150.0f, 15.9f, 75.0f}};
    // Commands 1 and 2 sent as a pair use up one script entry between them, so pressure and
    // current belong to the same reading. The third round finds no new entry and repeats the
    // second.
    for (const auto& e : expected) {
        const Reply pv = m.handle(Request{1, {}, true});
        ASSERT_EQ(pv.data.size(), 5u);
        EXPECT_EQ(pv.data[0], m.state.pvUnit);
        EXPECT_FLOAT_EQ(wire::GetFloat(pv.data, 1), e.pv);
        const Reply current = m.handle(Request{2, {}, true});
        ASSERT_EQ(current.data.size(), 8u);
        EXPECT_FLOAT_EQ(wire::GetFloat(current.data, 0), e.mA);
        EXPECT_FLOAT_EQ(wire::GetFloat(current.data, 4), e.percent);
    }
    // Without a script: the state's own values.
    pressure::ScriptLoopReadings(m.state, {});
    m.state.pv = 100.0f;
    // With the script emptied the current is computed again: 100 on a 0..200 range is half the
    // span, 4 + 8 = 12 mA.
    EXPECT_FLOAT_EQ(wire::GetFloat(m.handle(Request{2, {}, true}).data, 0), 12.0f);
}

TEST(SimLoopReadings, TheCompensationSummaryInBlocksZeroAndOne) {
    DeviceModel m = pressure::PressureTransmitter(pressure::BenchTransmitter("bench", 0x0A, "PT"));
    pressure::SetTempCompSummary(m.state, 3, 5);
    const pressure::CalBlock b0 = pressure::StoredCalBlock(m.state, 0);
    const pressure::CalBlock b1 = pressure::StoredCalBlock(m.state, 1);
    // Masked, so other bits in the first parameter of block 0 don't matter here.
    EXPECT_EQ(b0.param1 & pressure::kTempCompDoneFlag, pressure::kTempCompDoneFlag);
    EXPECT_EQ(b1.param1, 3);
    EXPECT_EQ(b1.param2, 5);
}

}  // namespace
}  // namespace tvx::sim
