// The Fenrow instrument's calibration memory, the guard check and the
// read-back command 220.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "fenrow/fenrow_commands.h"

namespace tvx::sim::fenrow {

namespace {

// The first key names the entry of state.custom with the memory's bytes. The other two name
// scripts, and filling and reading a script must use the same key.
constexpr std::string_view kMemoryKey = "fenrow memory";
constexpr std::string_view kAdcScriptKey = "fenrow adc";
constexpr std::string_view kModuleTemperatureKey = "fenrow module temperature";
constexpr float kModuleTemperature = 30.0f;
// One past the last row, 9, so that index 10 of kind 6 can address the calibration pressures.
constexpr std::uint8_t kPressuresIndex = 10;
constexpr std::size_t kReadRequestBytes = 3;

// The memory is copied in and out with memcpy, which is valid only for such a type; a string or
// vector member would stop the build here.
static_assert(std::is_trivially_copyable_v<Memory>);

// The 13-byte answer: kind, index, sub-index, a byte, a float, a unit, a float.
Reply Answer(const Request& r, std::uint8_t byte3, ValuePair values = {}, std::uint8_t unit = code::kUnitNone) {
    // Needs at least three request bytes, which is why 220 is registered with kReadRequestBytes.
    std::vector<std::uint8_t> out(r.data.begin(), r.data.begin() + kReadRequestBytes);
    out.push_back(byte3);
    wire::PutFloat(out, values.first);
    out.push_back(unit);
    wire::PutFloat(out, values.second);
    return pressure::reply::Data(std::move(out));
}

// An index outside its array breaks out of the switch and ends in the same refusal as an unknown
// kind.
Reply ReadBack(InstrumentState& s, const Request& r) {
    const Memory m = StoredMemory(s);
    const std::uint8_t kind = r.data[0];
    const std::uint8_t index = r.data[1];
    const std::uint8_t sub = r.data[2];
    switch (kind) {
    case 0: return Answer(r, m.calState);
    case 1:
        if (index >= kLinSlots) break;
        return Answer(r, 0, {m.linTable[index].adcValue, m.linTable[index].pressureKpa}, code::kUnitKpa);
    case 2:
        if (index >= kUserPoints) break;
        return Answer(r, 0, m.userPoints[index], s.pvUnit);
    case 3: return Answer(r, 0, m.upperTrim, s.pvUnit);
    case 4: return Answer(r, 0, m.lowerTrim, s.pvUnit);
    case 6:
        if (sub >= kCompColumns) break;
        // Has to stand before the row check, which would refuse index 10. The sub-index is checked
        // above both because both use it.
        if (index == kPressuresIndex) return Answer(r, 0, {m.compPressuresKpa[sub], 0.0f}, code::kUnitKpa);
        if (index >= kCompRows) break;
        return Answer(r, 0, {m.compTable[index][sub].temperature, m.compTable[index][sub].valueKpa}, code::kUnitKpa);
    case 9: return Answer(r, m.linPointCount);
    case 10: {
        Reply counts = Answer(r, 0);
        // The counts take the place of the echoed index and sub-index: 5 temperatures and 3
        // pressures answer 10, 5, 3, 0 and then the zero floats.
        counts.data[1] = m.compTemperatures;
        counts.data[2] = m.compPressures;
        return counts;
    }
    case 11: return Answer(r, m.userPositiveCount);
    default: break;
    }
    return pressure::reply::Code(rc::kInvalidSelection);
}

}  // namespace

bool Guarded(const Request& r) {
    const hart::KeyPair guard = hart::FenrowGuard();
    // The length is tested first, so a short request is refused without reading past its end.
    // Bytes behind the guard are not looked at.
    return r.data.size() >= guard.size() && std::equal(guard.begin(), guard.end(), r.data.begin());
}

std::vector<std::uint8_t> GuardBytes() {
    const hart::KeyPair guard = hart::FenrowGuard();
    return {guard.begin(), guard.end()};
}

Memory StoredMemory(const InstrumentState& state) {
    Memory m;
    const auto it = state.custom.find(std::string(kMemoryKey));
    // Without an entry of exactly this size the defaults of Memory are returned, for example AD
    // range code 3.
    if (it != state.custom.end() && it->second.size() == sizeof m) std::memcpy(&m, it->second.data(), sizeof m);
    return m;
}

void SetMemory(InstrumentState& state, const Memory& memory) {
    std::vector<std::uint8_t>& bytes = state.custom[std::string(kMemoryKey)];
    bytes.resize(sizeof memory);
    std::memcpy(bytes.data(), &memory, sizeof memory);
}

CommandEntry MemoryWrite(std::size_t bytes, bool guarded, MemoryHandler handler) {
    return {[guarded, handler = std::move(handler)](InstrumentState& s, const Request& r) {
                if (guarded && !Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
                Memory m = StoredMemory(s);
                // The handler must make its memory changes in m: a SetMemory of its own would be
                // overwritten below. Changes it makes to s are not undone on a refusal, so it has
                // to check the request before touching s.
                Reply reply = handler(s, m, r);
                if (reply.responseCode == rc::kSuccess) {
                    SetMemory(s, m);
                    // Set for each command that answers code 0, even one such as 135 that leaves
                    // the memory unchanged.
                    s.deviceStatus |= status::kConfigChanged;
                }
                return reply;
            },
            bytes, true};
}

bool Finite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

void ScriptAdcValues(InstrumentState& state, const std::vector<float>& values) {
    pressure::ScriptValues(state, kAdcScriptKey, values);
}

float AdcValue(InstrumentState& state, float kpa) {
    // Without a scripted value, 10 kPa reads 32768 + 200 x 10 = 34768.
    return pressure::NextScriptedValue(state, kAdcScriptKey).value_or(kAdcAtZero + kAdcPerKpa * kpa);
}

void ScriptModuleTemperatures(InstrumentState& state, const std::vector<float>& values) {
    pressure::ScriptValues(state, kModuleTemperatureKey, values);
}

float ModuleTemperature(InstrumentState& state) {
    return pressure::NextScriptedValue(state, kModuleTemperatureKey).value_or(kModuleTemperature);
}

void AddMemoryCommands(DeviceModel& m) { m.setCommand(220, {ReadBack, kReadRequestBytes, false}); }

void AddFenrowCommands(DeviceModel& m) {
    AddMemoryCommands(m);
    AddSensorFrontCommands(m);
    AddUserCalibrationCommands(m);
    AddLinearisationCommands(m);
    // Extends the existing 33 instead of defining it, so the pressure commands must be in m before
    // this function is called.
    AddCompensationCommands(m);
}

}  // namespace tvx::sim::fenrow
