// Command 149 of the vortex instruments: one flow or vortex parameter.
#include <algorithm>
#include <cmath>
#include <optional>

#include "tvx/hart/request_keys.h"
#include "vortex/vortex_commands.h"

namespace tvx::sim::vortex {

namespace {

// Handles command 149, which changes one parameter, or the group under number 17, per request. The
// handler checks the length, the guard and the profile's list of numbers, loads copies of both
// records and lets Store edit them, then writes them back only if Store accepts the value. The
// range unit is the exception, as Store puts it straight into the state.
constexpr std::size_t kNumberAt = 2;
constexpr std::size_t kByteAt = 3;
constexpr std::size_t kFloatAt = 4;
constexpr std::uint8_t kWorkingParameters = 17;

// Joins two bytes, high byte first, and reads them as signed: 0x05, 0xDC gives 1500 and 0xFF, 0xFE
// gives -2.
std::int16_t WordAt(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]));
}

bool ZeroOrOne(std::uint8_t v) { return v <= 1; }

// Stores parameter `number` of request `r` into the two records (the range
// unit into the state); false, with nothing changed, when the value is refused.
bool Store(const Profile& p, std::uint8_t number, const Request& r, InstrumentState& s, FlowRecord& f, VortexConfig& v) {
    const std::uint8_t byte = r.data[kByteAt];
    // Read for every number, even those that use only byte 3, so a profile's request length has to
    // reach byte 7.
    const float value = wire::GetFloat(r.data, kFloatAt);
    // Float parameters only pick their target in the switch and share the check after it; the
    // other cases return from inside the switch.
    float* floatField = nullptr;
    switch (number) {
    case 2: floatField = &f.fullRange; break;
    case 8: floatField = &f.liquidDensity; break;
    case 11: floatField = &f.gasDensity; break;
    case 12: floatField = &f.gasPressure; break;
    case 13: floatField = &f.gasTemperature; break;
    case 15: floatField = &f.floatDensity; break;
    case 23: floatField = &v.pulsesPerM3; break;
    case 3:
        if (!ZeroOrOne(byte)) return false;
        f.alarmCurrentOutput = byte;
        return true;
    case 4:
        if (!ZeroOrOne(byte)) return false;
        f.contactAlarmOutput = byte;
        return true;
    case 6:
        if (byte > p.lastFlowMode) return false;
        f.flowMode = byte;
        return true;
    // Written to the state at once, which keeps the promise of no change on refusal only because
    // this case cannot fail.
    case 10: s.rangeUnit = byte; return true;
    case 14: f.totalizerUnit = byte; return true;
    case 21: v.bore = byte; return true;
    case 22:
        if (!ZeroOrOne(byte)) return false;
        v.medium = byte;
        return true;
    case kWorkingParameters:
        // Checked before any field is assigned, so a wrong byte leaves the configuration as it
        // was.
        if (byte != hart::VortexParameterByte()) return false;
        v.channelBits = r.data[5];
        v.maxFrequency = WordAt(r.data, 6);
        v.minFrequency = WordAt(r.data, 8);
        v.maxAmplification = WordAt(r.data, 10);
        if (p.parameter17TakesMode) v.mode = r.data[12];
        return true;
    default: return false;
    }
    // Infinity and NaN are refused before the target is touched.
    if (!std::isfinite(value)) return false;
    *floatField = value;
    return true;
}

}  // namespace

void AddParameterCommands(DeviceModel& m, const Profile& profile) {
    // The profile is captured by value, so the handler keeps its own list of numbers after the
    // caller's profile is gone.
    m.setCommand(149, {[profile](InstrumentState& s, const Request& r) {
                           if (r.data.size() != profile.parameterRequestBytes)
                               return pressure::reply::Code(rc::kTooFewDataBytes);
                           if (!pressure::Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
                           const std::uint8_t number = r.data[kNumberAt];
                           const auto& known = profile.parameters;
                           if (std::find(known.begin(), known.end(), number) == known.end())
                               return pressure::reply::Code(rc::kInvalidSelection);
                           // The working parameters reach byte 12: a profile whose
                           // request is shorter cannot carry them.
                           if (number == kWorkingParameters && r.data.size() < 13)
                               return pressure::reply::Code(rc::kTooFewDataBytes);
                           FlowRecord flow = StoredFlowRecord(s);
                           VortexConfig vortex = StoredVortexConfig(s);
                           if (!Store(profile, number, r, s, flow, vortex)) return pressure::reply::Code(rc::kInvalidSelection);
                           // Both records are written whichever one changed; the other goes back
                           // as it was loaded.
                           SetFlowRecord(s, flow);
                           SetVortexConfig(s, vortex);
                           s.deviceStatus |= status::kConfigChanged;
                           return pressure::reply::Echo(r, r.data.size());
                       },
                       profile.parameterRequestBytes, true});
}

}  // namespace tvx::sim::vortex
