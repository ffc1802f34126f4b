// Commands 33 and 200: the live values of the scripted process.
#include <algorithm>
#include <cmath>

#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

namespace {

// Answers commands 33 and 200 from the simulated process. An accepted 33 or a pressure mode of 200
// takes one reading through NextPressureKpa, which moves the script in the live state on and sets
// the primary variable; RefreshProcessValues then runs before values go into the answer. Both
// commands share that one script, so a poll of either changes what the other sees next. The unit
// table serves conversions in both directions, with kPa as the common base.
constexpr std::size_t kMaxSlots = 4;
constexpr std::uint8_t kModeTemperature = 4;

// kPa per unit, for the pressure units a range may be set in.
struct UnitFactor {
    std::uint8_t unit;
    float kpaPerUnit;
};
constexpr UnitFactor kPressureUnits[] = {
    {1, 0.24908891f},   // inH2O at 68 degF
    {6, 6.8947573f},    // psi
    {7, 100.0f},        // bar
    {8, 0.1f},          // mbar
    {11, 0.001f},       // Pa
    {code::kUnitKpa, 1.0f},
    {237, 1000.0f},     // MPa
};

// The sensor's count for the pressure over its limits, 0 to full scale.
float RawSensorValue(const InstrumentState& s, float kpa) {
    const float span = s.sensorUpperLimit - s.sensorLowerLimit;
    // An empty, inverted or non-finite span gives 0 rather than a division by zero or a NaN in the
    // answer.
    if (!std::isfinite(span) || span <= 0.0f || !std::isfinite(kpa)) return 0.0f;
    const float share = std::clamp((kpa - s.sensorLowerLimit) / span, 0.0f, 1.0f);
    // With limits of -100 and 1000 kPa, 450 kPa is 550 / 1100 = 0.5 of the span, which gives
    // 131070 counts.
    return std::round(share * kRawSensorFullScale);
}

Reply DeviceVariables(InstrumentState& s, const Request& r) {
    // The codes are checked before a reading is taken, so a refused request does not use up a
    // scripted pressure. Codes after the fourth are neither checked nor answered.
    for (std::size_t i = 0; i < r.data.size() && i < kMaxSlots; ++i) {
        if (r.data[i] > kVariableRawSensor) return reply::Code(rc::kInvalidSelection);
    }
    // One reading serves the whole answer, so its slots belong to the same pressure; it is taken
    // even when just the temperature is asked for.
    const float kpa = NextPressureKpa(s);
    RefreshProcessValues(s);
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < r.data.size() && i < kMaxSlots; ++i) {
        const std::uint8_t variable = r.data[i];
        std::uint8_t unit = code::kUnitNone;
        float value = 0.0f;
        switch (variable) {
        case kVariableLoopCurrent: unit = code::kUnitMilliamp; value = s.loopCurrent; break;
        case kVariablePercent: unit = code::kUnitPercent; value = s.percentOfRange; break;
        case kVariablePv: unit = s.pvUnit; value = s.pv; break;
        case kVariableTemperature: unit = code::kUnitDegC; value = s.live.temperature; break;
        default: {
            // The sensor signal when the model has one (sensor_signal.cpp
            // keeps it current), else the pressure's count over the limits.
            const auto it = std::find_if(s.transmitterVariables.begin(), s.transmitterVariables.end(),
                                         [](const DeviceVariable& d) { return d.code == kVariableRawSensor; });
            if (s.sensorSignal.active && it != s.transmitterVariables.end()) {
                unit = it->unit;
                value = it->value;
            } else {
                value = RawSensorValue(s, kpa);
            }
            break;
        }
        }
        out.push_back(variable);
        out.push_back(unit);
        wire::PutFloat(out, value);
    }
    // The drift step comes after the values were written out, so this answer carries the signal as
    // it was before the step.
    if (s.sensorSignal.active && s.sensorSignal.driftPerReading != 0.0f) {
        s.sensorSignal.drift += s.sensorSignal.driftPerReading;
        RefreshSensorSignal(s);
    }
    return reply::Data(std::move(out));
}

Reply Reading(InstrumentState& s, const Request& r) {
    const std::uint8_t mode = r.data[0];
    float value = 0.0f;
    if (mode == 0 || mode == 1 || mode == 3) {
        value = NextPressureKpa(s);
        RefreshProcessValues(s);
    } else if (mode == kModeTemperature) {
        value = s.live.temperature;
    } else {
        return reply::Code(rc::kInvalidSelection);
    }
    std::vector<std::uint8_t> out{mode, 0};
    wire::PutFloat(out, value);
    return reply::Data(std::move(out));
}

}  // namespace

float PressureInUnit(float kpa, std::uint8_t unit) {
    for (const UnitFactor& f : kPressureUnits) {
        if (f.unit == unit) return kpa / f.kpaPerUnit;
    }
    return kpa;
}

float PressureInKpa(float value, std::uint8_t unit) {
    for (const UnitFactor& f : kPressureUnits) {
        if (f.unit == unit) return value * f.kpaPerUnit;
    }
    return value;
}

float NextPressureKpa(InstrumentState& s) {
    LiveProcess& live = s.live;
    if (!live.pressuresKpa.empty()) {
        const std::size_t i = std::min(live.nextPressure, live.pressuresKpa.size() - 1);
        if (live.nextPressure < live.pressuresKpa.size()) ++live.nextPressure;
        // The returned value stays in kPa while the primary variable gets the PV unit: 250 kPa is
        // stored as 2.5 when that unit is 7 (bar).
        s.pv = PressureInUnit(live.pressuresKpa[i], s.pvUnit);
        return live.pressuresKpa[i];
    }
    return PressureInKpa(s.pv, s.pvUnit);
}

void ScriptPressures(InstrumentState& state, std::vector<float> pressuresKpa) {
    state.live.pressuresKpa = std::move(pressuresKpa);
    state.live.nextPressure = 0;
}

void AddLiveValueCommands(DeviceModel& m) {
    m.setCommand(33, {DeviceVariables, 1, false});
    m.setCommand(200, {Reading, 1, false});
}

}  // namespace tvx::sim::pressure
