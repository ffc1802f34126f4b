// The flow record and the vortex configuration as the vortex instruments
// keep them, and the count of data backups.
#include <cstring>
#include <string_view>
#include <type_traits>

#include "vortex/vortex_commands.h"

namespace tvx::sim::vortex {

namespace {

constexpr std::string_view kFlowRecordKey = "flow record";
constexpr std::string_view kVortexConfigKey = "vortex config";

// A plain record kept whole under `key`; one never kept (or of another
// size) reads as its defaults.
template <class T>
T Load(const InstrumentState& s, std::string_view key) {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    const auto it = s.custom.find(std::string(key));
    if (it != s.custom.end() && it->second.size() == sizeof(T)) std::memcpy(&value, it->second.data(), sizeof(T));
    return value;
}

template <class T>
void Keep(InstrumentState& s, std::string_view key, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::vector<std::uint8_t>& bytes = s.custom[std::string(key)];
    bytes.resize(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
}

}  // namespace

FlowRecord StoredFlowRecord(const InstrumentState& state) { return Load<FlowRecord>(state, kFlowRecordKey); }

void SetFlowRecord(InstrumentState& state, const FlowRecord& record) { Keep(state, kFlowRecordKey, record); }

VortexConfig StoredVortexConfig(const InstrumentState& state) { return Load<VortexConfig>(state, kVortexConfigKey); }

void SetVortexConfig(InstrumentState& state, const VortexConfig& config) { Keep(state, kVortexConfigKey, config); }

std::uint32_t Backups(const InstrumentState& state) {
    const auto it = state.custom.find(std::string(pressure::kBackupCountKey));
    return it == state.custom.end() ? 0u : static_cast<std::uint32_t>(it->second.size());
}

}  // namespace tvx::sim::vortex
