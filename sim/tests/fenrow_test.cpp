// The simulated Fenrow transmitter through the in-process host of the
// plug-in tests: its own commands, the guided runs and the Fenrow guard of
// Keys.ini.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fenrow/fenrow_commands.h"
#include "host_transact.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/model_host.h"

namespace tvx::sim {
namespace {

namespace fs = std::filesystem;
using plugin::testing::ModelHost;
// The model tests' transaction helpers and request builders.
using namespace testing;

constexpr std::uint8_t kKpa = code::kUnitKpa;
// Pressures sent in this unit show whether the model converts: 1 bar is 100 kPa, so 0.5 sent here
// is expected back as 50 where the model keeps kPa.
constexpr std::uint8_t kBar = 7;

// The guard is two bytes long, so the payload starts at index 2 of the request. The failure
// messages below rely on this when they print byte 2 or byte 3.
Bytes FenrowGuarded(const Bytes& rest) { return Cat(fenrow::GuardBytes(), rest); }
// 133: step, unit, value.
Bytes Step(std::uint8_t step, float value = 0.0f, std::uint8_t unit = kKpa) { return Cat({step, unit}, Float(value)); }
// 135: guard, point count, code, unit, pressure.
Bytes Point(std::uint8_t points, std::uint8_t code, float pressure = 0.0f, std::uint8_t unit = kKpa) {
    // The request is 2 + 3 + 4 = 9 bytes long, with the code at index 3 and the pressure at index
    // 5.
    return FenrowGuarded(Cat({points, code, unit}, Float(pressure)));
}
// 221: guard, point count, code, unit, ADC value, unit, pressure.
Bytes Download(std::uint8_t points, std::uint8_t code, float adc = 0.0f, float pressure = 0.0f, std::uint8_t unit = kKpa) {
    // The request is 2 + 3 + 4 + 1 + 4 = 14 bytes long. The one unit argument fills both unit
    // bytes, also the one in front of the ADC value.
    return FenrowGuarded(Cat(Cat({points, code, unit}, Float(adc)), Cat({unit}, Float(pressure))));
}
// 222: guard, step, T, P, i, j, unit, f32, 32, f32, f32.
Bytes Comp(std::uint8_t step, std::uint8_t t, std::uint8_t p, std::uint8_t i = 0, std::uint8_t j = 0, float a = 0.0f,
           float b = 0.0f, float c = 0.0f, std::uint8_t unit = kKpa) {
    // The request is 21 bytes long, with the step at index 2. What the floats carry depends on the
    // step: step 1 is sent a calibration pressure in a, step 6 a cell value in a and its
    // temperature in b.
    return FenrowGuarded(Cat(Cat(Cat({step, t, p, i, j, unit}, Float(a)), Cat({code::kUnitDegC}, Float(b))), Float(c)));
}
// Most kinds echo kind, index and sub in bytes 0 to 2, so a single value stands at byte 3 and a
// pair of unit and float values has its floats at bytes 4 and 9. Kind 10 differs: its counts are
// in bytes 1 and 2.
Answer ReadBack(std::uint8_t kind, std::uint8_t index = 0, std::uint8_t sub = 0) { return Transact(220, {kind, index, sub}); }
// The state is a set of bits, so the tests compare it with ORed constants. The checked access
// throws on a short answer, which fails the test instead of reading past the data.
std::uint8_t CalState() { return ReadBack(0).data.at(3); }

TEST(FenrowModel, IdentityAndTheLiveReadingsAreSetPerTestOrScripted) {
    // The host is built before the first transaction, because Transact goes through static
    // callbacks and is not told which host it talks to.
    ModelHost host("fenrow");
    const Answer id = Transact(0);
    ASSERT_EQ(id.ok, 1);
    // Offsets count from the first data byte, since Transact has already removed the length and
    // the two status bytes.
    EXPECT_EQ(id.data.at(1), 0xC5);
    EXPECT_EQ(id.data.at(2), 0x1C);
    EXPECT_EQ(id.data.at(6), 0x10);
    EXPECT_EQ(CalState(), 0) << "it leaves the factory uncalibrated";

    // Changes to the state show in the next answer without a new host: byte 6 was 0x10, that is
    // 16, and becomes 17.
    host.State().identity.softwareRevision = 17;
    // The display unit may only affect the primary variable. The pressure at offset 0 stays 150
    // kPa while the value at offset 20 becomes 1.5 bar.
    host.State().pvUnit = kBar;
    host.State().live.temperature = 41.5f;
    // Each 240 takes the next scripted pressure, 150 and then 250. The ADC list has a single
    // entry, so the second 240 shows what happens once a list has run out.
    pressure::ScriptPressures(host.State(), {150.0f, 250.0f});
    fenrow::ScriptAdcValues(host.State(), {123456.0f});
    EXPECT_EQ(Transact(0).data.at(6), 17);
    const Answer live = Transact(240);
    ASSERT_EQ(live.data.size(), 24u);
    EXPECT_FLOAT_EQ(FloatAt(live.data, 0), 150.0f) << "the present pressure in kPa";
    EXPECT_FLOAT_EQ(FloatAt(live.data, 4), 41.5f) << "the temperature in degC";
    EXPECT_FLOAT_EQ(FloatAt(live.data, 8), 123456.0f) << "the ADC value";
    EXPECT_FLOAT_EQ(FloatAt(live.data, 20), 1.5f) << "the primary variable in bar";
    const Answer next = Transact(240);
    EXPECT_FLOAT_EQ(FloatAt(next.data, 0), 250.0f);
    EXPECT_FLOAT_EQ(FloatAt(next.data, 8), 123456.0f) << "the last scripted ADC value stays";

    // The monitor's variables: 5 is the module temperature, in its slot.
    fenrow::ScriptModuleTemperatures(host.State(), {36.25f});
    // Each variable asked for fills a slot of six bytes: code, unit and float. Four slots make 24
    // bytes, so code 5, asked third, starts at 12 and code 3, asked fourth, starts at 18.
    const Answer monitor = Transact(33, {2, 0, 5, 3});
    ASSERT_EQ(monitor.data.size(), 24u);
    EXPECT_EQ(monitor.data[12], fenrow::kVariableModuleTemperature);
    EXPECT_EQ(monitor.data[13], code::kUnitDegC);
    EXPECT_FLOAT_EQ(FloatAt(monitor.data, 14), 36.25f);
    EXPECT_EQ(monitor.data[18], pressure::kVariableTemperature);
    EXPECT_FLOAT_EQ(FloatAt(monitor.data, 20), 41.5f);
    EXPECT_EQ(Transact(33, {6}).code, rc::kInvalidSelection);
}

TEST(FenrowModel, SettingsAreStoredAndReadBackInTheirLayouts) {
    ModelHost host("fenrow");
    // The upper limit goes first, then the lower one, each as a unit and a float. With the guard
    // this gives 2 + 5 + 5 = 12 bytes and puts the floats at 3 and 8.
    const Bytes limits = FenrowGuarded(Cat(Pair(kKpa, 2000.0f), Pair(kKpa, -150.0f)));
    ASSERT_EQ(limits.size(), 12u);
    const Answer echo = Transact(175, limits);
    ASSERT_EQ(echo.code, rc::kSuccess);
    EXPECT_EQ(echo.data, limits);
    EXPECT_FLOAT_EQ(FloatAt(echo.data, 3), 2000.0f);
    EXPECT_FLOAT_EQ(FloatAt(echo.data, 8), -150.0f);
    // Command 14 has one unit byte for both limits, at offset 3, with the upper limit at 4 and the
    // lower at 8.
    const Bytes sensor = Transact(14).data;
    ASSERT_EQ(sensor.size(), 16u);
    EXPECT_EQ(sensor[3], kKpa);
    EXPECT_FLOAT_EQ(FloatAt(sensor, 4), 2000.0f);
    EXPECT_FLOAT_EQ(FloatAt(sensor, 8), -150.0f);

    // The field at is the offset of the value in the read command's answer, which differs between
    // commands: 1 for 142, 0 for 138 and 162.
    struct Case {
        int write;
        Bytes request;
        int read;
        std::size_t at;
        std::uint8_t value;
    };
    // Each setting is written twice with different values, so a read command that returned a
    // constant would fail on one of them.
    const Case cases[] = {
        {141, FenrowGuarded({fenrow::kExcitationMarker, 128}), 142, 1, 128},
        {141, FenrowGuarded({fenrow::kExcitationMarker, 25}), 142, 1, 25},
        {137, FenrowGuarded({5}), 138, 0, 5},
        {137, FenrowGuarded({7}), 138, 0, 7},
        {163, FenrowGuarded({1}), 162, 0, 1},
        {163, FenrowGuarded({0}), 162, 0, 0},
    };
    for (const Case& c : cases) {
        const Answer w = Transact(c.write, c.request);
        ASSERT_EQ(w.code, rc::kSuccess) << c.write;
        // The answer is not always the request: 141 sends guard, marker and 128, and gets back
        // guard and 128 without the marker.
        EXPECT_EQ(w.data, FenrowGuarded({c.value})) << c.write << ": the value behind the guard";
        EXPECT_EQ(Transact(c.read).data.at(c.at), c.value) << c.read;
    }
    EXPECT_EQ(Transact(142).data.at(0), 0) << "constant current";

    // The counter is read straight from the model's memory, as the answer to 223 holds only the
    // guard. Two accepted backups must raise it from 0 to 2.
    EXPECT_EQ(fenrow::StoredMemory(host.State()).backups, 0u);
    EXPECT_EQ(Transact(223, fenrow::GuardBytes()).data, fenrow::GuardBytes());
    ASSERT_EQ(Transact(223, fenrow::GuardBytes()).code, rc::kSuccess);
    EXPECT_EQ(fenrow::StoredMemory(host.State()).backups, 2u);
}

TEST(FenrowModel, TheGuidedUserCalibrationRecordsEachPointAndStoresTheRun) {
    ModelHost host("fenrow");
    // The start takes no reading from the script, so 0.5 belongs to step 1, 200.25 to step 2 and
    // 399 to step 3. The two negative readings are left over and are replaced by the script of the
    // second run.
    pressure::ScriptPressures(host.State(), {0.5f, 200.25f, 399.0f, -199.5f, -400.5f});
    // Start, three positive points, store.
    for (const Bytes& step : {Step(0), Step(1, 0.0f), Step(2, 200.0f), Step(3, 400.0f), Step(6)})
        ASSERT_EQ(Transact(133, step).code, rc::kSuccess) << int{step[0]};
    // Only the positive bit is set here, because steps 4 and 5, which send the negative points,
    // were left out.
    EXPECT_EQ(CalState(), fenrow::kUserPositive);
    EXPECT_EQ(ReadBack(11).data.at(3), 3);
    const Answer first = ReadBack(2, 2);
    // Three echoed bytes and two groups of unit and float give 3 + 5 + 5 = 13 bytes.
    ASSERT_EQ(first.data.size(), 13u);
    EXPECT_EQ(Bytes(first.data.begin(), first.data.begin() + 3), (Bytes{2, 2, 0}));
    EXPECT_FLOAT_EQ(FloatAt(first.data, 4), 0.5f) << "the instrument's reading";
    EXPECT_FLOAT_EQ(FloatAt(first.data, 9), 0.0f) << "the standard pressure sent";
    EXPECT_FLOAT_EQ(FloatAt(ReadBack(2, 4).data, 9), 400.0f);

    // With the negative points: 0x90; each point reads back right after it was sent.
    ASSERT_EQ(Transact(133, Step(0)).code, rc::kSuccess);
    // Points are sent in step order but read back in pressure order: steps 5, 4, 1, 2 and 3 are
    // found at indices 0 to 4, which here hold -4, -2, 0, 2 and 4 bar.
    const struct {
        std::uint8_t step;
        std::uint8_t index;
        float standard;
    } points[] = {{1, 2, 0.0f}, {2, 3, 2.0f}, {3, 4, 4.0f}, {4, 1, -2.0f}, {5, 0, -4.0f}};
    // The readings are in kPa and each lies 1 kPa above its standard, in step order. For step 4
    // the standard is -2 bar and the reading -199 kPa, that is -1.99 bar, hence the offset of 0.01
    // below.
    pressure::ScriptPressures(host.State(), {1.0f, 201.0f, 401.0f, -199.0f, -399.0f});
    for (const auto& p : points) {
        ASSERT_EQ(Transact(133, Step(p.step, p.standard, kBar)).code, rc::kSuccess) << int{p.step};
        // The read happens while the run is still open, so a point must be visible before step 6
        // stores it.
        const Answer back = ReadBack(2, p.index);
        EXPECT_FLOAT_EQ(FloatAt(back.data, 9), p.standard) << int{p.step};
        EXPECT_NEAR(FloatAt(back.data, 4), p.standard + 0.01f, 1e-4) << int{p.step} << ": the reading in bar";
    }
    ASSERT_EQ(Transact(133, Step(6)).code, rc::kSuccess);
    EXPECT_EQ(CalState(), fenrow::kUserPositive | fenrow::kUserNegative);
    // The count stays at 3 although five points were sent: the two negative ones are not included.
    EXPECT_EQ(ReadBack(11).data.at(3), 3);

    // A store or a point without a start, and steps outside 0 to 6, are refused.
    for (const Bytes& bad : {Step(6), Step(2, 1.0f), Step(7)})
        EXPECT_EQ(Transact(133, bad).code, rc::kInvalidSelection) << int{bad[0]};
    EXPECT_EQ(Transact(133, Step(1, std::numeric_limits<float>::quiet_NaN())).code, rc::kInvalidSelection);
    // One byte of the float is missing. A start needs no open run, so the length is what causes
    // this refusal.
    EXPECT_EQ(Transact(133, Bytes{0, kKpa, 0, 0, 0}).code, rc::kTooFewDataBytes);
    // None of the refused requests may clear or add a bit of the stored calibration.
    EXPECT_EQ(CalState(), fenrow::kUserPositive | fenrow::kUserNegative);
}

TEST(FenrowModel, TheGuidedLinearisationMeasuresAndTheDownloadWritesTheTable) {
    ModelHost host("fenrow");
    // The start is answered with 9 bytes, as many as were sent. A point is answered with 14,
    // because a unit and the measured ADC value are added, with that value at offset 10.
    const Answer start = Transact(135, Point(3, fenrow::kOpenCode));
    ASSERT_EQ(start.code, rc::kSuccess);
    EXPECT_EQ(start.data.size(), 9u);
    const Answer point = Transact(135, Point(3, 11, 12.0f));
    ASSERT_EQ(point.data.size(), 14u);
    EXPECT_EQ(point.data[3], 11);
    EXPECT_FLOAT_EQ(FloatAt(point.data, 5), 12.0f);
    // With no ADC script the model works the value out from the pressure sent, as a straight line
    // through kAdcAtZero. The next request sends 0.5 bar, so the line is taken at 50 kPa.
    EXPECT_FLOAT_EQ(FloatAt(point.data, 10), fenrow::kAdcAtZero + fenrow::kAdcPerKpa * 12.0f);
    EXPECT_FLOAT_EQ(FloatAt(Transact(135, Point(3, 12, 0.5f, kBar)).data, 10),
                    fenrow::kAdcAtZero + fenrow::kAdcPerKpa * 50.0f) << "the pressure sent, in kPa";
    // A scripted ADC value takes the place of the calculated one.
    fenrow::ScriptAdcValues(host.State(), {4242.0f});
    EXPECT_FLOAT_EQ(FloatAt(Transact(135, Point(3, 21, 100.0f)).data, 10), 4242.0f);
    EXPECT_EQ(Transact(135, Point(3, fenrow::kCloseCode)).code, rc::kSuccess);
    EXPECT_EQ(ReadBack(9).data.at(3), 0) << "the guided run stores nothing";

    // Start, three positive points, end.
    const Bytes run[] = {Download(3, 0), Download(3, 11, 1000.5f, 0.0f), Download(3, 12, 2000.5f, 0.5f, kBar),
                         Download(3, 13, 3000.5f, 100.0f), Download(3, 22)};
    for (const Bytes& r : run) {
        const Answer a = Transact(221, r);
        ASSERT_EQ(a.code, rc::kSuccess) << int{r[3]};
        EXPECT_EQ(a.data, r);
    }
    EXPECT_EQ(ReadBack(9).data.at(3), 3);
    EXPECT_EQ(CalState(), fenrow::kPositiveLinearised);
    // A code is stored one slot lower: codes 11, 12 and 13 land in slots 10, 11 and 12, and the
    // negative code 10 used further down lands in slot 9.
    const Answer zero = ReadBack(1, 10);
    EXPECT_FLOAT_EQ(FloatAt(zero.data, 4), 1000.5f);
    EXPECT_FLOAT_EQ(FloatAt(zero.data, 9), 0.0f);
    EXPECT_FLOAT_EQ(FloatAt(ReadBack(1, 11).data, 9), 50.0f) << "kept in kPa";
    EXPECT_FLOAT_EQ(FloatAt(ReadBack(1, 12).data, 4), 3000.5f);

    // With negative points both bits; a new download replaces the whole table.
    for (const Bytes& r : {Download(2, 0), Download(2, 11, 5.0f, 0.0f), Download(2, 12, 6.0f, 10.0f),
                           Download(2, 10, 4.0f, -10.0f), Download(2, 22)})
        ASSERT_EQ(Transact(221, r).code, rc::kSuccess) << int{r[3]};
    EXPECT_EQ(CalState(), fenrow::kPositiveLinearised | fenrow::kNegativeLinearised);
    // The point count is 2 although three points were sent, as the negative one is not counted.
    EXPECT_EQ(ReadBack(9).data.at(3), 2);
    EXPECT_FLOAT_EQ(FloatAt(ReadBack(1, 9).data, 9), -10.0f);
    // Code 13 of the first run filled this slot. The second run sends only codes 10 to 12, so the
    // zero shows that old entries are cleared and not merely overwritten.
    EXPECT_FLOAT_EQ(FloatAt(ReadBack(1, 12).data, 4), 0.0f) << "the old slot is gone";
}

TEST(FenrowModel, TheCompensationDownloadStoresCountsPressuresAndCells) {
    ModelHost host("fenrow");
    // Step 0 opens the run with two temperatures and one pressure, step 1 sends the calibration
    // pressure, step 6 sends one cell at row i and column j with its temperature, and step 10
    // closes the run. The pressure of 0.2 bar must come back as 20 kPa.
    const Bytes steps[] = {Comp(0, 2, 1), Comp(1, 2, 1, 0, 0, 0.2f, 0.0f, 0.0f, kBar),
                           Comp(6, 2, 1, 0, 0, 19.5f, -10.0f), Comp(6, 2, 1, 1, 0, 20.5f, 60.0f), Comp(10, 0, 0)};
    for (const Bytes& step : steps) {
        const Answer a = Transact(222, step);
        ASSERT_EQ(a.code, rc::kSuccess) << int{step[2]};
        EXPECT_EQ(a.data, step);
    }
    const Answer counts = ReadBack(10);
    EXPECT_EQ(counts.data.at(1), 2);
    EXPECT_EQ(counts.data.at(2), 1);
    // The index is the temperature row and the sub-index the pressure column. Index 10 lies behind
    // the temperature rows 0 to 9 and returns the calibration pressures.
    const Answer cell = ReadBack(6, 1, 0);
    EXPECT_FLOAT_EQ(FloatAt(cell.data, 4), 60.0f) << "the row's temperature";
    EXPECT_FLOAT_EQ(FloatAt(cell.data, 9), 20.5f) << "the cell's value in kPa";
    EXPECT_FLOAT_EQ(FloatAt(ReadBack(6, 10, 0).data, 4), 20.0f) << "the calibration pressure in kPa";
    EXPECT_EQ(CalState(), fenrow::kTempCompensated);

    // Opening a run takes effect at once: the bit and the old cells are gone before any new value
    // arrives or the run is closed.
    ASSERT_EQ(Transact(222, Comp(0, 3, 3)).code, rc::kSuccess);
    EXPECT_EQ(CalState(), 0) << "a new compensation is not yet saved";
    EXPECT_FLOAT_EQ(FloatAt(ReadBack(6, 1, 0).data, 9), 0.0f);
}

TEST(FenrowModel, TheTrimsAtTheRangePointsSetTheirBits) {
    ModelHost host("fenrow");
    // The trim records two values, so the reading is set apart from the pressure sent: 100 is
    // expected at offset 4 and 99.5 at offset 9.
    host.State().pv = 99.5f;
    ASSERT_EQ(Transact(130, Pair(kKpa, 100.0f)).code, rc::kSuccess);
    EXPECT_EQ(CalState(), fenrow::kUpperTrimmed);
    const Answer upper = ReadBack(3);
    EXPECT_FLOAT_EQ(FloatAt(upper.data, 4), 100.0f);
    EXPECT_FLOAT_EQ(FloatAt(upper.data, 9), 99.5f) << "the reading it replaced";
    ASSERT_EQ(Transact(131, Pair(kKpa, 0.25f)).code, rc::kSuccess);
    // The second trim adds its bit and must keep the first one.
    EXPECT_EQ(CalState(), fenrow::kUpperTrimmed | fenrow::kLowerTrimmed);
    EXPECT_FLOAT_EQ(FloatAt(ReadBack(4).data, 4), 0.25f);
    ASSERT_EQ(Transact(43).code, rc::kSuccess);
    EXPECT_FLOAT_EQ(FloatAt(Transact(1).data, 1), 0.0f) << "43 zeroes the PV";
}

TEST(FenrowModel, BadRequestsAnswerTheirCodeAndChangeNothing) {
    ModelHost host("fenrow");
    // This is a copy of the memory, marked with values in both tables and written back. An opening
    // request that cleared a table before being refused would wipe a mark and be noticed at the
    // end.
    fenrow::Memory before = fenrow::StoredMemory(host.State());
    before.linTable[10] = {7.0f, 8.0f};
    before.compTable[9][2] = {9.0f, 10.0f};
    fenrow::SetMemory(host.State(), before);
    // The value 5 is valid for 137, so only the foreign guard can cause the refusal.
    const Bytes otherGuard = Cat(pressure::GuardBytes(), {5});
    Bytes wrongGuard = Download(3, 0);
    // Flipping the second guard byte leaves the rest a valid opening request, so the guard alone
    // decides.
    wrongGuard[1] ^= 0xFF;
    Bytes shortOpen = Download(3, 0);
    shortOpen.pop_back();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int command;
        Bytes request;
        std::uint8_t code;
    };
    // For 222 the refused counts are 1 and 11 temperatures and 0 and 4 pressures, while 2 by 1 and
    // 3 by 3 are accepted in the compensation test. A count of 2 points is refused by 135 but
    // accepted by 221.
    const Case cases[] = {
        {221, wrongGuard, rc::kInvalidSelection},
        {221, Download(3, 13, 1.0f, 2.0f), rc::kInvalidSelection},   // no open download
        {221, Download(3, 22), rc::kInvalidSelection},
        {221, Download(3, 23), rc::kInvalidSelection},
        {221, Download(3, 0, inf), rc::kInvalidSelection},
        {221, shortOpen, rc::kTooFewDataBytes},
        {220, {1, 21, 0}, rc::kInvalidSelection},
        {220, {2, 5, 0}, rc::kInvalidSelection},
        {220, {6, 3, 3}, rc::kInvalidSelection},
        {220, {6, 11, 0}, rc::kInvalidSelection},
        {220, {5, 0, 0}, rc::kInvalidSelection},
        {220, {12, 0, 0}, rc::kInvalidSelection},
        {220, {0, 0}, rc::kTooFewDataBytes},
        {222, Comp(6, 2, 1, 10, 0, 1.0f, 2.0f), rc::kInvalidSelection},
        {222, Comp(6, 2, 1, 0, 3, 1.0f, 2.0f), rc::kInvalidSelection},
        {222, Comp(0, 1, 1), rc::kInvalidSelection},
        {222, Comp(0, 11, 1), rc::kInvalidSelection},
        {222, Comp(0, 2, 4), rc::kInvalidSelection},
        {222, Comp(0, 2, 0), rc::kInvalidSelection},
        {222, Comp(2, 2, 1), rc::kInvalidSelection},
        {222, Comp(6, 2, 1, 0, 0, inf), rc::kInvalidSelection},
        {135, Point(2, 11), rc::kInvalidSelection},
        {135, Point(12, 11), rc::kInvalidSelection},
        {135, Point(3, 23), rc::kInvalidSelection},
        {137, otherGuard, rc::kInvalidSelection},
        {137, FenrowGuarded({8}), rc::kInvalidSelection},
        {141, FenrowGuarded({0x54, 128}), rc::kInvalidSelection},
        {163, FenrowGuarded({2}), rc::kInvalidSelection},
        {175, FenrowGuarded(Cat(Pair(kKpa, 1.0f), Pair(kBar, 0.0f))), rc::kInvalidSelection},
        {175, FenrowGuarded(Cat(Pair(kKpa, inf), Pair(kKpa, 0.0f))), rc::kInvalidSelection},
        {223, pressure::GuardBytes(), rc::kInvalidSelection},
        {130, Pair(kKpa, inf), rc::kInvalidSelection},
    };
    // All requests go to the same host, one after another, and the memory is compared once
    // afterwards, so a change made by any of them would show.
    for (const Case& c : cases)
        EXPECT_EQ(Transact(c.command, c.request).code, c.code) << c.command << " " << ::testing::PrintToString(c.request);
    const fenrow::Memory after = fenrow::StoredMemory(host.State());
    EXPECT_FLOAT_EQ(after.linTable[10].adcValue, 7.0f);
    EXPECT_FLOAT_EQ(after.compTable[9][2].valueKpa, 10.0f);
    EXPECT_EQ(after.calState, 0);
    // The codes are compared with the copy taken at the start, so the test does not depend on the
    // model's default values.
    EXPECT_EQ(after.adRangeCode, before.adRangeCode);
    EXPECT_EQ(after.excitationCurrentCode, before.excitationCurrentCode);
    EXPECT_EQ(after.backups, 0u);
    EXPECT_EQ(host.State().alarmSelect, 0);
    // This limit is kept in the common state, not in the Fenrow memory. The refused 175 requests
    // carried 1 and infinity as upper limits, so either would show here.
    EXPECT_FLOAT_EQ(host.State().sensorUpperLimit, 1000.0f);
}

TEST(FenrowModel, WriteProtectionRefusesTheWritesAndLeavesTheReads) {
    ModelHost host("fenrow");
    host.State().writeProtect = 1;
    struct Write {
        int command;
        Bytes request;
    };
    // The start of a guided run is among the refused writes, so no run can be opened while
    // protection is on.
    const Write writes[] = {
        {35, Cat(Pair(kKpa, 100.0f), Float(0.0f))}, {44, {kBar}}, {49, {0, 0, 1}}, {129, Bytes(11, 1)},
        {130, Pair(kKpa, 1.0f)}, {131, Pair(kKpa, 0.0f)}, {133, Step(0)}, {135, Point(3, 0)},
        {137, FenrowGuarded({1})}, {141, FenrowGuarded({fenrow::kExcitationMarker, 25})}, {163, FenrowGuarded({1})},
        {175, FenrowGuarded(Cat(Pair(kKpa, 1.0f), Pair(kKpa, 0.0f)))}, {221, Download(3, 0)}, {222, Comp(0, 2, 1)},
        {223, fenrow::GuardBytes()},
    };
    for (const Write& w : writes) EXPECT_EQ(Transact(w.command, w.request).code, rc::kWriteProtected) << w.command;
    EXPECT_EQ(fenrow::StoredMemory(host.State()).backups, 0u);
    struct Read {
        int command;
        Bytes request;
    };
    // The 220 requests are included because they only read. Their indices are in range, so
    // protection would be the only reason for a refusal.
    const Read reads[] = {{0, {}},  {1, {}},   {12, {}},       {13, {}},  {14, {}},       {15, {}}, {16, {}},
                          {33, {2, 0, 1, 3}}, {128, {}}, {138, {}}, {142, {}}, {162, {}}, {220, {0, 0, 0}},
                          {220, {2, 4, 0}},   {240, {}}};
    for (const Read& r : reads) EXPECT_EQ(Transact(r.command, r.request).code, rc::kSuccess) << r.command;
}

TEST(FenrowModel, APlannedRefusalFailsExactlyThatTransaction) {
    ModelHost host("fenrow");
    // The last argument picks the second 135 request. The first one passes, and the third and
    // fourth pass again without a new start.
    host.Model().refusals.refuse(135, rc::kTooFewDataBytes, 2);
    std::vector<std::uint8_t> codes;
    for (std::uint8_t code : {0, 11, 12, 13}) codes.push_back(Transact(135, Point(3, code, 1.0f)).code);
    EXPECT_EQ(codes, (Bytes{rc::kSuccess, rc::kTooFewDataBytes, rc::kSuccess, rc::kSuccess}));
    // The refused transaction is still in the command log, so all four appear.
    EXPECT_EQ(host.Commands(), (std::vector<int>{135, 135, 135, 135}));
}

// The guard is the FenrowGuard entry of the program folder's Keys.ini.
class FenrowKeys : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in the buffer it is given, so the template has to be a
        // writable string. The result is a new folder of its own for each test.
        std::string tmpl = (fs::temp_directory_path() / "tavrix_fenrow_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
    }
    void TearDown() override {
        // The loaded keys outlive the fixture. Loading from a folder that does not exist drops
        // this test's entry, so that the next test starts with the defaults.
        hart::LoadRequestKeys(folder / "none");
        fs::remove_all(folder);
    }
    void Load(const std::string& entry) {
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before it is loaded. Binary mode keeps the line ends exactly as written.
        std::ofstream(folder / "Keys.ini", std::ios::binary) << "[REQUEST KEYS]\r\nFenrowGuard=" << entry << "\r\n";
        ::testing::internal::CaptureStderr();
        // Only the load runs while stderr is captured, so problems holds its messages and nothing
        // from the host.
        hart::LoadRequestKeys(folder);
        problems = ::testing::internal::GetCapturedStderr();
    }
    fs::path folder;
    std::string problems;
};

TEST_F(FenrowKeys, TheModelTakesGuardedRequestsOnlyWithTheGuardOfTheSettings) {
    Load("12 34");
    EXPECT_EQ(problems, "");
    ModelHost host("fenrow");
    // This is a measuring point with count 3, code 11 and 0 kPa. It is accepted without a start
    // before it, so the three requests below differ only in their guard.
    const Bytes request = {3, 11, kKpa, 0, 0, 0, 0};
    EXPECT_EQ(Transact(135, Cat({0x12, 0x34}, request)).code, rc::kSuccess);
    // The defaults come from a fresh RequestKeys, as hart::FenrowGuard() gives the guard now in
    // force and not the built-in one.
    const hart::KeyPair defaults = hart::RequestKeys{}.fenrowGuard;
    EXPECT_EQ(Transact(135, Cat({defaults[0], defaults[1]}, request)).code, rc::kInvalidSelection);
    EXPECT_EQ(Transact(135, Cat(pressure::GuardBytes(), request)).code, rc::kInvalidSelection);
}

TEST_F(FenrowKeys, ADamagedEntryIsRefusedWithAMessageAndTheDefaultUsed) {
    Load("12");
    EXPECT_NE(problems.find("FenrowGuard: \"12\" is not two bytes"), std::string::npos) << problems;
    ModelHost host("fenrow");
    const hart::KeyPair defaults = hart::RequestKeys{}.fenrowGuard;
    EXPECT_EQ(hart::FenrowGuard(), defaults);
    EXPECT_EQ(Transact(137, {defaults[0], defaults[1], 2}).code, rc::kSuccess);
    // The entry's single byte must not be padded with a zero to make a guard of 12 00.
    EXPECT_EQ(Transact(137, {0x12, 0x00, 2}).code, rc::kInvalidSelection);
}

}  // namespace
}  // namespace tvx::sim
