// Commands 144 and 145 of the other maker's transmitters: device
// parameters by index.
#include <cmath>
#include <cstdio>

#include "indexed/indexed_commands.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"

namespace tvx::sim::indexed {

namespace {

using pressure::reply::Code;

// Answers reads and writes of settings addressed by a one-byte index, each kept as raw value bytes
// in the instrument's custom map. A write is checked, stored without its index and echoed; a read
// puts the index back in front of the stored bytes, so both use one layout. Write protection lives
// in its own state field instead, and a registration is stored under the bias.
constexpr std::size_t kValueParameterBytes = 1 + 5;
constexpr std::size_t kMarkedParameterBytes = 1 + 3;   // 41 and 153
constexpr std::size_t kRegistrationBytes = 1 + 2;
constexpr float kMaxCutoff = 100.0f;

// Index 5 gives "parameter 5"; the longest key, "parameter 255", has 13 characters and fits the
// buffer.
std::string Key(std::uint8_t index) {
    char key[32];
    std::snprintf(key, sizeof key, "parameter %u", unsigned{index});
    return key;
}

// Leaves out 6 and 153, which can be written but not read back.
bool Readable(std::uint8_t index) {
    return index == kBias || index == kOperationCode || index == kFlowCutoff || index == kLowerTrim || index == kUpperTrim;
}

bool IsValueParameter(std::uint8_t index) { return index == kBias || index == kFlowCutoff || index == kLowerTrim || index == kUpperTrim; }

// Reached only once a change is stored, so a refused write leaves the configuration-changed flag
// as it was.
Reply Echo(InstrumentState& s, const Request& r) {
    s.deviceStatus |= status::kConfigChanged;
    return pressure::reply::Echo(r, r.data.size());
}

// State 1 needs the lock code and state 0 the release code; any other pairing is refused before
// the state changes.
Reply WriteProtection(InstrumentState& s, const Request& r) {
    if (r.data.size() != kMarkedParameterBytes) return Code(rc::kTooFewDataBytes);
    const std::uint8_t state = r.data[2];
    const std::uint8_t code = r.data[3];
    const bool lock = state == 1 && code == hart::WriteLockCode();
    const bool release = state == 0 && code == hart::WriteReleaseCode();
    if (r.data[1] != kNoUnit || (!lock && !release)) return Code(rc::kInvalidSelection);
    s.writeProtect = state;
    return Echo(s, r);
}

Reply Write(InstrumentState& s, const Request& r) {
    const std::uint8_t index = r.data[0];
    // Must come before the protection check below, or a protected instrument could not be
    // released.
    if (index == kWriteProtection) return WriteProtection(s, r);
    if (!Readable(index) && index != kBiasRegistration) return Code(rc::kInvalidSelection);
    // Checked after the index but before the length: while protected, an unknown index still
    // answers invalid selection, and a known one answers write protected whatever its length.
    if (s.writeProtect == 1) return Code(rc::kWriteProtected);
    if (IsValueParameter(index)) {
        if (r.data.size() != kValueParameterBytes) return Code(rc::kTooFewDataBytes);
        const float value = wire::GetFloat(r.data, 2);
        // Must precede the range checks: a NaN compares false with both bounds and would pass
        // them.
        if (!std::isfinite(value)) return Code(rc::kInvalidSelection);
        if (index == kFlowCutoff && value > kMaxCutoff) return Code(rc::kTooLarge);
        if (index == kFlowCutoff && value < 0.0f) return Code(rc::kTooSmall);
        // Drops the index and keeps five bytes, the unit and the float.
        SetParameter(s, index, {r.data.begin() + 1, r.data.end()});
        return Echo(s, r);
    }
    if (index == kOperationCode) {
        if (r.data.size() != kMarkedParameterBytes) return Code(rc::kTooFewDataBytes);
        if (r.data[1] != kNoUnit) return Code(rc::kInvalidSelection);
        SetParameter(s, index, {r.data.begin() + 1, r.data.end()});
        return Echo(s, r);
    }
    // The bias registration: the present value becomes the bias.
    if (r.data.size() != kRegistrationBytes) return Code(rc::kTooFewDataBytes);
    if (r.data[1] != kNoUnit || r.data[2] != 1) return Code(rc::kInvalidSelection);
    // Copies the process value with its unit at this moment; later changes of the value do not
    // move the bias.
    SetValueParameter(s, kBias, s.rangeUnit, s.pv);
    return Echo(s, r);
}

}  // namespace

std::vector<std::uint8_t> StoredParameter(const InstrumentState& state, std::uint8_t index) {
    const auto it = state.custom.find(Key(index));
    if (it != state.custom.end()) return it->second;
    // Never written: a value of 0 without a unit, or the operation code 0.
    std::vector<std::uint8_t> bytes{kNoUnit};
    // Gives 250, 0, 0, the same three bytes a written operation code of 0 would leave.
    if (index == kOperationCode) bytes.insert(bytes.end(), {0, 0});
    else wire::PutFloat(bytes, 0.0f);
    return bytes;
}

void SetParameter(InstrumentState& state, std::uint8_t index, std::vector<std::uint8_t> valueBytes) {
    state.custom[Key(index)] = std::move(valueBytes);
}

void SetValueParameter(InstrumentState& state, std::uint8_t index, std::uint8_t unit, float value) {
    std::vector<std::uint8_t> bytes{unit};
    wire::PutFloat(bytes, value);
    SetParameter(state, index, std::move(bytes));
}

void AddDeviceParameterCommands(DeviceModel& m) {
    m.setCommand(144, {[](InstrumentState& s, const Request& r) {
                           if (r.data.size() != 1) return Code(rc::kTooFewDataBytes);
                           const std::uint8_t index = r.data[0];
                           if (!Readable(index)) return Code(rc::kInvalidSelection);
                           std::vector<std::uint8_t> out{index};
                           const std::vector<std::uint8_t> value = StoredParameter(s, index);
                           out.insert(out.end(), value.begin(), value.end());
                           return pressure::reply::Data(std::move(out));
                       },
                       1, false});
    // Not marked as a write: the release of write protection goes through it.
    m.setCommand(145, {Write, 1, false});
}

}  // namespace tvx::sim::indexed
