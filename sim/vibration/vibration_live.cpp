// Command 33 of the vibration transmitter: the device variables, the sensor
// value from a script; command 43 keeps the zero in block 9.
#include <algorithm>

#include "vibration/vibration_commands.h"

namespace tvx::sim::vibration {

namespace {

// Answers command 33 by checking the requested codes, refreshing the process values and appending
// a code, a unit and a float for each slot; it also registers the zero command with block 9 as its
// place. ScriptSensorValues and DeviceVariables share one script key in the instrument state, the
// first filling the sequence and the second drawing from it.
constexpr std::size_t kMaxSlots = 4;
constexpr std::uint8_t kSensorVariable = 4;
constexpr std::string_view kSensorScriptKey = "vibration sensor values";
constexpr std::uint8_t kZeroTrimBlock = 9;

Reply DeviceVariables(InstrumentState& s, const Request& r) {
    // Codes are checked before anything is drawn from the script, so a refused request does not
    // use up a sensor value.
    for (std::size_t i = 0; i < r.data.size() && i < kMaxSlots; ++i) {
        if (r.data[i] > kSensorVariable) return pressure::reply::Code(rc::kInvalidSelection);
    }
    RefreshProcessValues(s);
    const bool sensorAsked = std::find(r.data.begin(), r.data.end(), kSensorVariable) != r.data.end();
    // Drawn outside the loop, so a request for 4, 4 reports one value twice. With no scripted
    // value the sensor reads 0.
    const float sensor = sensorAsked ? pressure::NextScriptedValue(s, kSensorScriptKey).value_or(0.0f) : 0.0f;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < r.data.size() && i < kMaxSlots; ++i) {
        const std::uint8_t variable = r.data[i];
        DeviceVariable v{variable, code::kUnitNone, 0.0f};
        switch (variable) {
        case pressure::kVariableLoopCurrent: v = {variable, code::kUnitMilliamp, s.loopCurrent}; break;
        case pressure::kVariablePercent: v = {variable, code::kUnitPercent, s.percentOfRange}; break;
        case pressure::kVariablePv: v = {variable, s.pvUnit, s.pv}; break;
        case pressure::kVariableTemperature: v = {variable, code::kUnitDegC, s.live.temperature}; break;
        // The first loop let nothing above 4 through, so this branch serves the sensor code.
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
    pressure::ScriptValues(state, kSensorScriptKey, values);
}

void AddVibrationLiveCommands(DeviceModel& m) {
    m.setCommand(33, {DeviceVariables, 1, false});
    pressure::AddZeroIntoBlock(m, {.block = kZeroTrimBlock, .unit = 0, .stateBit = 0});
}

}  // namespace tvx::sim::vibration
