// Commands 33 and 200 of the level transmitters: the device variables and
// the readings by mode, in millimetres where they are lengths.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "level/level_commands.h"

namespace tvx::sim::level {

namespace {

// Answers device variables (33) and single readings by mode (200) from the instrument state, with
// scripted values taking the place of computed ones. The setters further down leave their choices
// in the state: extra modes, the last variable code and the scripts in its custom map, further
// variables in a list. The handlers look these up on each request, so a setting takes effect with
// the next command. Scripts are consumed by reading, which makes the order of checks and draws in
// both handlers matter.
constexpr std::size_t kMaxSlots = 4;
// The temperature sensor's output (its raw reading) when no test scripts one.
constexpr float kTemperatureSensorOutput = 1024.0f;

struct LengthUnit {
    std::uint8_t unit;
    float mmPerUnit;
};
// Both conversions search this table, so a unit added here works in both directions.
constexpr LengthUnit kLengthUnits[] = {{kUnitMetre, 1000.0f}, {kUnitCentimetre, 10.0f}, {kUnitMillimetre, 1.0f}};

// The one place that builds the key, so that the script stored for a mode and the script read for
// it meet: mode 3 gives "mode 3 readings". The longest, for mode 255, is 17 characters and fits
// the buffer.
std::string ScriptKey(std::uint8_t mode) {
    char key[32];
    std::snprintf(key, sizeof key, "mode %u readings", unsigned{mode});
    return key;
}

// The four process values come first, so an entry in transmitterVariables with one of their codes
// is not reached. A code found nowhere still gets an answer, zero without a unit; refusing codes
// is left to DeviceVariables.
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

constexpr std::string_view kLastCodeKey = "last variable code";
constexpr std::string_view kSensorScriptKey = "sensor readings";

// The stored limit is a single byte; without one the limit is 8.
std::uint8_t LastVariableCode(const InstrumentState& s) {
    const auto it = s.custom.find(std::string(kLastCodeKey));
    return it != s.custom.end() && !it->second.empty() ? it->second[0] : kLastVariableCode;
}

Reply DeviceVariables(InstrumentState& s, const Request& r) {
    const std::uint8_t last = LastVariableCode(s);
    // All answered slots are checked before anything else happens, so a refused request neither
    // refreshes the state nor uses up a scripted value.
    for (std::size_t i = 0; i < r.data.size() && i < kMaxSlots; ++i) {
        if (r.data[i] > last) return pressure::reply::Code(rc::kInvalidSelection);
    }
    RefreshProcessValues(s);
    // A scripted sensor value: one reading per command, in every slot asking for it.
    std::optional<float> sensor;
    // Drawn once, outside the slot loop: a request for 4, 4 gets the same reading twice and moves
    // the script on by one.
    if (std::find(r.data.begin(), r.data.end(), pressure::kDeviceVariable4) != r.data.end())
        sensor = pressure::NextScriptedValue(s, kSensorScriptKey);
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < r.data.size() && i < kMaxSlots; ++i) {
        DeviceVariable v = Variable(s, r.data[i]);
        // Only the number is replaced; the unit stays that of the variable held in the state.
        if (v.code == pressure::kDeviceVariable4 && sensor) v.value = *sensor;
        out.push_back(v.code);
        out.push_back(v.unit);
        wire::PutFloat(out, v.value);
    }
    return pressure::reply::Data(std::move(out));
}

// The further modes that read the level in mm, and those that read the
// percent of range, one byte each.
constexpr std::string_view kLevelModesKey = "level reading modes";
constexpr std::string_view kPercentModesKey = "percent reading modes";
constexpr std::uint8_t kModeOne = 1;

bool IsModeOf(const InstrumentState& s, std::string_view key, std::uint8_t mode) {
    const auto it = s.custom.find(std::string(key));
    return it != s.custom.end() && std::find(it->second.begin(), it->second.end(), mode) != it->second.end();
}

// The index operator creates an empty list on first use. A mode already listed is not added again,
// so repeated setup calls leave the list unchanged.
void AddMode(InstrumentState& s, std::string_view key, std::uint8_t mode) {
    std::vector<std::uint8_t>& modes = s.custom[std::string(key)];
    if (std::find(modes.begin(), modes.end(), mode) == modes.end()) modes.push_back(mode);
}

Reply Reading(InstrumentState& s, const Request& r) {
    const std::uint8_t mode = r.data[0];
    const bool level = IsModeOf(s, kLevelModesKey, mode);
    const bool percent = IsModeOf(s, kPercentModesKey, mode);
    // Drawn before the mode is judged, because a script alone is enough to make an otherwise
    // unknown mode valid.
    const std::optional<float> scripted = pressure::NextScriptedValue(s, ScriptKey(mode));
    if (mode != kModeLevel && mode != kModeFixedPoint && mode != kModeTemperatureSensor && !level && !percent &&
        !scripted)
        return pressure::reply::Code(rc::kInvalidSelection);
    // The percentage is a stored result and has to be brought up to date first; the level is
    // worked out from pv on the spot.
    if (percent) RefreshProcessValues(s);
    // The order settles overlaps: the temperature sensor's mode keeps its own output even if
    // listed, and a mode in both lists reads the percentage. Modes 0 and 2 both end at the level
    // in mm unless listed as percent. A scripted value then overrides whichever was chosen.
    float value = mode == kModeTemperatureSensor ? kTemperatureSensorOutput
                  : percent                      ? s.percentOfRange
                                                 : LevelMillimetres(s);
    if (scripted) value = *scripted;
    std::vector<std::uint8_t> out{mode, 0};
    wire::PutFloat(out, value);
    return pressure::reply::Data(std::move(out));
}

}  // namespace

// 1.5 in metres gives 1500. A unit outside the table passes through, so 40 percent stays 40.
float ToMillimetres(float value, std::uint8_t unit) {
    for (const LengthUnit& u : kLengthUnits) {
        if (u.unit == unit) return value * u.mmPerUnit;
    }
    return value;
}

// The inverse, dividing by the same factor: 250 mm in centimetres gives 25.
float FromMillimetres(float mm, std::uint8_t unit) {
    for (const LengthUnit& u : kLengthUnits) {
        if (u.unit == unit) return mm / u.mmPerUnit;
    }
    return mm;
}

float LevelMillimetres(const InstrumentState& state) { return ToMillimetres(state.pv, state.pvUnit); }

// Replaces any earlier limit. With 11, for example, 33 accepts codes 0 to 11, and those without a
// variable behind them answer zero.
void SetLastVariableCode(InstrumentState& state, std::uint8_t code) { state.custom[std::string(kLastCodeKey)] = {code}; }

void ScriptSensorReadings(InstrumentState& state, const std::vector<float>& values) {
    pressure::ScriptValues(state, kSensorScriptKey, values);
}

void SetModeOneIsLevel(InstrumentState& state) { SetLevelReadingMode(state, kModeOne); }

// Modes accumulate: each call adds one and leaves those added before in force.
void SetLevelReadingMode(InstrumentState& state, std::uint8_t mode) { AddMode(state, kLevelModesKey, mode); }

void SetPercentReadingMode(InstrumentState& state, std::uint8_t mode) { AddMode(state, kPercentModesKey, mode); }

// Replacing in place keeps one entry per code; a second one would stay hidden, since the lookup in
// Variable stops at the first match.
void SetDeviceVariable(InstrumentState& state, const DeviceVariable& variable) {
    auto& vars = state.transmitterVariables;
    const auto it = std::find_if(vars.begin(), vars.end(), [&variable](const DeviceVariable& d) { return d.code == variable.code; });
    if (it != vars.end()) *it = variable;
    else vars.push_back(variable);
}

void ScriptModeReadings(InstrumentState& state, std::uint8_t mode, std::vector<float> values) {
    pressure::ScriptValues(state, ScriptKey(mode), values);
}

void AddLevelLiveCommands(DeviceModel& m) {
    m.setCommand(33, {DeviceVariables, 1, false});
    m.setCommand(200, {Reading, 1, false});
}

}  // namespace tvx::sim::level
