/*
 * Answers simulated instrument requests, builds models by name and converts values to and from
 * wire bytes. A request passes the refusal plan and then the checks on its table entry; the
 * handler, which may change the instrument's state, runs only when none of them answers first. The
 * plan keeps its own counters, so even a refused request changes the model. The wire helpers hold
 * no state and append to or read from the caller's bytes.
 */
#include "device_model.h"

#include <bit>
#include <cstring>

namespace tvx::sim {

void RefusalPlan::refuse(std::uint8_t command, std::uint8_t responseCode, int occurrence, Repeat repeat) {
    entries_.push_back(Entry{command, responseCode, occurrence < 1 ? 1 : occurrence, repeat, 0});
}

std::optional<std::uint8_t> RefusalPlan::next(std::uint8_t command) {
    std::optional<std::uint8_t> code;
    for (Entry& e : entries_) {
        if (e.command != command) continue;
        ++e.seen;
        // For occurrence 2, the first request makes seen 1 and passes, and the second is refused.
        // On the third, Once no longer matches, while FromThenOn still refuses.
        const bool due = e.repeat == Repeat::Once ? e.seen == e.occurrence : e.seen >= e.occurrence;
        // The earliest planned refusal wins, but the loop goes on because later entries for this
        // command must count the request too.
        if (due && !code) code = e.responseCode;
    }
    return code;
}

Reply DeviceModel::handle(const Request& request) {
    if (const std::optional<std::uint8_t> refused = refusals.next(request.command)) {
        Reply reply;
        reply.responseCode = *refused;
        return reply;
    }
    const auto it = commands.find(request.command);
    if (it == commands.end() || !it->second.handler) {
        Reply reply;
        reply.responseCode = unknownCommandCode;
        return reply;
    }
    const CommandEntry& entry = it->second;
    // The length is checked before write protection, so a short write to a protected instrument
    // answers code 5, not 7.
    if (request.data.size() < entry.minRequestBytes) {
        Reply reply;
        reply.responseCode = rc::kTooFewDataBytes;
        return reply;
    }
    if (entry.writes && state.writeProtect == 1) {
        Reply reply;
        reply.responseCode = rc::kWriteProtected;
        return reply;
    }
    return entry.handler(state, request);
}

void ModelRegistry::add(std::string name, Factory factory) { factories_[std::move(name)] = std::move(factory); }

std::optional<DeviceModel> ModelRegistry::make(std::string_view name) const {
    const auto it = factories_.find(name);
    if (it == factories_.end()) return std::nullopt;
    DeviceModel model = it->second();
    // A name set by the factory is kept; the registry key only fills an empty one.
    if (model.name.empty()) model.name = std::string(name);
    return model;
}

std::vector<std::string> ModelRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, factory] : factories_) out.push_back(name);
    return out;
}

namespace wire {

void PutFloat(std::vector<std::uint8_t>& out, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // The most significant byte goes first: 1.0f is 0x3F800000 and is sent as 3F 80 00 00.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

float GetFloat(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (offset + 4 > bytes.size()) return 0.0f;
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) bits = (bits << 8) | bytes[offset + i];
    return std::bit_cast<float>(bits);
}

void PutU24(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

std::uint32_t GetU24(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (offset + 3 > bytes.size()) return 0;
    return (std::uint32_t{bytes[offset]} << 16) | (std::uint32_t{bytes[offset + 1]} << 8) | bytes[offset + 2];
}

void PutPacked(std::vector<std::uint8_t>& out, std::string_view text, std::size_t chars) {
    for (std::size_t i = 0; i < chars; i += 4) {
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            unsigned char c = i + j < text.size() ? static_cast<unsigned char>(text[i + j]) : ' ';
            if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
            // Only 0x20 to 0x5F survive the cut to six bits. "AB" with chars 4 gives the codes 01
            // 02 20 20, packed as 04 28 20.
            if (c < 0x20 || c > 0x5F) c = '?';
            group = (group << 6) | (c & 0x3Fu);
        }
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        out.push_back(static_cast<std::uint8_t>(group >> 8));
        out.push_back(static_cast<std::uint8_t>(group));
    }
}

std::string GetPacked(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t chars) {
    std::string text;
    for (std::size_t i = 0; i < chars; i += 4) {
        // Every four characters take three bytes, so i = 4 reads at offset + 3. A group beyond the
        // data reads as 0 and becomes "@@@@"; padding blanks stay in the text.
        const std::uint32_t group = GetU24(bytes, offset + i / 4 * 3);
        for (int shift = 18; shift >= 0; shift -= 6) {
            const unsigned v = (group >> shift) & 0x3Fu;
            // Six-bit ASCII: 0x20..0x3F stand for themselves, 0x00..0x1F for 0x40..0x5F.
            text.push_back(static_cast<char>(v < 0x20 ? v + 0x40 : v));
        }
    }
    return text;
}

}  // namespace wire
}  // namespace tvx::sim
