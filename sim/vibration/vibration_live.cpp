// Command 33 of the vibration transmitter: the device variables, the sensor
// value from a script; command 43 keeps the zero in block 9.
#include <algorithm>

#include "vibration/vibration_commands.h"

namespace tvx::sim::vibration {

namespace {

constexpr std::size_t kMaxSlots = 4;
constexpr std::uint8_t kSensorVariable = 4;
constexpr std::string_view kSensorScriptKey = "vibration sensor values";
constexpr std::string_view kSensorNextKey = "vibration sensor next";
constexpr std::uint8_t kZeroTrimBlock = 9;

// The next scripted sensor value, the last one repeated; 0 without a script.
float NextSensorValue(InstrumentState& s) {
    const auto it = s.custom.find(std::string(kSensorScriptKey));
    if (it == s.custom.end() || it->second.size() < 4) return 0.0f;
    const std::size_t count = it->second.size() / 4;
    std::vector<std::uint8_t>& next = s.custom[std::string(kSensorNextKey)];
    next.resize(1, 0);
    const std::size_t i = std::min<std::size_t>(next[0], count - 1);
    if (next[0] < count && next[0] < 0xFF) ++next[0];
    return wire::GetFloat(it->second, 4 * i);
}

Reply DeviceVariables(InstrumentState& s, const Request& r) {
    for (std::size_t i = 0; i < r.data.size() && i < kMaxSlots; ++i) {
        if (r.data[i] > kSensorVariable) return pressure::reply::Code(rc::kInvalidSelection);
    }
    RefreshProcessValues(s);
    const bool sensorAsked = std::find(r.data.begin(), r.data.end(), kSensorVariable) != r.data.end();
    const float sensor = sensorAsked ? NextSensorValue(s) : 0.0f;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < r.data.size() && i < kMaxSlots; ++i) {
        const std::uint8_t variable = r.data[i];
        DeviceVariable v{variable, code::kUnitNone, 0.0f};
        switch (variable) {
        case pressure::kVariableLoopCurrent: v = {variable, code::kUnitMilliamp, s.loopCurrent}; break;
        case pressure::kVariablePercent: v = {variable, code::kUnitPercent, s.percentOfRange}; break;
        case pressure::kVariablePv: v = {variable, s.pvUnit, s.pv}; break;
        case pressure::kVariableTemperature: v = {variable, code::kUnitDegC, s.live.temperature}; break;
        default: v = {variable, code::kUnitNone, sensor}; break;
        }
        out.push_back(v.code);
        out.push_back(v.unit);
        wire::PutFloat(out, v.value);
    }
    return pressure::reply::Data(std::move(out));
}

}  // namespace

void ScriptSensorValues(InstrumentState& state, std::vector<float> values) {
    std::vector<std::uint8_t> bytes;
    for (const float v : values) wire::PutFloat(bytes, v);
    state.custom[std::string(kSensorScriptKey)] = std::move(bytes);
    state.custom[std::string(kSensorNextKey)] = {0};
}

void AddVibrationLiveCommands(DeviceModel& m) {
    m.setCommand(33, {DeviceVariables, 1, false});
    pressure::AddZeroIntoBlock(m, {.block = kZeroTrimBlock, .unit = 0, .stateBit = 0});
}

}  // namespace tvx::sim::vibration
