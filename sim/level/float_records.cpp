// Commands 144/145 (medium density) and 174/175 (float data) of the float
// level transmitters.
#include <algorithm>
#include <cmath>

#include "level/level_commands.h"

namespace tvx::sim::level {

namespace {

// Stores two independent byte records, the density (5 bytes) and the float data (17 bytes), each
// under its own key of the state's custom map. The read commands answer the stored bytes as they
// are, without decoding them. The write commands check the request, replace the whole record,
// raise the configuration-changed status and echo what was sent.
constexpr std::string_view kDensityKey = "medium density";
constexpr std::string_view kFloatDataKey = "float data";
constexpr std::size_t kDensitySize = 5;
constexpr std::size_t kDensityRequestBytes = 2 + kDensitySize;

// Returns a copy of exactly `size` bytes whatever the map holds. A missing record, or one of
// another length, reads as zeros, so a read command's answer keeps its length before anything has
// been set.
std::vector<std::uint8_t> Stored(const InstrumentState& s, std::string_view key, std::size_t size) {
    const auto it = s.custom.find(std::string(key));
    if (it == s.custom.end() || it->second.size() != size) return std::vector<std::uint8_t>(size, 0);
    return it->second;
}

}  // namespace

void SetMediumDensity(InstrumentState& state, std::uint8_t unit, float density) {
    std::vector<std::uint8_t> b{unit};
    wire::PutFloat(b, density);
    state.custom[std::string(kDensityKey)] = std::move(b);
}

// The array type fixes the length at 17, the only length Stored accepts for this key.
void SetFloatData(InstrumentState& state, const std::array<std::uint8_t, kFloatDataSize>& bytes) {
    state.custom[std::string(kFloatDataKey)].assign(bytes.begin(), bytes.end());
}

void AddFloatCommands(DeviceModel& m) {
    m.setCommand(144, {[](InstrumentState& s, const Request&) {
                           return pressure::reply::Data(Stored(s, kDensityKey, kDensitySize));
                       },
                       0, false});
    m.setCommand(145, {[](InstrumentState& s, const Request& r) {
                           if (r.data.size() != kDensityRequestBytes) return pressure::reply::Code(rc::kTooFewDataBytes);
                           if (!pressure::Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
                           // Bytes 0 and 1 are the guard and byte 2 the unit, so the float takes
                           // bytes 3 to 6 of the 7. It is decoded only to be checked and is
                           // encoded again by SetMediumDensity.
                           const float density = wire::GetFloat(r.data, 3);
                           if (!std::isfinite(density)) return pressure::reply::Code(rc::kInvalidSelection);
                           SetMediumDensity(s, r.data[2], density);
                           s.deviceStatus |= status::kConfigChanged;
                           return pressure::reply::Echo(r, kDensityRequestBytes);
                       },
                       kDensityRequestBytes, true});
    m.setCommand(174, {[](InstrumentState& s, const Request&) {
                           return pressure::reply::Data(Stored(s, kFloatDataKey, kFloatDataSize));
                       },
                       0, false});
    // With no guard in front, the request is the record itself, byte for byte. Its floats are not
    // decoded, so the length is the only condition for storing.
    m.setCommand(175, {[](InstrumentState& s, const Request& r) {
                           if (r.data.size() != kFloatDataSize) return pressure::reply::Code(rc::kTooFewDataBytes);
                           s.custom[std::string(kFloatDataKey)].assign(r.data.begin(), r.data.end());
                           s.deviceStatus |= status::kConfigChanged;
                           return pressure::reply::Echo(r, kFloatDataSize);
                       },
                       kFloatDataSize, true});
}

}  // namespace tvx::sim::level
