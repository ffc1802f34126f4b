/*
 * Appends values to a fixed buffer and remembers the first refusal: from then on Room turns every
 * further value away, and HartTransport::Send drops the request. Values of the record go through
 * Held first, which asks PluginTransport() whether they are known, so the transport that owns the
 * record must be the one it returns.
 */
#include "tvx/hart/request_writer.h"

#include "tvx/hart/request_keys.h"

#include <algorithm>
#include <cmath>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"

namespace tvx::hart {

// Comparing with the space left avoids a sum that could wrap for a huge n. After 36 bytes a float
// is refused, since 4 is more than 2.
bool RequestWriter::Room(std::size_t n) {
    if (ok_ && n <= kCapacity - size_) return true;
    ok_ = false;
    return false;
}

RequestWriter& RequestWriter::Byte(std::uint8_t value) {
    if (Room(1)) data_[size_++] = value;
    return *this;
}

RequestWriter& RequestWriter::Bytes(std::span<const std::uint8_t> values) {
    if (Room(values.size())) {
        std::copy(values.begin(), values.end(), data_.begin() + size_);
        size_ += values.size();
    }
    return *this;
}

RequestWriter& RequestWriter::U24(std::uint32_t value) {
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>((value >> 16) & 0xFF),
                                   static_cast<std::uint8_t>((value >> 8) & 0xFF),
                                   static_cast<std::uint8_t>(value & 0xFF)};
    return Bytes(bytes);
}

// Signed and unsigned values share the same 16 bits: -1 and 65535 both go out as FF FF.
RequestWriter& RequestWriter::Word(std::int32_t value) {
    if (value < -32768 || value > 65535) {
        ok_ = false;
        return *this;
    }
    const auto bits = static_cast<std::uint16_t>(value & 0xFFFF);
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits & 0xFF)};
    return Bytes(bytes);
}

RequestWriter& RequestWriter::Float(float value) {
    if (!std::isfinite(value)) {
        ok_ = false;
        return *this;
    }
    std::uint8_t bytes[4];
    PutFloatBE(bytes, value);
    return Bytes(bytes);
}

RequestWriter& RequestWriter::Packed(std::string_view text, std::size_t chars) {
    if (chars == 0 || chars % 4 != 0 || chars > kMaxPackChars) {
        ok_ = false;
        return *this;
    }
    const std::vector<std::uint8_t> packed = PackAsciiField(text, chars);
    // Four characters pack into three bytes, so 8 characters must give 6.
    if (packed.size() != chars / 4 * 3) {
        ok_ = false;
        return *this;
    }
    return Bytes(packed);
}

// Sets both flags: ok_ stops the sending, unread_ lets Send count the refusal separately.
bool RequestWriter::Held(const void* at, std::size_t size) {
    if (PluginTransport().Known(at, size)) return true;
    ok_ = false;
    unread_ = true;
    return false;
}

RequestWriter& RequestWriter::RecordByte(const std::uint8_t& field) {
    return Held(&field, sizeof field) ? Byte(field) : *this;
}

RequestWriter& RequestWriter::RecordFloat(const float& field) {
    return Held(&field, sizeof field) ? Float(field) : *this;
}

RequestWriter& RequestWriter::RecordWord(const std::int16_t& field) {
    return Held(&field, sizeof field) ? Word(field) : *this;
}

RequestWriter& RequestWriter::RecordBytes(std::span<const std::uint8_t> field) {
    return Held(field.data(), field.size()) ? Bytes(field) : *this;
}

RequestWriter& RequestWriter::RecordU24(const std::array<std::uint8_t, 3>& field) {
    return Held(field.data(), field.size()) ? Bytes(field) : *this;
}

RequestWriter& RequestWriter::RecordPacked(std::span<const char> field, std::size_t chars) {
    // The characters; the terminator the record adds is no value.
    if (!Held(field.data(), field.empty() ? 0 : field.size() - 1)) return *this;
    // Without a terminator the whole field is taken, because find then returns its end.
    const auto end = std::find(field.begin(), field.end(), '\0');
    return Packed(std::string_view(field.data(), static_cast<std::size_t>(end - field.begin())), chars);
}

RequestWriter& RequestWriter::Guard() {
    const KeyPair guard = RequestGuard();
    return Bytes(guard);
}

}  // namespace tvx::hart
