/*
 * Decodes fixed-offset fields out of a byte view that the reader does not own. The numeric, raw
 * and text reads ask Has first and index only afterwards, so a refused read touches no byte. Float
 * and packed text decoding is handed to the functions in codecs.h.
 */
#include "tvx/hart/byte_reader.h"

#include "tvx/hart/codecs.h"

namespace tvx::hart {

std::optional<std::uint8_t> ByteReader::U8(std::size_t offset) const {
    if (!Has(offset, 1)) return std::nullopt;
    return bytes_[offset];
}

std::optional<std::uint16_t> ByteReader::U16BE(std::size_t offset) const {
    if (!Has(offset, 2)) return std::nullopt;
    return static_cast<std::uint16_t>((bytes_[offset] << 8) | bytes_[offset + 1]);
}

std::optional<std::uint32_t> ByteReader::U24BE(std::size_t offset) const {
    if (!Has(offset, 3)) return std::nullopt;
    return (std::uint32_t{bytes_[offset]} << 16) | (std::uint32_t{bytes_[offset + 1]} << 8) |
           bytes_[offset + 2];
}

std::optional<std::uint32_t> ByteReader::U32BE(std::size_t offset) const {
    if (!Has(offset, 4)) return std::nullopt;
    return (std::uint32_t{bytes_[offset]} << 24) | (std::uint32_t{bytes_[offset + 1]} << 16) |
           (std::uint32_t{bytes_[offset + 2]} << 8) | bytes_[offset + 3];
}

std::optional<float> ByteReader::FloatBE(std::size_t offset) const {
    if (!Has(offset, 4)) return std::nullopt;
    return GetFloatBE(bytes_.data() + offset);
}

// The span points into the caller's buffer and is valid only as long as that buffer. With n = 0
// and offset equal to the size it is an empty span, not nullopt.
std::optional<std::span<const std::uint8_t>> ByteReader::Bytes(std::size_t offset, std::size_t n) const {
    if (!Has(offset, n)) return std::nullopt;
    return bytes_.subspan(offset, n);
}

std::optional<std::string> ByteReader::PackedAscii(std::size_t offset, std::size_t byteCount) const {
    if (!Has(offset, byteCount)) return std::nullopt;
    return UnpackAsciiText(bytes_.subspan(offset, byteCount));
}

ByteReader ByteReader::From(std::size_t offset) const {
    // Subspan with an offset beyond the size is undefined, so this check must come first.
    if (offset >= bytes_.size()) return ByteReader();
    return ByteReader(bytes_.subspan(offset));
}

}  // namespace tvx::hart
