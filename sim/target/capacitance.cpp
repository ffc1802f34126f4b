// Commands 248 and 246 of the capacitive target flowmeters: the capacitance
// configuration and its state.
#include <algorithm>

#include "target/target_commands.h"

namespace tvx::sim::target {

namespace {

// Both entries live in the custom map of the state, apart from each other: the configuration as 17
// bytes, the state as a single byte. That way the state can be set or erased without touching the
// configuration.
constexpr std::string_view kConfigKey = "capacitance config";
constexpr std::string_view kStateKey = "capacitance state";
constexpr std::uint8_t kCommonModeVariable = 7;
constexpr std::uint8_t kDifferentialModeVariable = 8;

// Overwrites the first entry with this code or appends one, so repeated calls add no duplicates
// and a model without the variable gains it. Command 33 finds the values in this list.
void SetVariable(InstrumentState& s, std::uint8_t code, std::uint8_t unit, float value) {
    auto& vars = s.transmitterVariables;
    const auto it = std::find_if(vars.begin(), vars.end(), [code](const DeviceVariable& d) { return d.code == code; });
    if (it != vars.end()) *it = {code, unit, value};
    else vars.push_back({code, unit, value});
}

void ShowCapacitances(InstrumentState& s, const Capacitances& c) {
    SetVariable(s, kCommonModeVariable, kUnitPicofarad, c.commonMode);
    SetVariable(s, kDifferentialModeVariable, kUnitPicofarad, c.differentialMode);
}

CapacitanceConfig StoredConfig(const InstrumentState& s) {
    CapacitanceConfig c;
    const auto it = s.custom.find(std::string(kConfigKey));
    // 17 bytes are four floats and the result byte. A missing entry or one of another size gives
    // the defaults: 120 and 15 pF before, 100 and 10 pF after, result 1.
    if (it == s.custom.end() || it->second.size() != 17) return c;
    const std::vector<std::uint8_t>& b = it->second;
    c.before = {wire::GetFloat(b, 0), wire::GetFloat(b, 4)};
    c.after = {wire::GetFloat(b, 8), wire::GetFloat(b, 12)};
    c.result = b[16];
    return c;
}

}  // namespace

void SetCapacitanceConfig(InstrumentState& state, const CapacitanceConfig& c) {
    std::vector<std::uint8_t> b;
    // This order fixes the offsets 0, 4, 8 and 12 that StoredConfig reads, with the result at 16;
    // change both together.
    for (const float v : {c.before.commonMode, c.before.differentialMode, c.after.commonMode, c.after.differentialMode})
        wire::PutFloat(b, v);
    b.push_back(c.result);
    state.custom[std::string(kConfigKey)] = std::move(b);
    // Without its entry the state reads as 0, so a new configuration counts as not yet run until
    // the next 248.
    state.custom.erase(std::string(kStateKey));
    ShowCapacitances(state, c.before);
}

// Leaves the configuration and the shown capacitances alone; a later 248 replaces this code with
// the configured result.
void SetCapacitanceState(InstrumentState& state, std::uint8_t code) { state.custom[std::string(kStateKey)] = {code}; }

void AddCapacitanceCommands(DeviceModel& m) {
    m.setCommand(248, {[](InstrumentState& s, const Request& r) {
                           // The registered length is only a minimum, so this also turns away
                           // requests longer than the guard.
                           if (r.data.size() != 2) return pressure::reply::Code(rc::kTooFewDataBytes);
                           if (!pressure::Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
                           const CapacitanceConfig c = StoredConfig(s);
                           // The configured result becomes the state whatever its value, and the
                           // final capacitances are shown in either case. With the defaults,
                           // variables 7 and 8 go from 120 and 15 to 100 and 10 pF, and 246 then
                           // answers 1.
                           s.custom[std::string(kStateKey)] = {c.result};
                           ShowCapacitances(s, c.after);
                           s.deviceStatus |= status::kConfigChanged;
                           return pressure::reply::Echo(r, 2);
                       },
                       2, true});
    m.setCommand(246, {[](InstrumentState& s, const Request&) {
                           std::vector<std::uint8_t> out(kCapacitanceStateSize, 0);
                           const auto it = s.custom.find(std::string(kStateKey));
                           // Without a stored state, byte 7 keeps the zero it was filled with, as
                           // do the other bytes.
                           if (it != s.custom.end() && !it->second.empty()) out[kCapacitanceStateByte] = it->second[0];
                           return pressure::reply::Data(std::move(out));
                       },
                       0, false});
}

}  // namespace tvx::sim::target
