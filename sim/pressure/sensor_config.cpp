// Commands 141 and 142: the ADC configuration and window.
#include <algorithm>
#include <cmath>

#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

namespace {

constexpr std::string_view kSensorConfigKey = "sensor config";
constexpr std::size_t kPatternBytes = 7;
// Seven pattern bytes and two four-byte floats make 15. A write request has two bytes in front of
// them, so 17.
constexpr std::size_t kConfigBytes = kPatternBytes + 8;
constexpr std::size_t kConfigWriteBytes = 2 + kConfigBytes;

std::vector<std::uint8_t> Bytes(const SensorConfig& c) {
    std::vector<std::uint8_t> out(c.pattern.begin(), c.pattern.end());
    wire::PutFloat(out, c.upper);
    wire::PutFloat(out, c.lower);
    return out;
}

SensorConfig FromBytes(std::span<const std::uint8_t> bytes, std::size_t offset) {
    SensorConfig c;
    // Too few bytes give the default configuration instead of a read past the end. This covers a
    // short stored entry as well as a short request.
    if (offset + kConfigBytes > bytes.size()) return c;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), kPatternBytes, c.pattern.begin());
    c.upper = wire::GetFloat(bytes, offset + kPatternBytes);
    c.lower = wire::GetFloat(bytes, offset + kPatternBytes + 4);
    return c;
}

}  // namespace

// Until a configuration has been stored, the default one is returned, so callers need no separate
// case for a new instrument.
SensorConfig StoredSensorConfig(const InstrumentState& state) {
    const auto it = state.custom.find(std::string(kSensorConfigKey));
    return it != state.custom.end() ? FromBytes(it->second, 0) : SensorConfig{};
}

// The configuration is stored before the refresh because the refresh reads the window back from
// the state. In the other order variable 4 would still show the signal in the old window.
void SetSensorConfig(InstrumentState& state, const SensorConfig& config) {
    state.custom[std::string(kSensorConfigKey)] = Bytes(config);
    RefreshSensorSignal(state);
}

void AddSensorConfigCommands(DeviceModel& m) {
    // 141: whatever the request (the pages send none, or the block-14 read's bytes).
    m.setCommand(141, {[](InstrumentState& s, const Request&) { return reply::Data(Bytes(StoredSensorConfig(s))); },
                       0, false});
    m.setCommand(142, {[](InstrumentState& s, const Request& r) {
                           // Both refusals come before the first change to the state, so a refused
                           // write leaves the configuration, variable 4 and the status as they
                           // were.
                           if (!Guarded(r)) return reply::Code(rc::kInvalidSelection);
                           const SensorConfig c = FromBytes(r.data, 2);
                           // Only finite limits are demanded. Limits in reversed order are
                           // accepted, and SignalMillivolts then applies no window.
                           if (!std::isfinite(c.upper) || !std::isfinite(c.lower))
                               return reply::Code(rc::kInvalidSelection);
                           SetSensorConfig(s, c);
                           s.deviceStatus |= status::kConfigChanged;
                           return reply::Echo(r, kConfigWriteBytes);
                       },
                       kConfigWriteBytes, true});
}

}  // namespace tvx::sim::pressure
