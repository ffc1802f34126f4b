// Commands 33 and 200 of the level transmitters: the device variables and
// the readings by mode, in millimetres where they are lengths.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "level/level_commands.h"

namespace tvx::sim::level {

namespace {

constexpr std::size_t kMaxSlots = 4;
// The temperature sensor's output (its raw reading) when no test scripts one.
constexpr float kTemperatureSensorOutput = 1024.0f;

struct LengthUnit {
    std::uint8_t unit;
    float mmPerUnit;
};
constexpr LengthUnit kLengthUnits[] = {{kUnitMetre, 1000.0f}, {kUnitCentimetre, 10.0f}, {kUnitMillimetre, 1.0f}};

std::string ScriptKey(std::uint8_t mode) {
    char key[32];
    std::snprintf(key, sizeof key, "mode %u readings", unsigned{mode});
    return key;
}
std::string NextKey(std::uint8_t mode) {
    char key[32];
    std::snprintf(key, sizeof key, "mode %u next", unsigned{mode});
    return key;
}

// The next scripted value of the mode (the last one repeated), if any.
std::optional<float> NextScripted(InstrumentState& s, std::uint8_t mode) {
    const auto it = s.custom.find(ScriptKey(mode));
    if (it == s.custom.end() || it->second.size() < 4) return std::nullopt;
    const std::size_t count = it->second.size() / 4;
    std::vector<std::uint8_t>& next = s.custom[NextKey(mode)];
    if (next.empty()) next.push_back(0);
    const std::size_t i = std::min<std::size_t>(next[0], count - 1);
    if (next[0] < count && next[0] < 0xFF) ++next[0];
    return wire::GetFloat(it->second, 4 * i);
}

DeviceVariable Variable(const InstrumentState& s, std::uint8_t variable) {
    switch (variable) {
    case pressure::kVariableLoopCurrent: return {variable, code::kUnitMilliamp, s.loopCurrent};
    case pressure::kVariablePercent: return {variable, code::kUnitPercent, s.percentOfRange};
    case pressure::kVariablePv: return {variable, s.pvUnit, s.pv};
    case pressure::kVariableTemperature: return {variable, code::kUnitDegC, s.live.temperature};
    default: break;
    }
    const auto it = std::find_if(s.transmitterVariables.begin(), s.transmitterVariables.end(),
                                 [variable](const DeviceVariable& d) { return d.code == variable; });
    if (it != s.transmitterVariables.end()) return *it;
    return {variable, code::kUnitNone, 0.0f};
}

Reply DeviceVariables(InstrumentState& s, const Request& r) {
    for (std::size_t i = 0; i < r.data.size() && i < kMaxSlots; ++i) {
        if (r.data[i] > kLastVariableCode) return pressure::reply::Code(rc::kInvalidSelection);
    }
    RefreshProcessValues(s);
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < r.data.size() && i < kMaxSlots; ++i) {
        const DeviceVariable v = Variable(s, r.data[i]);
        out.push_back(v.code);
        out.push_back(v.unit);
        wire::PutFloat(out, v.value);
    }
    return pressure::reply::Data(std::move(out));
}

constexpr std::string_view kModeOneKey = "mode 1 is level";
constexpr std::uint8_t kModeOne = 1;

Reply Reading(InstrumentState& s, const Request& r) {
    const std::uint8_t mode = r.data[0];
    const bool modeOne = mode == kModeOne && s.custom.contains(std::string(kModeOneKey));
    if (mode != kModeLevel && mode != kModeFixedPoint && mode != kModeTemperatureSensor && !modeOne)
        return pressure::reply::Code(rc::kInvalidSelection);
    float value = mode == kModeTemperatureSensor ? kTemperatureSensorOutput : LevelMillimetres(s);
    if (const std::optional<float> scripted = NextScripted(s, mode)) value = *scripted;
    std::vector<std::uint8_t> out{mode, 0};
    wire::PutFloat(out, value);
    return pressure::reply::Data(std::move(out));
}

}  // namespace

float ToMillimetres(float value, std::uint8_t unit) {
    for (const LengthUnit& u : kLengthUnits) {
        if (u.unit == unit) return value * u.mmPerUnit;
    }
    return value;
}

float FromMillimetres(float mm, std::uint8_t unit) {
    for (const LengthUnit& u : kLengthUnits) {
        if (u.unit == unit) return mm / u.mmPerUnit;
    }
    return mm;
}

float LevelMillimetres(const InstrumentState& state) { return ToMillimetres(state.pv, state.pvUnit); }

void SetModeOneIsLevel(InstrumentState& state) { state.custom[std::string(kModeOneKey)] = {1}; }

void ScriptModeReadings(InstrumentState& state, std::uint8_t mode, std::vector<float> values) {
    std::vector<std::uint8_t> bytes;
    for (const float v : values) wire::PutFloat(bytes, v);
    state.custom[ScriptKey(mode)] = std::move(bytes);
    state.custom[NextKey(mode)] = {0};
}

void AddLevelLiveCommands(DeviceModel& m) {
    m.setCommand(33, {DeviceVariables, 1, false});
    m.setCommand(200, {Reading, 1, false});
}

}  // namespace tvx::sim::level
