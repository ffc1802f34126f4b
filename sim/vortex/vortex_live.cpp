// Command 33 of the vortex instruments: the device variables of the flow
// and of the vortex signal, with per-test sequences.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "vortex/vortex_commands.h"

namespace tvx::sim::vortex {

namespace {

constexpr std::size_t kMaxSlots = 4;
constexpr std::uint8_t kFirstOwnCode = 4;
constexpr std::uint8_t kLastOwnCode = 12;

// ScriptVariable stores a sequence and DeviceVariables looks it up under this same text, so both
// must build it here. The longest, for code 255, is 21 characters and fits the buffer.
std::string ScriptKey(std::uint8_t code) {
    char key[32];
    std::snprintf(key, sizeof key, "variable %u readings", unsigned{code});
    return key;
}

// Loop current, percent and PV come from the state's own fields, other codes from the
// transmitterVariables list. Empty means the code has no value, which DeviceVariables turns into a
// refusal.
std::optional<DeviceVariable> Standing(const InstrumentState& s, std::uint8_t code) {
    switch (code) {
    case pressure::kVariableLoopCurrent: return DeviceVariable{code, code::kUnitMilliamp, s.loopCurrent};
    case pressure::kVariablePercent: return DeviceVariable{code, code::kUnitPercent, s.percentOfRange};
    case pressure::kVariablePv: return DeviceVariable{code, s.pvUnit, s.pv};
    default: break;
    }
    const auto& vars = s.transmitterVariables;
    const auto it = std::find_if(vars.begin(), vars.end(), [code](const DeviceVariable& d) { return d.code == code; });
    if (code < kFirstOwnCode || it == vars.end()) return std::nullopt;
    DeviceVariable v = *it;
    // The unit is read from the flow record each time, so a changed totalizer unit shows without
    // another SetVariable.
    if (code == kVariableTotalizer) v.unit = StoredFlowRecord(s).totalizerUnit;
    return v;
}

Reply DeviceVariables(InstrumentState& s, const Request& r) {
    RefreshProcessValues(s);
    // Codes past the fourth are neither checked nor answered.
    const std::size_t slots = std::min(r.data.size(), kMaxSlots);
    for (std::size_t i = 0; i < slots; ++i) {
        // All slots are checked before any reading is taken, so a refused request uses up no step
        // of a sequence.
        if (!Standing(s, r.data[i])) return pressure::reply::Code(rc::kInvalidSelection);
    }
    // One reading of a sequence per command, in every slot asking for it.
    std::vector<std::pair<std::uint8_t, float>> readings;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < slots; ++i) {
        DeviceVariable v = *Standing(s, r.data[i]);
        const auto taken = std::find_if(readings.begin(), readings.end(), [&v](const auto& p) { return p.first == v.code; });
        // Only scripted codes are in this list. A repeated code without a script keeps its
        // standing value in both slots.
        if (taken != readings.end()) {
            v.value = taken->second;
        } else if (const std::optional<float> next = pressure::NextScriptedValue(s, ScriptKey(v.code))) {
            v.value = *next;
            readings.emplace_back(v.code, v.value);
        }
        out.push_back(v.code);
        out.push_back(v.unit);
        wire::PutFloat(out, v.value);
    }
    return pressure::reply::Data(std::move(out));
}

}  // namespace

void SetVariable(InstrumentState& state, std::uint8_t code, std::uint8_t unit, float value) {
    // Codes outside 4 to 12 are dropped silently.
    if (code < kFirstOwnCode || code > kLastOwnCode) return;
    auto& vars = state.transmitterVariables;
    const auto it = std::find_if(vars.begin(), vars.end(), [code](const DeviceVariable& d) { return d.code == code; });
    // Replacing in place keeps one entry per code, the one Standing finds.
    if (it != vars.end()) *it = {code, unit, value};
    else vars.push_back({code, unit, value});
}

// The sequence overrides the value only in the reply to command 33; the stored variable stays as
// it was.
void ScriptVariable(InstrumentState& state, std::uint8_t code, const std::vector<float>& values) {
    pressure::ScriptValues(state, ScriptKey(code), values);
}

void AddVortexLiveCommands(DeviceModel& m) { m.setCommand(33, {DeviceVariables, 1, false}); }

}  // namespace tvx::sim::vortex
