// Commands 148 and 149: the measurement type and each type's working
// amplitude and alarm limits.
#include <cmath>

#include "vibration/vibration_commands.h"

namespace tvx::sim::vibration {

namespace {

// Keeps one settings record in the state's custom entries as packed bytes and serves it through
// commands 148 and 149. Both handlers load it with StoredVibrationSettings; a write changes one
// field of that copy and puts the whole record back with SetVibrationSettings. Those two functions
// each spell out the byte layout, so they and kSettingsSize have to change together.
constexpr std::string_view kSettingsKey = "vibration settings";
// The type byte, then three 4-byte floats per type: 1 + 4 * 12 = 49 bytes.
constexpr std::size_t kSettingsSize = 1 + kTypeCount * 12;
constexpr std::size_t kSettingsReadBytes = 2;
constexpr std::size_t kSettingsWriteBytes = 9;
constexpr std::uint8_t kKindType = 0;
constexpr std::uint8_t kKindLimits = 1;

// Returns a reference into the caller's record, so assigning to it changes that record. The
// default stands for kind 3: Write refuses higher kinds and deals with kind 0 itself.
float& Field(TypeLimits& t, std::uint8_t kind) {
    switch (kind) {
    case 1: return t.workAmplitude;
    case 2: return t.alarmHi;
    default: return t.alarmHiHi;
    }
}

Reply Read(InstrumentState& s, const Request& r) {
    if (r.data.size() != kSettingsReadBytes) return pressure::reply::Code(rc::kTooFewDataBytes);
    const std::uint8_t kind = r.data[0];
    const std::uint8_t index = r.data[1];
    const VibrationSettings v = StoredVibrationSettings(s);
    // Answered before the index is checked, so kind 0 accepts any index byte.
    if (kind == kKindType) return pressure::reply::Data({kKindType, v.measurementType});
    if (kind != kKindLimits || index >= kTypeCount) return pressure::reply::Code(rc::kInvalidSelection);
    const TypeLimits& t = v.types[index];
    std::vector<std::uint8_t> out{kKindLimits, index, 0};
    wire::PutFloat(out, t.workAmplitude);
    out.push_back(0);
    wire::PutFloat(out, t.alarmHi);
    out.push_back(0);
    wire::PutFloat(out, t.alarmHiHi);
    return pressure::reply::Data(std::move(out));
}

Reply Write(InstrumentState& s, const Request& r) {
    if (r.data.size() != kSettingsWriteBytes) return pressure::reply::Code(rc::kTooFewDataBytes);
    if (!pressure::Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
    const std::uint8_t kind = r.data[2];
    const std::uint8_t index = r.data[3];
    const float value = wire::GetFloat(r.data, 5);
    // One check covers all kinds, so even a change of the measurement type needs a finite float in
    // bytes 5 to 8, although its value is then not used.
    if (kind > 3 || index >= kTypeCount || !std::isfinite(value)) return pressure::reply::Code(rc::kInvalidSelection);
    VibrationSettings v = StoredVibrationSettings(s);
    if (kind == kKindType) v.measurementType = index;
    else Field(v.types[index], kind) = value;
    SetVibrationSettings(s, v);
    s.deviceStatus |= status::kConfigChanged;
    return pressure::reply::Echo(r, kSettingsWriteBytes);
}

}  // namespace

VibrationSettings StoredVibrationSettings(const InstrumentState& state) {
    VibrationSettings v;
    const auto it = state.custom.find(std::string(kSettingsKey));
    // A missing record, or one of another size, reads as the defaults: type 0 and all limits 0.
    if (it == state.custom.end() || it->second.size() != kSettingsSize) return v;
    const std::vector<std::uint8_t>& b = it->second;
    v.measurementType = b[0];
    for (std::size_t t = 0; t < kTypeCount; ++t) {
        // Type 2, for example, has its floats at bytes 25, 29 and 33.
        v.types[t] = {wire::GetFloat(b, 1 + 12 * t), wire::GetFloat(b, 5 + 12 * t), wire::GetFloat(b, 9 + 12 * t)};
    }
    return v;
}

void SetVibrationSettings(InstrumentState& state, const VibrationSettings& v) {
    // The braces make a vector holding this one byte; parentheses would make one of that length.
    std::vector<std::uint8_t> b{v.measurementType};
    for (const TypeLimits& t : v.types) {
        wire::PutFloat(b, t.workAmplitude);
        wire::PutFloat(b, t.alarmHi);
        wire::PutFloat(b, t.alarmHiHi);
    }
    state.custom[std::string(kSettingsKey)] = std::move(b);
}

void AddVibrationSettingCommands(DeviceModel& m) {
    m.setCommand(148, {Read, kSettingsReadBytes, false});
    m.setCommand(149, {Write, kSettingsWriteBytes, true});
}

}  // namespace tvx::sim::vibration
