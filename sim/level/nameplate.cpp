// Commands 172 and 173: the nameplate (inspector, two dates, the displacer
// or float number), kept as the 22 bytes the instrument exchanges.
#include <algorithm>

#include "level/level_commands.h"

namespace tvx::sim::level {

namespace {

// The same key serves StoredNameplate and SetNameplate; a different spelling in one of them would
// make every read fall back to zeros.
constexpr std::string_view kNameplateKey = "nameplate";

}  // namespace

// Gives kNameplateSize zero bytes when nothing has been stored yet or the stored entry has another
// size, so command 172 can answer before the first write.
std::array<std::uint8_t, kNameplateSize> StoredNameplate(const InstrumentState& state) {
    std::array<std::uint8_t, kNameplateSize> bytes{};
    const auto it = state.custom.find(std::string(kNameplateKey));
    if (it != state.custom.end() && it->second.size() == kNameplateSize)
        std::copy(it->second.begin(), it->second.end(), bytes.begin());
    return bytes;
}

void SetNameplate(InstrumentState& state, const std::array<std::uint8_t, kNameplateSize>& bytes) {
    state.custom[std::string(kNameplateKey)].assign(bytes.begin(), bytes.end());
}

void AddNameplateCommands(DeviceModel& m, std::size_t requestBytes) {
    m.setCommand(172, {[](InstrumentState& s, const Request&) {
                           const auto bytes = StoredNameplate(s);
                           return pressure::reply::Data({bytes.begin(), bytes.end()});
                       },
                       0, false});
    // Raised to at least kNameplateSize so that copy_n below cannot read past the request: with 22
    // nameplate bytes, 10 becomes 22 and 24 stays 24.
    requestBytes = std::max(requestBytes, kNameplateSize);
    m.setCommand(173, {[requestBytes](InstrumentState& s, const Request& r) {
                           // The length must match exactly; a longer request is refused too,
                           // before anything is stored. Bytes accepted beyond the nameplate are
                           // not kept.
                           if (r.data.size() != requestBytes) return pressure::reply::Code(rc::kTooFewDataBytes);
                           std::array<std::uint8_t, kNameplateSize> bytes{};
                           std::copy_n(r.data.begin(), kNameplateSize, bytes.begin());
                           SetNameplate(s, bytes);
                           s.deviceStatus |= status::kConfigChanged;
                           return pressure::reply::Echo(r, kNameplateSize);
                       },
                       requestBytes, true});
}

}  // namespace tvx::sim::level
