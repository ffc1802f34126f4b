// The sensor front end of the simulated pressure transmitter: device
// variable 4 from a bridge driven by the excitation code, a resistance input
// switched by the selector, a drifting input, all within the ADC window of
// the last configuration.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "device_model.h"
#include "model_calls.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"

namespace tvx::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace pressure;

using testing::Kestrin;
using testing::Handle;
// Block 16 with the excitation marker and `code`, as the pages write it.
void Excite(DeviceModel& m, std::uint8_t code) {
    Bytes r = GuardBytes();
    const Bytes rest{16, hart::ExcitationWriteKey(), code};
    r.insert(r.end(), rest.begin(), rest.end());
    r.resize(2 + CalBlock::kSize, 0);
    ASSERT_EQ(Handle(m, 201, r).responseCode, rc::kSuccess);
}
// The first slot of command 33 (variable 4 in every slot).
float Reading(DeviceModel& m) {
    const Reply r = Handle(m, 33, {4, 4, 4, 4});
    EXPECT_EQ(r.responseCode, rc::kSuccess);
    return r.data.size() >= 6 ? wire::GetFloat(r.data, 2) : -1.0f;
}
void Window(DeviceModel& m, float upper, float lower) {
    SensorConfig c;
    c.upper = upper;
    c.lower = lower;
    SetSensorConfig(m.state, c);
}

TEST(SensorFrontEnd, TheBridgeFollowsTheExcitationUpToItsCompliance) {
    struct Case {
        std::uint8_t code;
        float mv;
    };
    // 2 mV per code over an offset of 5 mV; above code 40 the drive saturates.
    const Case cases[] = {{0, 5.0f}, {28, 61.0f}, {40, 85.0f}, {59, 85.0f}, {254, 5.0f}};
    DeviceModel m = Kestrin();
    Window(m, 2500.0f, -2500.0f);
    SetSensorSignal(m.state, {.bridge = true, .millivoltsPerCode = 2.0f, .offsetMillivolts = 5.0f, .complianceCode = 40});
    for (const Case& c : cases) {
        Excite(m, c.code);
        EXPECT_FLOAT_EQ(Reading(m), c.mv) << int{c.code};
        EXPECT_EQ(StoredCalBlock(m.state, kExcitationReadBackBlock).pairs[0].unit, c.code);
    }
}

TEST(SensorFrontEnd, ReadingsStayWithinTheAdcWindow) {
    DeviceModel m = Kestrin();
    Window(m, 2500.0f, -2500.0f);
    SetSensorSignal(m.state, {.bridge = true, .millivoltsPerCode = 2.0f});
    Excite(m, 59);
    Window(m, 100.0f, -100.0f);
    EXPECT_FLOAT_EQ(Reading(m), 100.0f);
    Window(m, 200.0f, 150.0f);
    EXPECT_FLOAT_EQ(Reading(m), 150.0f);
    Window(m, 625.0f, -625.0f);
    EXPECT_FLOAT_EQ(Reading(m), 118.0f);
}

TEST(SensorFrontEnd, TheSelectorSwitchesTheResistanceInput) {
    DeviceModel m = Kestrin();
    Window(m, 2500.0f, -2500.0f);
    SetSensorSignal(m.state, {.offsetMillivolts = 120.0f, .resistanceInput = true, .inputOhms = 250.0f,
                              .millivoltsPerOhm = 0.1f});
    Excite(m, kExcitationOff);
    EXPECT_FLOAT_EQ(Reading(m), 120.0f);
    Excite(m, kResistanceSelector);
    EXPECT_FLOAT_EQ(Reading(m), 145.0f);
}

TEST(SensorFrontEnd, ADriftingInputMovesWithEachReading) {
    DeviceModel m = Kestrin();
    Window(m, 2500.0f, -2500.0f);
    SetSensorSignal(m.state, {.millivolts = 1000.0f, .driftPerReading = 150.0f});
    EXPECT_FLOAT_EQ(Reading(m), 1000.0f);
    EXPECT_FLOAT_EQ(Reading(m), 1150.0f);
    EXPECT_FLOAT_EQ(Reading(m), 1300.0f);
}

}  // namespace
}  // namespace tvx::sim
