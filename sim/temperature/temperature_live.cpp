// Commands 33 and 200 of the temperature transmitters: the device variables
// of the measuring input and the temperature reading.
#include <algorithm>
#include <cstdio>

#include "temperature/temperature_commands.h"

namespace tvx::sim::temperature {

namespace {

// Answers the live readings from values kept in the state. The input values and the factory
// readings lie as packed floats in the custom store, each with a setter and a reader that must
// agree on the order. Which of them a request sees depends on the sensor code stored by the input
// configuration: its class selects the table for variables 3 to 6, and the code itself selects the
// factory readings.
constexpr std::size_t kMaxSlots = 4;
constexpr std::uint8_t kFirstInputVariable = 3;
constexpr std::uint8_t kLastInputVariable = 6;
constexpr std::string_view kInputValuesKey = "input values";
// Four resistance values followed by four thermocouple values, 32 bytes when stored.
constexpr std::size_t kInputValueCount = 8;
// The units of variables 3 to 6 by the class of the input.
constexpr std::array<std::uint8_t, 4> kResistanceUnits{kUnitOhm, kUnitOhm, kUnitMillivolt, kUnitMillivolt};
constexpr std::array<std::uint8_t, 4> kThermocoupleUnits{kUnitDegC, kUnitMillivolt, kUnitMillivolt, kUnitMillivolt};

std::string FactoryKey(std::uint8_t sensorCode) {
    char key[32];
    // The longest key, for code 255, has 20 characters and fits the buffer with its terminator.
    std::snprintf(key, sizeof key, "factory readings %u", unsigned{sensorCode});
    return key;
}

DeviceVariable Variable(const InstrumentState& s, std::uint8_t variable) {
    switch (variable) {
    case pressure::kVariableLoopCurrent: return {variable, code::kUnitMilliamp, s.loopCurrent};
    case pressure::kVariablePercent: return {variable, code::kUnitPercent, s.percentOfRange};
    case pressure::kVariablePv:
    case kVariablePvNewFirmware: return {variable, s.pvUnit, s.pv};
    case kFactoryVariableA:
    case kFactoryVariableB: {
        // Looked up by the present sensor code, so a new input configuration changes what 7 and 8
        // read; a code without readings gives 0 for both.
        const FactoryReadings f = StoredFactoryReadings(s, StoredInputConfig(s).sensorCode);
        return {variable, code::kUnitNone, variable == kFactoryVariableA ? f.variable7 : f.variable8};
    }
    default: break;
    }
    const bool thermocouple = IsThermocouple(StoredInputConfig(s).sensorCode);
    const InputValues values = StoredInputValues(s);
    // Only 3 to 6 get here, because DeviceVariables has refused codes above 9 and the switch has
    // taken the others. Variable 4 gives index 1, which is ohm for a resistance input and mV for a
    // thermocouple.
    const std::size_t i = variable - kFirstInputVariable;
    return {variable, (thermocouple ? kThermocoupleUnits : kResistanceUnits)[i],
            (thermocouple ? values.thermocouple : values.resistance)[i]};
}

Reply DeviceVariables(InstrumentState& s, const Request& r) {
    // Codes after the fourth are ignored, not refused.
    const std::size_t slots = std::min(r.data.size(), kMaxSlots);
    for (std::size_t i = 0; i < slots; ++i) {
        // All codes are checked before any value is read, so one bad code refuses the whole
        // request and no partial answer is sent.
        if (r.data[i] > kVariablePvNewFirmware) return pressure::reply::Code(rc::kInvalidSelection);
    }
    // Must come before the slots are read, so that loop current and percent belong to the present
    // primary variable.
    RefreshProcessValues(s);
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < slots; ++i) {
        // Each slot takes 6 bytes: code, unit and a 4-byte float. Four slots give 24.
        const DeviceVariable v = Variable(s, r.data[i]);
        out.push_back(v.code);
        out.push_back(v.unit);
        wire::PutFloat(out, v.value);
    }
    return pressure::reply::Data(std::move(out));
}

Reply Reading(InstrumentState& s, const Request& r) {
    const std::uint8_t mode = r.data[0];
    if (mode != kModeTemperature) return pressure::reply::Code(rc::kInvalidSelection);
    std::vector<std::uint8_t> out{mode, 0};
    // A primary variable of 77 degF is answered as 25; with ohm or mV as the PV unit the value
    // goes out unconverted.
    wire::PutFloat(out, UnitToCelsius(s.pvUnit, s.pv));
    return pressure::reply::Data(std::move(out));
}

}  // namespace

static_assert(kLastInputVariable - kFirstInputVariable + 1 == kResistanceUnits.size());

InputValues StoredInputValues(const InstrumentState& state) {
    InputValues values;
    const auto it = state.custom.find(std::string(kInputValuesKey));
    // Without a complete 32-byte record the default values of InputValues stand.
    if (it == state.custom.end() || it->second.size() != 4 * kInputValueCount) return values;
    for (std::size_t i = 0; i < values.resistance.size(); ++i) {
        values.resistance[i] = wire::GetFloat(it->second, 4 * i);
        // The thermocouple values begin at byte 16, after the four resistance values.
        values.thermocouple[i] = wire::GetFloat(it->second, 4 * (i + values.resistance.size()));
    }
    return values;
}

void SetInputValues(InstrumentState& state, const InputValues& values) {
    std::vector<std::uint8_t> bytes;
    for (const float v : values.resistance) wire::PutFloat(bytes, v);
    for (const float v : values.thermocouple) wire::PutFloat(bytes, v);
    state.custom[std::string(kInputValuesKey)] = std::move(bytes);
}

void SetFactoryReadings(InstrumentState& state, std::uint8_t sensorCode, const FactoryReadings& readings) {
    std::vector<std::uint8_t> bytes;
    wire::PutFloat(bytes, readings.variable7);
    wire::PutFloat(bytes, readings.variable8);
    state.custom[FactoryKey(sensorCode)] = std::move(bytes);
}

FactoryReadings StoredFactoryReadings(const InstrumentState& state, std::uint8_t sensorCode) {
    const auto it = state.custom.find(FactoryKey(sensorCode));
    if (it == state.custom.end() || it->second.size() != 8) return {};
    return {wire::GetFloat(it->second, 0), wire::GetFloat(it->second, 4)};
}

void AddTemperatureLiveCommands(DeviceModel& m) {
    // Reading takes the first data byte without a check of its own and counts on the one-byte
    // minimum given in these entries.
    m.setCommand(33, {DeviceVariables, 1, false});
    m.setCommand(200, {Reading, 1, false});
}

}  // namespace tvx::sim::temperature
