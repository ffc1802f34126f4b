// Commands 144 and 145: the displacer record.
#include <cmath>

#include "level/level_commands.h"

namespace tvx::sim::level {

namespace {

// Keeps the record in the state's custom map as the same 16 bytes that travel on the wire, so one
// pair of converters serves both storage and commands. A read decodes the stored bytes and encodes
// them again; a write checks length, guard and numbers, in that order, before it touches the
// state. Until a record of the right size is stored, the defaults of DisplacerRecord are answered.
constexpr std::string_view kDisplacerKey = "displacer";
// Three unit bytes, each followed by a 4-byte float, then the measure type: 3 * 5 + 1 = 16.
constexpr std::size_t kRecordSize = 16;
constexpr std::size_t kDisplacerWriteBytes = 2 + kRecordSize;

std::vector<std::uint8_t> DisplacerBytes(const DisplacerRecord& d) {
    std::vector<std::uint8_t> out{d.heightUnit};
    wire::PutFloat(out, d.height);
    out.push_back(d.densityAUnit);
    wire::PutFloat(out, d.densityA);
    out.push_back(d.densityBUnit);
    wire::PutFloat(out, d.densityB);
    out.push_back(d.measureType);
    return out;
}

// Needs at least 16 bytes, which both callers check first. The offsets follow the order in
// DisplacerBytes, so the two must change together.
DisplacerRecord DisplacerFromBytes(std::span<const std::uint8_t> b) {
    DisplacerRecord d;
    d.heightUnit = b[0];
    d.height = wire::GetFloat(b, 1);
    d.densityAUnit = b[5];
    d.densityA = wire::GetFloat(b, 6);
    d.densityBUnit = b[10];
    d.densityB = wire::GetFloat(b, 11);
    d.measureType = b[15];
    return d;
}

}  // namespace

DisplacerRecord StoredDisplacer(const InstrumentState& state) {
    const auto it = state.custom.find(std::string(kDisplacerKey));
    if (it == state.custom.end() || it->second.size() != kRecordSize) return {};
    return DisplacerFromBytes(it->second);
}

void SetDisplacer(InstrumentState& state, const DisplacerRecord& record) {
    state.custom[std::string(kDisplacerKey)] = DisplacerBytes(record);
}

void AddDisplacerCommands(DeviceModel& m) {
    m.setCommand(144, {[](InstrumentState& s, const Request&) { return pressure::reply::Data(DisplacerBytes(StoredDisplacer(s))); },
                       0, false});
    m.setCommand(145, {[](InstrumentState& s, const Request& r) {
                           if (r.data.size() != kDisplacerWriteBytes) return pressure::reply::Code(rc::kTooFewDataBytes);
                           if (!pressure::Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
                           // Skips the two guard bytes: request byte 2 becomes record byte 0, the
                           // height unit.
                           const DisplacerRecord d = DisplacerFromBytes(r.data.subspan(2));
                           if (!std::isfinite(d.height) || !std::isfinite(d.densityA) || !std::isfinite(d.densityB))
                               return pressure::reply::Code(rc::kInvalidSelection);
                           SetDisplacer(s, d);
                           s.deviceStatus |= status::kConfigChanged;
                           return pressure::reply::Echo(r, kDisplacerWriteBytes);
                       },
                       kDisplacerWriteBytes, true});
}

}  // namespace tvx::sim::level
