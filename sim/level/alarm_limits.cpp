// Commands 138 and 139: the alarm limits.
#include <cmath>

#include "level/level_commands.h"

namespace tvx::sim::level {

namespace {

// Keeps an upper and a lower alarm limit, each with its own unit, as one ten-byte entry in the
// instrument's custom map. The read command sends that entry as the reply data; the write command
// decodes the same layout after two leading bytes, checks it and stores it again. Both directions
// share one pair of conversion functions, which must change together.
constexpr std::string_view kAlarmLimitsKey = "alarm limits";
constexpr std::size_t kLimitsSize = 10;
constexpr std::size_t kWriteRequestBytes = 2 + kLimitsSize;

std::vector<std::uint8_t> Bytes(const AlarmLimits& l) {
    std::vector<std::uint8_t> out{l.upperUnit};
    wire::PutFloat(out, l.upper);
    out.push_back(l.lowerUnit);
    wire::PutFloat(out, l.lower);
    return out;
}

// Needs ten bytes, which both callers check: units at 0 and 5, floats at 1 to 4 and 6 to 9.
AlarmLimits FromBytes(std::span<const std::uint8_t> b) {
    AlarmLimits l;
    l.upperUnit = b[0];
    l.upper = wire::GetFloat(b, 1);
    l.lowerUnit = b[5];
    l.lower = wire::GetFloat(b, 6);
    return l;
}

}  // namespace

AlarmLimits StoredAlarmLimits(const InstrumentState& state) {
    const auto it = state.custom.find(std::string(kAlarmLimitsKey));
    // A missing entry or one of another size gives the default limits, so the decoder does not
    // read past the end.
    if (it == state.custom.end() || it->second.size() != kLimitsSize) return {};
    return FromBytes(it->second);
}

void SetAlarmLimits(InstrumentState& state, const AlarmLimits& limits) {
    state.custom[std::string(kAlarmLimitsKey)] = Bytes(limits);
}

void AddAlarmLimitCommands(DeviceModel& m) {
    m.setCommand(138, {[](InstrumentState& s, const Request&) { return pressure::reply::Data(Bytes(StoredAlarmLimits(s))); },
                       0, false});
    m.setCommand(139, {[](InstrumentState& s, const Request& r) {
                           if (r.data.size() != kWriteRequestBytes) return pressure::reply::Code(rc::kTooFewDataBytes);
                           if (!pressure::Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
                           // Skips the two guard bytes, leaving ten of the twelve.
                           const AlarmLimits limits = FromBytes(r.data.subspan(2));
                           if (!std::isfinite(limits.upper) || !std::isfinite(limits.lower))
                               return pressure::reply::Code(rc::kInvalidSelection);
                           SetAlarmLimits(s, limits);
                           s.deviceStatus |= status::kConfigChanged;
                           return pressure::reply::Echo(r, kWriteRequestBytes);
                       },
                       kWriteRequestBytes, true});
}

}  // namespace tvx::sim::level
