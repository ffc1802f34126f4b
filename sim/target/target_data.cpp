// Commands 144 and 145 of the target flowmeters: the target data.
#include <cmath>

#include "target/target_commands.h"

namespace tvx::sim::target {

namespace {

constexpr std::string_view kTargetDataKey = "target data";
// The two guard bytes and the 16 data bytes: 18.
constexpr std::size_t kWriteRequestBytes = 2 + kTargetDataSize;
// The density units the instrument reports: kg/m3 for a gas, g/cm3 for a liquid.
constexpr std::uint8_t kDensityUnitGas = 92, kDensityUnitLiquid = 91;

// The one layout for both the answer of 144 and the stored entry: units at 0, 5 and 10, each
// followed by its float, and the medium at 15. FromBytes reads the same offsets.
std::vector<std::uint8_t> Bytes(const TargetData& t) {
    std::vector<std::uint8_t> out{t.densityUnit};
    wire::PutFloat(out, t.density);
    out.push_back(t.betaUnit);
    wire::PutFloat(out, t.beta);
    out.push_back(t.diameterUnit);
    wire::PutFloat(out, t.diameter);
    out.push_back(t.medium);
    return out;
}

// Needs at least 16 bytes and does not check for them; both callers test the size first.
TargetData FromBytes(std::span<const std::uint8_t> b) {
    return {.densityUnit = b[0], .density = wire::GetFloat(b, 1), .betaUnit = b[5], .beta = wire::GetFloat(b, 6),
            .diameterUnit = b[10], .diameter = wire::GetFloat(b, 11), .medium = b[15]};
}

}  // namespace

TargetData StoredTargetData(const InstrumentState& state) {
    const auto it = state.custom.find(std::string(kTargetDataKey));
    // No entry, or one of the wrong size, gives the defaults of TargetData, so 144 has an answer
    // before anything was written.
    if (it == state.custom.end() || it->second.size() != kTargetDataSize) return {};
    return FromBytes(it->second);
}

void SetTargetData(InstrumentState& state, const TargetData& data) { state.custom[std::string(kTargetDataKey)] = Bytes(data); }

void AddTargetDataCommands(DeviceModel& m) {
    m.setCommand(144, {[](InstrumentState& s, const Request&) { return pressure::reply::Data(Bytes(StoredTargetData(s))); },
                       0, false});
    m.setCommand(145, {[](InstrumentState& s, const Request& r) {
                           // Exactly 18 bytes: a longer request is refused too, which also
                           // guarantees FromBytes its 16 bytes after the guard.
                           if (r.data.size() != kWriteRequestBytes) return pressure::reply::Code(rc::kTooFewDataBytes);
                           if (!pressure::Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
                           TargetData t = FromBytes(r.data.subspan(2));
                           // Checked before anything is stored, so one bad value leaves all the
                           // old data in place.
                           if (!std::isfinite(t.density) || !std::isfinite(t.beta) || !std::isfinite(t.diameter))
                               return pressure::reply::Code(rc::kInvalidSelection);
                           // The group bytes of the request are no unit codes: the
                           // instrument keeps its own, the density's by the medium.
                           const TargetData held = StoredTargetData(s);
                           // Medium 0 gives unit 92 and medium 1 gives 91; another value, such as
                           // 2, is stored as it is and keeps the density unit held so far. The
                           // density number itself is not converted.
                           t.densityUnit = t.medium == 0   ? kDensityUnitGas
                                           : t.medium == 1 ? kDensityUnitLiquid
                                                           : held.densityUnit;
                           t.betaUnit = held.betaUnit;
                           t.diameterUnit = held.diameterUnit;
                           SetTargetData(s, t);
                           s.deviceStatus |= status::kConfigChanged;
                           // The echo carries the unit bytes as the master sent them, which may
                           // differ from those just stored; 144 shows the stored ones.
                           return pressure::reply::Echo(r, kWriteRequestBytes);
                       },
                       kWriteRequestBytes, true});
}

}  // namespace tvx::sim::target
