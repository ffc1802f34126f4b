// Commands 144 and 145 of the two-float level transmitters: one numbered
// probe parameter per transaction, its unit code and its value.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "level/level_commands.h"

namespace tvx::sim::level {

namespace {

constexpr std::size_t kParamSize = 5;   // unit, value
// Eight bytes: two leading ones, the parameter number at index 2, the unit at 3 and the float at 4
// to 7. The handler of 145 indexes by this layout.
constexpr std::size_t kWriteRequestBytes = 2 + 1 + kParamSize;

// One entry per parameter in state.custom: number 4 gives "probe parameter 4". The longest key,
// for 255, has 19 characters and fits the buffer with its terminator.
std::string ParamKey(std::uint8_t number) {
    char key[32];
    std::snprintf(key, sizeof key, "probe parameter %u", unsigned{number});
    return key;
}

// Shared by both commands, so a write is answered from the state as it now stands, not from the
// request.
std::vector<std::uint8_t> Answer(const InstrumentState& s, std::uint8_t number) {
    const ProbeParam p = StoredProbeParam(s, number);
    std::vector<std::uint8_t> out{number, p.unit};
    wire::PutFloat(out, p.value);
    return out;
}

}  // namespace

ProbeParam StoredProbeParam(const InstrumentState& state, std::uint8_t number) {
    const auto it = state.custom.find(ParamKey(number));
    // The size check also protects GetFloat, which needs four bytes after the unit.
    if (it == state.custom.end() || it->second.size() != kParamSize) return {};
    return {.unit = it->second[0], .value = wire::GetFloat(it->second, 1)};
}

// Stores the unit first and then the float, the order StoredProbeParam reads back. The number is
// not checked here; command 145 does that before calling.
void SetProbeParam(InstrumentState& state, std::uint8_t number, const ProbeParam& param) {
    std::vector<std::uint8_t> bytes{param.unit};
    wire::PutFloat(bytes, param.value);
    state.custom[ParamKey(number)] = std::move(bytes);
}

void AddProbeParamCommands(DeviceModel& m) {
    // 144: a bare request reads parameter 0.
    m.setCommand(144, {[](InstrumentState& s, const Request& r) {
                           if (r.data.size() > 1) return pressure::reply::Code(rc::kTooFewDataBytes);
                           const std::uint8_t number = r.data.empty() ? 0 : r.data[0];
                           if (number > kLastProbeParam) return pressure::reply::Code(rc::kInvalidSelection);
                           return pressure::reply::Data(Answer(s, number));
                       },
                       0, false});
    m.setCommand(145, {[](InstrumentState& s, const Request& r) {
                           if (r.data.size() != kWriteRequestBytes) return pressure::reply::Code(rc::kTooFewDataBytes);
                           if (!pressure::Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
                           const std::uint8_t number = r.data[2];
                           const float value = wire::GetFloat(r.data, 4);
                           // NaN and infinity are refused along with numbers past kLastProbeParam,
                           // and the stored value and the status stay untouched.
                           if (number > kLastProbeParam || !std::isfinite(value))
                               return pressure::reply::Code(rc::kInvalidSelection);
                           SetProbeParam(s, number, {.unit = r.data[3], .value = value});
                           s.deviceStatus |= status::kConfigChanged;
                           return pressure::reply::Data(Answer(s, number));
                       },
                       kWriteRequestBytes, true});
}

}  // namespace tvx::sim::level
