// The simulated temperature transmitters (jorvale, lorvane) through the
// in-process host of the plug-in tests.
#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <string>
#include <vector>

#include "host_transact.h"
#include "temperature/temperature_commands.h"
#include "tvx/plugin/testing/model_host.h"

namespace tvx::sim {
namespace {

using plugin::testing::ModelHost;
// The model tests' transaction helpers and request builders.
using namespace testing;
namespace t = temperature;

// Tests that loop over this list expect the same behaviour from both models. They differ
// elsewhere: jorvale accepts cold junction 2 and lorvane refuses it, and their default version
// bytes are not the same.
const char* const kTemperatureModels[] = {"jorvale", "lorvane"};

// A 145 request: guard, sensor, wiring, cold junction, lead resistance, limits.
Bytes Input(std::uint8_t sensor, std::uint8_t wiring, std::uint8_t coldJunction, float lead, float upper, float lower) {
    // The payload is 3 + 3 * 4 = 15 bytes, 17 with the guard. In the request and its echo the
    // sensor code is at 2, wiring at 3, cold junction at 4, lead resistance at 5, the upper limit
    // at 9 and the lower at 13. The upper limit goes first, so swapped arguments would still build
    // a request of valid length.
    return Guarded(Cat(Cat({sensor, wiring, coldJunction}, Float(lead)), Cat(Float(upper), Float(lower))));
}
// The four values of a command-33 answer.
std::vector<float> Values(const Bytes& data) {
    // Steps through slots of six bytes and takes the float behind code and unit. Writing the bound
    // as i + 6 <= size keeps an empty answer from wrapping the unsigned arithmetic, and a trailing
    // partial slot is dropped, so a caller who cares about length must compare the element count.
    std::vector<float> out;
    for (std::size_t i = 0; i + 6 <= data.size(); i += 6) out.push_back(FloatAt(data, i + 2));
    return out;
}
// The variable code is byte 0 of a slot, so the result can be compared directly with the request
// that was sent.
Bytes Codes(const Bytes& data) {
    Bytes out;
    for (std::size_t i = 0; i + 6 <= data.size(); i += 6) out.push_back(data[i]);
    return out;
}
// The unit is byte 1 of a slot. Values, Codes and Units walk the answer with the same stride and
// must change together if the slot layout does.
Bytes Units(const Bytes& data) {
    Bytes out;
    for (std::size_t i = 0; i + 6 <= data.size(); i += 6) out.push_back(data[i + 1]);
    return out;
}

TEST(TemperatureModels, IdentityRevisionProtectionUnitAndVersionAreSetPerTest) {
    struct Case {
        const char* model;
        std::uint8_t type;
        std::uint8_t version;
    };
    for (const Case& c : {Case{"jorvale", 0x0A, 0x23}, Case{"lorvane", 0x0C, 0x22}}) {
        // A fresh host per model, so the changes made further down do not leak into the defaults
        // checked for the next one.
        ModelHost host(c.model);
        const Answer id = Transact(0);
        ASSERT_EQ(id.ok, 1) << c.model;
        EXPECT_EQ(id.data.at(1), 0x85) << c.model;
        EXPECT_EQ(id.data.at(2), c.type) << c.model;
        EXPECT_EQ(DataVersion(), c.version) << c.model;
        EXPECT_EQ(Transact(1).data.at(0), t::kUnitDegC) << c.model;

        // The state is edited while the host is running. The reads that follow must show the new
        // values, which holds only as long as the commands answer from the state and not from a
        // copy made at construction.
        host.State().identity.softwareRevision = 0x31;
        host.State().identity.hardwareRevision = 0x20;
        host.State().writeProtect = 1;
        host.State().pvUnit = t::kUnitKelvin;
        // This sets the byte that DataVersion reads through block 255, replacing the model default
        // checked above.
        pressure::SetFirmwareByte(host.State(), 0x50);
        // Designated initializers set two members; the ones not named keep their default
        // initializers.
        t::SetInputConfig(host.State(), {.sensorCode = 136, .wiringCode = 2});
        EXPECT_EQ(Transact(0).data.at(6), 0x31) << c.model;
        EXPECT_EQ(Transact(0).data.at(7), 0x20) << c.model;
        EXPECT_EQ(Transact(15).data.at(15), 1) << c.model;
        EXPECT_EQ(Transact(1).data.at(0), t::kUnitKelvin) << c.model;
        EXPECT_EQ(DataVersion(), 0x50) << c.model;
        EXPECT_EQ(Transact(144).data.at(0), 136) << c.model;
    }
}

TEST(TemperatureModels, InputConfigurationIsStoredAndTheLimitsFollowThePvUnit) {
    for (const char* model : kTemperatureModels) {
        ModelHost host(model);
        const Bytes write = Input(131, 3, 1, 0.25f, 1372.002f, -200.002f);
        ASSERT_EQ(write.size(), 17u);
        const Answer echo = Transact(145, write);
        ASSERT_EQ(echo.code, rc::kSuccess) << model;
        EXPECT_EQ(echo.data, write) << model << ": guard, input and the limits in degC";
        // Command 144 answers the seven bytes from sensor code to lead resistance, request bytes 2
        // to 8. The end iterator 9 is exclusive, and the limits from byte 9 on are read through
        // command 14 instead.
        EXPECT_EQ(Transact(144).data, Bytes(write.begin() + 2, write.begin() + 9)) << model;
        // The sensor answer has its unit at byte 3, then three floats: upper limit at 4, lower
        // limit at 8 and minimum span at 12, which makes 16 bytes.
        const Bytes sensor = Transact(14).data;
        ASSERT_EQ(sensor.size(), 16u);
        EXPECT_EQ(sensor[3], t::kUnitDegC);
        EXPECT_FLOAT_EQ(FloatAt(sensor, 4), 1372.002f);
        EXPECT_FLOAT_EQ(FloatAt(sensor, 8), -200.002f);

        // In degF the instrument holds and answers the limits in degF.
        ASSERT_EQ(Transact(44, {t::kUnitDegF}).code, rc::kSuccess);
        // The limits in the request are still in degC although the instrument is now in degF. The
        // echo is therefore not a copy of the request: 100 becomes 100 * 1.8 + 32 = 212 and 0
        // becomes 32.
        const Answer inF = Transact(145, Input(1, 2, 0, 0.5f, 100.0f, 0.0f));
        ASSERT_EQ(inF.data.size(), 17u);
        EXPECT_NEAR(FloatAt(inF.data, 9), 212.0f, 1e-3);
        EXPECT_NEAR(FloatAt(inF.data, 13), 32.0f, 1e-3);
        // The stored limits have to agree with the echo, so the conversion is checked once in the
        // answer and once in what is held.
        const Bytes f = Transact(14).data;
        EXPECT_EQ(f[3], t::kUnitDegF);
        EXPECT_NEAR(FloatAt(f, 4), 212.0f, 1e-3);
        EXPECT_NEAR(FloatAt(f, 8), 32.0f, 1e-3);
    }
}

TEST(TemperatureModels, RefusedInputWritesAnswerTheirCodeAndStoreNothing) {
    struct Case {
        const char* model;
        Bytes request;
        std::uint8_t code;
    };
    // This request is the one the previous test writes successfully, apart from the lead
    // resistance, so inverting a guard byte is what makes it fail.
    Bytes unguarded = Input(131, 3, 1, 0.0f, 1372.002f, -200.002f);
    unguarded[0] ^= 0xFF;
    // A valid request used as the base for the two length cases, one byte longer and one byte
    // shorter.
    const Bytes plain = Input(1, 3, 0, 0.0f, 1.0f, 0.0f);
    // Sensor codes 7, 127, 139 and 255 lie just outside or beyond the accepted runs 0 to 6 and 128
    // to 138. The other rows spoil one field at a time: wiring, cold junction, an infinite limit,
    // a NaN lead resistance and the length. Keep the remaining fields valid in new rows, or the
    // code may come from a different check.
    const Case cases[] = {
        {"jorvale", unguarded, rc::kInvalidSelection},
        {"jorvale", Input(7, 3, 0, 0.0f, 1.0f, 0.0f), rc::kInvalidSelection},
        {"jorvale", Input(127, 3, 0, 0.0f, 1.0f, 0.0f), rc::kInvalidSelection},
        {"jorvale", Input(139, 3, 0, 0.0f, 1.0f, 0.0f), rc::kInvalidSelection},
        {"jorvale", Input(255, 3, 0, 0.0f, 1.0f, 0.0f), rc::kInvalidSelection},
        {"jorvale", Input(1, 5, 0, 0.0f, 1.0f, 0.0f), rc::kInvalidSelection},
        {"jorvale", Input(1, 3, 3, 0.0f, 1.0f, 0.0f), rc::kInvalidSelection},
        {"lorvane", Input(131, 3, 2, 0.0f, 1.0f, 0.0f), rc::kInvalidSelection},
        {"jorvale", Input(1, 3, 0, 0.0f, std::numeric_limits<float>::infinity(), 0.0f), rc::kInvalidSelection},
        {"jorvale", Input(1, 3, 0, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f), rc::kInvalidSelection},
        {"jorvale", Cat(plain, {0}), rc::kTooFewDataBytes},
        {"jorvale", Bytes(plain.begin(), plain.end() - 1), rc::kTooFewDataBytes},
    };
    for (const Case& c : cases) {
        // Each case gets its own host, with input and sensor data read before the write, so a
        // partial store by one case cannot hide behind another.
        ModelHost host(c.model);
        const Bytes input = Transact(144).data;
        const Bytes sensor = Transact(14).data;
        // Byte 2 is the sensor code behind the two guard bytes. It is widened to int because a
        // uint8_t would be streamed as a character.
        EXPECT_EQ(Transact(145, c.request).code, c.code) << c.model << " sensor code " << int{c.request.at(2)};
        EXPECT_EQ(Transact(144).data, input) << c.model;
        EXPECT_EQ(Transact(14).data, sensor) << c.model;
    }
    // The codes of both classes at their edges, and the cold junctions each model takes.
    for (const auto& [model, sensorCode, coldJunction] :
         {std::tuple{"jorvale", 0, 2}, std::tuple{"jorvale", 6, 0}, std::tuple{"jorvale", 128, 2},
          std::tuple{"jorvale", 138, 1}, std::tuple{"lorvane", 138, 1}}) {
        // The tuples deduce plain int for the codes, hence the casts to the byte type below.
        // Wiring 4 is accepted here while 5 is refused above, which fixes that edge as well.
        ModelHost host(model);
        EXPECT_EQ(Transact(145, Input(static_cast<std::uint8_t>(sensorCode), 4, static_cast<std::uint8_t>(coldJunction),
                                      0.0f, 1.0f, 0.0f))
                      .code,
                  rc::kSuccess)
            << model << " " << sensorCode;
    }
}

TEST(TemperatureModels, AlarmLimitsKeepAUnitPerLimit) {
    for (const char* model : kTemperatureModels) {
        ModelHost host(model);
        // Two pairs of five bytes: the upper limit has its unit at 0 and value at 1, the lower its
        // unit at 5 and value at 6.
        const Answer initial = Transact(138);
        ASSERT_EQ(initial.data.size(), 10u) << model;
        EXPECT_EQ(initial.data[0], t::kUnitDegC);
        EXPECT_FLOAT_EQ(FloatAt(initial.data, 1), 2000.0f);
        EXPECT_FLOAT_EQ(FloatAt(initial.data, 6), -300.0f);

        // The two limits carry different units on purpose. Both numbers must come back unchanged,
        // so -300 sent with unit 33 stays -300 and is not converted to the unit of the other limit
        // or of the primary variable.
        const Bytes write = Guarded(Cat(Pair(32, 2000.0f), Pair(33, -300.0f)));
        const Answer echo = Transact(139, write);
        ASSERT_EQ(echo.code, rc::kSuccess) << model;
        EXPECT_EQ(echo.data, write) << model << ": guard echo, then layout A";
        const Answer read = Transact(138);
        ASSERT_EQ(read.data.size(), 10u);
        EXPECT_EQ(read.data[0], 32);
        EXPECT_FLOAT_EQ(FloatAt(read.data, 1), 2000.0f);
        EXPECT_EQ(read.data[5], 33);
        EXPECT_FLOAT_EQ(FloatAt(read.data, 6), -300.0f);
    }
}

TEST(TemperatureModels, PvUnitConvertsThePrimaryVariableTheRangeAndTheLimits) {
    ModelHost host("jorvale");
    // Set directly in degC, the unit a new host starts in. The unit change then has to convert
    // this value along with range and limits: 25 * 1.8 + 32 = 77.
    host.State().pv = 25.0f;
    ASSERT_EQ(Transact(44, {t::kUnitDegF}).code, rc::kSuccess);
    // In the command 15 answer the unit is at byte 2, the upper range at 3 and the lower range at
    // 7.
    const Bytes output = Transact(15).data;
    ASSERT_EQ(output.size(), 17u);
    EXPECT_EQ(output[2], t::kUnitDegF);
    EXPECT_NEAR(FloatAt(output, 3), 212.0f, 1e-3) << "upper range 100 degC";
    EXPECT_NEAR(FloatAt(output, 7), 32.0f, 1e-3) << "lower range 0 degC";
    const Answer pv = Transact(33, {2, 0});
    ASSERT_EQ(pv.data.size(), 12u);
    EXPECT_EQ(pv.data[1], t::kUnitDegF);
    EXPECT_NEAR(FloatAt(pv.data, 2), 77.0f, 1e-3);
    const Bytes sensor = Transact(14).data;
    EXPECT_NEAR(FloatAt(sensor, 4), 1562.0f, 1e-2) << "850 degC";
    EXPECT_NEAR(FloatAt(sensor, 8), -328.0f, 1e-2) << "-200 degC";
    // A span is a difference, so it is scaled without the offset of 32: 10 * 1.8 = 18. Converting
    // it like a temperature would give 50.
    EXPECT_NEAR(FloatAt(sensor, 12), 18.0f, 1e-3) << "a span of 10 degC";

    ASSERT_EQ(Transact(44, {t::kUnitKelvin}).code, rc::kSuccess);
    EXPECT_NEAR(FloatAt(Transact(1).data, 1), 298.15f, 1e-2);
    // Every temperature unit goes back to where it came from.
    ASSERT_EQ(Transact(44, {t::kUnitDegR}).code, rc::kSuccess);
    // The value has now gone from degC through degF, kelvin and degR and back. Errors of the
    // single steps would add up here, so the 25 and the range end of 100 must return within the
    // tolerance.
    ASSERT_EQ(Transact(44, {t::kUnitDegC}).code, rc::kSuccess);
    EXPECT_NEAR(FloatAt(Transact(1).data, 1), 25.0f, 1e-3);
    EXPECT_NEAR(FloatAt(Transact(15).data, 3), 100.0f, 1e-3);

    // A unit the instrument does not measure in changes nothing.
    const Bytes before = Transact(15).data;
    EXPECT_EQ(Transact(44, {12}).code, rc::kInvalidSelection);
    EXPECT_EQ(Transact(35, Cat({12}, Cat(Float(100.0f), Float(0.0f)))).code, rc::kInvalidSelection);
    EXPECT_EQ(Transact(15).data, before);

    // A range in another temperature unit takes the instrument there.
    ASSERT_EQ(Transact(35, Cat({t::kUnitDegF}, Cat(Float(300.0f), Float(50.0f)))).code, rc::kSuccess);
    // Writing the range in degF also moves the primary variable and the sensor limits to that
    // unit: 25 degC reads as 77 and the limit of 850 degC as 1562.
    EXPECT_EQ(Transact(1).data.at(0), t::kUnitDegF);
    EXPECT_NEAR(FloatAt(Transact(1).data, 1), 77.0f, 1e-3);
    EXPECT_NEAR(FloatAt(Transact(14).data, 4), 1562.0f, 1e-2);
    // A range outside the sensor limits is refused and changes nothing.
    const Bytes inF = Transact(15).data;
    // 900 degC is above the sensor limit of 850 degC, so the comparison has to be made across
    // units while the instrument is in degF. The unit of a refused range must not be taken over
    // either, which the last check of this test covers.
    EXPECT_EQ(Transact(35, Cat({t::kUnitDegC}, Cat(Float(900.0f), Float(0.0f)))).code, rc::kUpperRangeTooHigh);
    EXPECT_EQ(Transact(15).data, inF);
    EXPECT_EQ(Transact(1).data.at(0), t::kUnitDegF);
}

TEST(TemperatureModels, DeviceVariablesByCodeAndByTheClassOfTheInput) {
    ModelHost host("jorvale");
    // Both sets are loaded at once. The sensor code written through 145 decides which one
    // variables 3 to 6 answer from, so switching the sensor needs no new values.
    t::SetInputValues(host.State(), {.resistance = {110.0f, 0.4f, 27.5f, 0.2f}, .thermocouple = {24.0f, 2.1f, 2.2f, 2.3f}});
    // Factory readings are stored per sensor code. Pt100 and Pt1000 get different numbers so that
    // a mix-up between the two would show.
    t::SetFactoryReadings(host.State(), t::kPt100, {.variable7 = 31.0f, .variable8 = 101.0f});
    t::SetFactoryReadings(host.State(), t::kPt1000, {.variable7 = 301.0f, .variable8 = 1001.0f});
    struct Case {
        std::uint8_t sensor;
        Bytes request;
        Bytes units;
        std::vector<float> values;
    };
    // The first two rows ask for 8 before 7 and repeat both, so the answer has to follow the
    // request and not the numeric order. Sensor 4 has no factory readings set here and answers
    // zeros. The last two rows send the same request to both input classes: variable 3 is 110 in
    // unit 37 for Pt100 and 24 in unit 32 for code 131.
    const Case cases[] = {
        {t::kPt100, {8, 7, 8, 7}, {250, 250, 250, 250}, {101.0f, 31.0f, 101.0f, 31.0f}},
        {t::kPt1000, {8, 7, 8, 7}, {250, 250, 250, 250}, {1001.0f, 301.0f, 1001.0f, 301.0f}},
        {4, {8, 7}, {250, 250}, {0.0f, 0.0f}},
        {t::kPt100, {3, 4, 5, 6}, {37, 37, 36, 36}, {110.0f, 0.4f, 27.5f, 0.2f}},
        {131, {3, 4, 5, 6}, {32, 36, 36, 36}, {24.0f, 2.1f, 2.2f, 2.3f}},
    };
    // The cases share one host, so each 145 write must fully replace the input class left by the
    // case before.
    for (const Case& c : cases) {
        ASSERT_EQ(Transact(145, Input(c.sensor, 3, 0, 0.0f, 850.0f, -200.0f)).code, rc::kSuccess);
        const Answer a = Transact(33, c.request);
        ASSERT_EQ(a.code, rc::kSuccess) << int{c.sensor};
        EXPECT_EQ(Codes(a.data), c.request) << int{c.sensor};
        EXPECT_EQ(Units(a.data), c.units) << int{c.sensor};
        EXPECT_EQ(Values(a.data), c.values) << int{c.sensor};
    }

    // PV, loop current, percent, input value; then the newer firmware's PV.
    ASSERT_EQ(Transact(145, Input(t::kPt100, 3, 0, 0.0f, 850.0f, -200.0f)).code, rc::kSuccess);
    host.State().pv = 50.0f;
    // With the range from 0 to 100 degC, a primary variable of 50 is 50 percent, and the loop
    // current is 4 + 16 * 0.5 = 12 mA.
    const Answer mixed = Transact(33, {2, 0, 1, 3});
    EXPECT_EQ(Units(mixed.data), (Bytes{t::kUnitDegC, code::kUnitMilliamp, code::kUnitPercent, t::kUnitOhm}));
    EXPECT_EQ(Values(mixed.data), (std::vector<float>{50.0f, 12.0f, 50.0f, 110.0f}));
    // Variable 9 gives the same unit and value as variable 2 but keeps its own code in the answer.
    // Code 10 is refused, and an empty request counts as too short.
    const Answer newer = Transact(33, {9, 0, 1, 2});
    EXPECT_EQ(Codes(newer.data), (Bytes{9, 0, 1, 2}));
    EXPECT_EQ(Units(newer.data), (Bytes{t::kUnitDegC, code::kUnitMilliamp, code::kUnitPercent, t::kUnitDegC}));
    EXPECT_EQ(Values(newer.data), (std::vector<float>{50.0f, 12.0f, 50.0f, 50.0f}));
    EXPECT_EQ(Transact(33, {10}).code, rc::kInvalidSelection);
    EXPECT_EQ(Transact(33).code, rc::kTooFewDataBytes);
}

TEST(TemperatureModels, CommandTwoHundredAnswersTheTemperatureInCelsius) {
    ModelHost host("lorvane");
    host.State().pv = 180.0f;
    // The primary variable is now held as 180 * 1.8 + 32 = 356. Command 200 must still answer 180,
    // so it converts back instead of passing the held value on.
    ASSERT_EQ(Transact(44, {t::kUnitDegF}).code, rc::kSuccess);
    const Answer a = Transact(200, {t::kModeTemperature});
    ASSERT_EQ(a.data.size(), 6u);
    EXPECT_EQ(a.data[0], t::kModeTemperature);
    EXPECT_NEAR(FloatAt(a.data, 2), 180.0f, 1e-3);
    for (std::uint8_t mode : {0, 1, 3, 5}) EXPECT_EQ(Transact(200, {mode}).code, rc::kInvalidSelection) << int{mode};
}

TEST(TemperatureModels, UserAndFactoryBlocksAreKeptAndTheVersionByteStays) {
    for (const char* model : kTemperatureModels) {
        ModelHost host(model);
        const std::uint8_t version = DataVersion();
        // Three pairs of five bytes fill the payload of a block completely, so the read can be
        // compared without padding.
        const Bytes pairs = Cat(Cat(Pair(12, 20.0f), Pair(12, 25.0f)), Pair(12, 0.0f));
        const Answer write = Transact(201, Block(5, 2, 0, pairs));
        ASSERT_EQ(write.code, rc::kSuccess) << model;
        EXPECT_EQ(Bytes(write.data.begin(), write.data.begin() + 3), Cat(pressure::GuardBytes(), {5}))
            << model << ": the guard echo in front";
        EXPECT_EQ(Transact(202, Read(5, 2)).data, Cat({5, 2, 0}, pairs)) << model;
        // Point 1 still holds 0 after point 2 was written, so the points of block 5 are separate
        // records.
        EXPECT_FLOAT_EQ(FloatAt(Transact(202, Read(5, 1)).data, 4), 0.0f) << model << ": another point";

        Bytes expected27 = Cat({27, 0, 0}, Cat(Pair(0, 0.11f), Pair(0, 30.0f)));
        // The record has a fixed length of 18 bytes. The three header bytes and two pairs make 13,
        // and the last five must read back as zeros.
        expected27.resize(18, 0);
        ASSERT_EQ(Transact(201, Block(27, 0, 0, Cat(Pair(0, 0.11f), Pair(0, 30.0f)))).code, rc::kSuccess);
        EXPECT_EQ(Transact(202, Read(27)).data, expected27) << model;

        // Block 0 is checked at byte 2 and block 3 at byte 1, so the header bytes behind the block
        // number are stored as data here and are not just an index.
        ASSERT_EQ(Transact(201, Block(0, 0x04, 0x02)).code, rc::kSuccess);
        ASSERT_EQ(Transact(201, Block(3, 4)).code, rc::kSuccess);
        EXPECT_EQ(Transact(202, Read(0)).data.at(2), 0x02) << model << ": the option byte";
        EXPECT_EQ(Transact(202, Read(3)).data.at(1), 4) << model;
        // These blocks share the common layout: a pair at byte 3, so its value is found at byte 4.
        for (std::uint8_t block : {1, 14, 24, 25, 26, 28, 29}) {
            ASSERT_EQ(Transact(201, Block(block, 0, 0, Pair(0, 1.5f))).code, rc::kSuccess) << model << int{block};
            EXPECT_FLOAT_EQ(FloatAt(Transact(202, Read(block)).data, 4), 1.5f) << model << " " << int{block};
        }
        // The write with 0x77 is acknowledged, but the version read from block 255 must not become
        // 0x77.
        for (std::uint8_t block : {251, 255}) {
            ASSERT_EQ(Transact(201, Block(block, 0x77)).code, rc::kSuccess) << model << " " << int{block};
            EXPECT_EQ(DataVersion(), version) << model << " " << int{block};
        }
    }
}

TEST(TemperatureModels, TheExcitationCurrentOfTheMakersCalibrationIsInBlockFourteen) {
    ModelHost host("jorvale");
    // Nothing is written first, so the 0.2 comes from the initial content of the block, in the
    // value position of its first pair.
    const Bytes block = Transact(202, Read(t::kExcitationCurrentBlock)).data;
    ASSERT_EQ(block.size(), 18u);
    EXPECT_FLOAT_EQ(FloatAt(block, 4), 0.2f);
}

TEST(TemperatureModels, FixedCurrentLoopTrimAndTheKeyScript) {
    for (const char* model : kTemperatureModels) {
        ModelHost host(model);
        // A loop trim is accepted only while the output is held at a fixed current. Command 40
        // with 4 mA enters that mode and with 0 leaves it, so the same trim is refused, accepted
        // and refused again over this test.
        EXPECT_EQ(Transact(45, Float(4.01f)).code, rc::kNotInFixedCurrent) << model;
        EXPECT_EQ(Transact(46, Float(19.98f)).code, rc::kNotInFixedCurrent) << model;
        ASSERT_EQ(Transact(40, Float(4.0f)).code, rc::kSuccess);
        EXPECT_FLOAT_EQ(FloatAt(Transact(2).data, 0), 4.0f) << model;
        EXPECT_FLOAT_EQ(FloatAt(Transact(33, {0}).data, 2), 4.0f) << model;
        EXPECT_EQ(Transact(45, Float(4.01f)).code, rc::kSuccess) << model;
        EXPECT_EQ(Transact(46, Float(19.98f)).code, rc::kSuccess) << model;
        ASSERT_EQ(Transact(40, Float(0.0f)).code, rc::kSuccess);
        EXPECT_EQ(Transact(45, Float(4.01f)).code, rc::kNotInFixedCurrent) << model;

        EXPECT_EQ(Transact(244).data, (Bytes{0x16, 0, 0, 0, 0})) << model << ": all three keys released";
        // Each poll takes the next entry of the script and the last entry then repeats, so two
        // entries give 0x16, 0x00, 0x00, 0x00 over four polls.
        pressure::SetKeyScript(host.State(), {{0x16, 0, 0}, {0x00, 0, 0}});
        Bytes polls;
        for (int i = 0; i < 4; ++i) polls.push_back(Transact(244).data.at(0));
        EXPECT_EQ(polls, (Bytes{0x16, 0x00, 0x00, 0x00})) << model;
    }
}

TEST(TemperatureModels, DampingOfZeroIsStored) {
    ModelHost host("jorvale");
    ASSERT_EQ(Transact(34, Float(0.0f)).code, rc::kSuccess);
    // Damping is the float at byte 11 of the command 15 answer, behind unit and range. Zero is the
    // lowest value tried that is accepted; a negative one is refused as too small.
    EXPECT_FLOAT_EQ(FloatAt(Transact(15).data, 11), 0.0f);
    EXPECT_EQ(Transact(34, Float(-1.0f)).code, rc::kTooSmall);
}

TEST(TemperatureModels, WriteProtectionRefusesTheWritesAndLeavesTheReads) {
    for (const char* model : kTemperatureModels) {
        ModelHost host(model);
        host.State().writeProtect = 1;
        struct Write {
            int command;
            Bytes request;
        };
        // The 169 row asks to switch protection on while it is already on, and that is refused
        // like the other writes.
        const Write writes[] = {
            {145, Input(1, 3, 0, 0.0f, 850.0f, -200.0f)},
            {139, Guarded(Cat(Pair(32, 2000.0f), Pair(33, -300.0f)))},
            {201, Block(5, 0, 0, Pair(12, 1.0f))},
            {44, {t::kUnitDegF}},
            {35, Cat({t::kUnitDegC}, Cat(Float(50.0f), Float(0.0f)))},
            {34, Float(0.0f)},
            {165, {1, 2, 3, 4}},
            {169, {1}},
        };
        for (const Write& w : writes) EXPECT_EQ(Transact(w.command, w.request).code, rc::kWriteProtected) << model << " " << w.command;
        for (int read : {144, 138, 14, 15, 164}) EXPECT_EQ(Transact(read).code, rc::kSuccess) << model << " " << read;
        EXPECT_EQ(Transact(202, Read(5, 0)).code, rc::kSuccess) << model;
        EXPECT_EQ(Transact(33, {2, 0, 1, 3}).code, rc::kSuccess) << model;
        // The table contained a change to degF, so a unit still in degC shows that the refusal
        // came before the store.
        EXPECT_EQ(Transact(1).data.at(0), t::kUnitDegC) << model << ": nothing was written";

        // Switching off must get through while protection is active, or the instrument could not
        // be unlocked by command.
        ASSERT_EQ(Transact(169, {0}).code, rc::kSuccess) << model << ": switching the protection off";
        EXPECT_EQ(Transact(44, {t::kUnitDegF}).code, rc::kSuccess) << model;
        EXPECT_EQ(Transact(169, {1}).code, rc::kSuccess) << model;
        // Protection is on again at this point, yet the value 2 answers an invalid selection and
        // not the protection code. Byte 15 of command 15 then shows that the refused value left
        // the protection on.
        EXPECT_EQ(Transact(169, {2}).code, rc::kInvalidSelection) << model;
        EXPECT_EQ(Transact(15).data.at(15), 1) << model;
    }
}

TEST(TemperatureModels, BadRequestsAnswerFiveOrTwoAndChangeNothing) {
    ModelHost host("jorvale");
    // A valid pair of limits, ten bytes, from which the rows for command 139 build one request
    // that is too long and one that is too short.
    const Bytes limits = Cat(Pair(32, 90.0f), Pair(33, 10.0f));
    const Bytes alarms = Transact(138).data;
    // Point 4 is the target of the overlong block 5 write in the table, so it is captured before
    // the cases run.
    const Bytes point = Transact(202, Read(5, 4)).data;
    struct Case {
        int command;
        Bytes request;
        std::uint8_t code;
    };
    Bytes shortBlock = Block(5, 1);
    shortBlock.pop_back();
    // The second guard byte is inverted here, where other tests invert the first, so both bytes
    // are shown to be checked.
    Bytes unguardedRead = Read(255);
    unguardedRead[1] ^= 0xFF;
    // Requests of the wrong length, longer or shorter, expect the length code; a bad guard, index
    // or block number expects an invalid selection. Index 4 is the last one of block 5 and index 5
    // is refused for writing as well as reading.
    const Case cases[] = {
        {139, Cat(Guarded(limits), {0}), rc::kTooFewDataBytes},
        {139, Guarded(Bytes(limits.begin(), limits.end() - 1)), rc::kTooFewDataBytes},
        {201, Cat(Block(5, 4), {0}), rc::kTooFewDataBytes},
        {201, shortBlock, rc::kTooFewDataBytes},
        {202, Cat(Read(5, 4), {0}), rc::kTooFewDataBytes},
        {202, Guarded({5, 4}), rc::kTooFewDataBytes},
        {202, unguardedRead, rc::kInvalidSelection},
        {201, Block(5, 5, 0, Pair(12, 9.0f)), rc::kInvalidSelection},
        {202, Read(5, 5), rc::kInvalidSelection},
        {201, Block(4), rc::kInvalidSelection},
        {201, Block(16, 0x3C, 24), rc::kInvalidSelection},
        {202, Read(30), rc::kInvalidSelection},
        {202, Read(254), rc::kInvalidSelection},
        {44, {}, rc::kTooFewDataBytes},
    };
    // The cases run against one host without a reset, so a single comparison of alarm limits and
    // point 4 afterwards covers the whole table.
    for (const Case& c : cases) EXPECT_EQ(Transact(c.command, c.request).code, c.code) << c.command;
    EXPECT_EQ(Transact(138).data, alarms);
    EXPECT_EQ(Transact(202, Read(5, 4)).data, point);
}

TEST(TemperatureModels, ARefusalPlanFailsExactlyThePlannedTransaction) {
    ModelHost host("jorvale");
    // The plan counts transactions of command 202, whichever block they read. The third is refused
    // with the planned code and the fourth succeeds again, so the refusal is used up after one
    // hit.
    host.Model().refusals.refuse(202, rc::kAccessRestricted, 3);
    EXPECT_EQ(Transact(202, Read(255)).ok, 1);
    EXPECT_EQ(Transact(202, Read(0)).ok, 1);
    const Answer third = Transact(202, Read(5, 0));
    EXPECT_EQ(third.ok, 0);
    EXPECT_EQ(third.code, rc::kAccessRestricted);
    EXPECT_EQ(Transact(202, Read(255)).ok, 1);
}

TEST(TemperatureUnits, ConversionsOfTheTemperatureUnits) {
    struct Case {
        std::uint8_t unit;
        float celsius;
        float value;
    };
    // Codes 32 to 35 are temperature units, for example 100 * 1.8 + 32 = 212 for 33. Codes 36 and
    // 37 are not, and their values must pass through both functions unchanged.
    for (const Case& c : {Case{33, 100.0f, 212.0f}, Case{34, 0.0f, 491.67f}, Case{35, 0.0f, 273.15f},
                          Case{32, 21.5f, 21.5f}, Case{36, 12.0f, 12.0f}, Case{37, 110.0f, 110.0f}}) {
        EXPECT_NEAR(t::CelsiusToUnit(c.unit, c.celsius), c.value, 1e-3) << int{c.unit};
        EXPECT_NEAR(t::UnitToCelsius(c.unit, c.value), c.celsius, 1e-3) << int{c.unit};
    }
    // Neither side is degC: 212 degF is 100 degC, and 100 + 273.15 = 373.15 K.
    EXPECT_NEAR(t::ConvertUnit(212.0f, 33, 35), 373.15f, 1e-2);
}

}  // namespace
}  // namespace tvx::sim
