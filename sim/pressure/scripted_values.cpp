// Per-test sequences of readings: each reading takes the next value, the
// last one stays.
#include <algorithm>

#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

namespace {

// The read position is kept in the same custom map as the values, under the key with this suffix.
std::string NextKey(std::string_view key) { return std::string(key) + " next"; }

std::vector<std::uint8_t> Position(std::uint32_t n) {
    return {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
            static_cast<std::uint8_t>(n)};
}
// Reads four bytes, high byte first, without a size check, so the caller must pass at least four.
std::uint32_t Position(const std::vector<std::uint8_t>& b) {
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | std::uint32_t{b[3]};
}

}  // namespace

// Writing position 0 as well makes a repeated script start from its first value. An empty list
// leaves an empty entry, which NextScriptedValue answers with nullopt.
void ScriptValues(InstrumentState& state, std::string_view key, const std::vector<float>& values) {
    std::vector<std::uint8_t> bytes;
    for (const float v : values) wire::PutFloat(bytes, v);
    state.custom[std::string(key)] = std::move(bytes);
    state.custom[NextKey(key)] = Position(0);
}

std::optional<float> NextScriptedValue(InstrumentState& state, std::string_view key) {
    const auto it = state.custom.find(std::string(key));
    if (it == state.custom.end() || it->second.size() < 4) return std::nullopt;
    const std::size_t count = it->second.size() / 4;
    std::vector<std::uint8_t>& next = state.custom[NextKey(key)];
    // A missing position becomes four zero bytes, so reading starts at the first value.
    next.resize(4, 0);
    const std::uint32_t position = Position(next);
    // The position stops at count. With three values the indices read are 0, 1, 2, 2 and so on, as
    // position 3 is held to index 2.
    const std::size_t i = std::min<std::size_t>(position, count - 1);
    if (position < count) next = Position(position + 1);
    return wire::GetFloat(it->second, 4 * i);
}

}  // namespace tvx::sim::pressure
