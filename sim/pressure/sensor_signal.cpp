// Device variable 4: the sensor signal, in mV or in ADC counts.
#include <algorithm>
#include <cmath>

#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

namespace {

// The front end's output before the ADC: a bridge driven by the excitation
// code, a switched resistance input, or a fixed input.
double BaseMillivolts(const SignalSource& src, std::uint8_t code) {
    // The resistance input is tested first, so it wins over the bridge flag. With any code but
    // kResistanceSelector the resistance counts as 0 ohms and only the offset remains.
    if (src.resistanceInput) {
        const double ohms = code == kResistanceSelector ? double{src.inputOhms} : 0.0;
        return double{src.offsetMillivolts} + double{src.millivoltsPerOhm} * ohms;
    }
    if (!src.bridge) return src.millivolts;
    if (code == kExcitationOff) return src.offsetMillivolts;
    // The output rises with the code up to complianceCode and stays flat above it: with a limit of
    // 10, code 12 gives the same as code 10.
    return double{src.offsetMillivolts} + double{src.millivoltsPerCode} * std::min(code, src.complianceCode);
}

// The drift is added to every kind of input, before the window is applied.
double InputMillivolts(const SignalSource& src, std::uint8_t code) {
    return BaseMillivolts(src, code) + double{src.drift};
}

}  // namespace

double SignalMillivolts(const InstrumentState& state) {
    const std::uint8_t code = StoredCalBlock(state, kExcitationBlock).param2;
    const double mv = InputMillivolts(state.sensorSignal, code);
    // The ADC reads nothing beyond the window of the last configuration.
    const SensorConfig window = StoredSensorConfig(state);
    // The test also keeps std::clamp within its rules, as its lower bound must not exceed the
    // upper. An empty, reversed or NaN window leaves the signal unlimited.
    if (window.upper > window.lower) return std::clamp(mv, double{window.lower}, double{window.upper});
    return mv;
}

double SignalCounts(const InstrumentState& state) {
    const SensorConfig window = StoredSensorConfig(state);
    const double span = double{window.upper} - double{window.lower};
    const double signal = SignalMillivolts(state);
    // A zero span would divide by zero, so it gives 0 counts, as do non-finite values. With a
    // window of -10 to 30 mV, a signal of 10 mV is 20 / 40, half of kAdcFullCount.
    if (!std::isfinite(span) || span == 0.0 || !std::isfinite(signal)) return 0.0;
    const double counts = std::round((signal - window.lower) / span * kAdcFullCount);
    return std::clamp(counts, 0.0, kAdcFullCount);
}

// Marks the signal active whatever the caller's source says, then brings variable 4 up to date.
void SetSensorSignal(InstrumentState& state, const SignalSource& source) {
    state.sensorSignal = source;
    state.sensorSignal.active = true;
    RefreshSensorSignal(state);
}

// Variable 4 is a stored result, so this must run after a change to the signal or the window. It
// replaces the existing entry or adds one, and a non-finite value is stored as 0.
void RefreshSensorSignal(InstrumentState& state) {
    const bool counts = state.sensorSignal.reading == SignalSource::Reading::Counts;
    const double value = counts ? SignalCounts(state) : SignalMillivolts(state);
    const DeviceVariable v{kDeviceVariable4, counts ? code::kUnitNone : kUnitMillivolt,
                           std::isfinite(value) ? static_cast<float>(value) : 0.0f};
    auto& vars = state.transmitterVariables;
    const auto it = std::find_if(vars.begin(), vars.end(), [](const DeviceVariable& d) { return d.code == kDeviceVariable4; });
    if (it != vars.end()) *it = v;
    else vars.push_back(v);
}

}  // namespace tvx::sim::pressure
