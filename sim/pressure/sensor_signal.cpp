// Device variable 4: the sensor signal, in mV or in ADC counts.
#include <algorithm>
#include <cmath>

#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

double SignalMillivolts(const InstrumentState& state) {
    const SignalSource& src = state.sensorSignal;
    if (!src.bridge) return src.millivolts;
    const std::uint8_t code = StoredCalBlock(state, kExcitationBlock).param2;
    if (code == kExcitationOff) return 0.0;
    return double{src.millivoltsPerCode} * code;
}

double SignalCounts(const InstrumentState& state) {
    const SensorConfig window = StoredSensorConfig(state);
    const double span = double{window.upper} - double{window.lower};
    const double signal = SignalMillivolts(state);
    if (!std::isfinite(span) || span == 0.0 || !std::isfinite(signal)) return 0.0;
    const double counts = std::round((signal - window.lower) / span * kAdcFullCount);
    return std::clamp(counts, 0.0, kAdcFullCount);
}

void SetSensorSignal(InstrumentState& state, const SignalSource& source) {
    state.sensorSignal = source;
    state.sensorSignal.active = true;
    RefreshSensorSignal(state);
}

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
