// A bounds-checked view of received bytes for the response decoders.
// Every read names its offset; a field that lies (even partly) beyond the
// count gives nullopt, so a short answer leaves the decoder's field alone and
// nothing is ever read past the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tvx::hart {

class ByteReader {
public:
    ByteReader() = default;
    // `count` bytes at `data` (data may be null when count is 0).
    ByteReader(const std::uint8_t* data, std::size_t count) : bytes_(data, data ? count : 0) {}
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    // True when bytes [offset, offset + n) all lie inside.
    bool Has(std::size_t offset, std::size_t n) const {
        return offset <= bytes_.size() && n <= bytes_.size() - offset;
    }

    std::optional<std::uint8_t> U8(std::size_t offset) const;
    // Big-endian unsigned integers of 2, 3 and 4 bytes.
    std::optional<std::uint16_t> U16BE(std::size_t offset) const;
    std::optional<std::uint32_t> U24BE(std::size_t offset) const;
    std::optional<std::uint32_t> U32BE(std::size_t offset) const;
    // A big-endian IEEE single float (may be NaN or infinite: the caller decides).
    std::optional<float> FloatBE(std::size_t offset) const;
    // `n` raw bytes.
    std::optional<std::span<const std::uint8_t>> Bytes(std::size_t offset, std::size_t n) const;
    // `byteCount` bytes of packed ASCII unpacked (4 characters per 3 bytes).
    std::optional<std::string> PackedAscii(std::size_t offset, std::size_t byteCount) const;
    // The bytes from `offset` to the end (empty when offset is past the end).
    ByteReader From(std::size_t offset) const;

private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace tvx::hart
