/*
 * Lays out a request as the bytes to send and renders sent or received bytes as one line of text.
 * Both sides use one checksum, an XOR that starts at the delimiter and leaves the preambles out.
 * Nothing is kept between calls.
 */
#include "tvx/hart/wire/hart_frame.h"

#include <algorithm>
#include <cstdio>

namespace tvx::hart::wire {

// An empty span gives 0. So does a span that ends in its own correct checksum, since x ^ x is 0.
std::uint8_t HartChecksum(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) sum ^= b;
    return sum;
}

std::size_t BuildHartFrame(const FrameRequest& request, HartFrame& frame) {
    auto& b = frame.bytes;
    std::size_t n = 0;
    for (std::size_t i = 0; i < kPreambleCount; ++i) b[n++] = 0xFF;
    // The checksum runs from here, so the number of preambles does not change it.
    const std::size_t start = n;
    if (request.longFrame) {
        b[n++] = kMasterLongDelimiter;
        b[n++] = static_cast<std::uint8_t>(request.longAddress[0] | kPrimaryMasterBit);
        for (std::size_t i = 1; i < request.longAddress.size(); ++i) b[n++] = request.longAddress[i];
    } else {
        b[n++] = kMasterShortDelimiter;
        b[n++] = static_cast<std::uint8_t>(kPrimaryMasterBit + request.pollingAddress);
    }
    b[n++] = request.command;
    // Data past the limit are cut off, and the count byte gives what was kept, so the frame still
    // agrees with itself.
    const std::size_t count = std::min(request.data.size(), kMaxRequestData);
    b[n++] = static_cast<std::uint8_t>(count);
    std::copy_n(request.data.begin(), count, b.begin() + static_cast<std::ptrdiff_t>(n));
    n += count;
    b[n] = HartChecksum({b.data() + start, n - start});
    ++n;
    frame.length = n;
    return n;
}

std::string FormatHartFrame(FrameDirection direction, std::span<const std::uint8_t> bytes) {
    std::string out = direction == FrameDirection::ToInstrument ? "TX" : "RX";
    char hex[16];
    auto put = [&](std::uint8_t b) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        out += hex;
    };
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] == 0xFF) put(bytes[i++]);
    if (i == bytes.size()) {
        if (!bytes.empty()) out += " ...";
        return out;
    }
    // Delimiter, address (1 or 5 bytes by bit 7 of the delimiter), command,
    // byte count, data, checksum.
    const std::size_t start = i;
    // A short frame with five preambles has its count at 5 + 1 + 1 + 1 = 8.
    const std::size_t addressBytes = (bytes[start] & 0x80) ? 5 : 1;
    const std::size_t countAt = start + 1 + addressBytes + 1;
    if (countAt >= bytes.size()) {
        for (; i < bytes.size(); ++i) put(bytes[i]);
        out += " ...";
        return out;
    }
    // The count byte may promise more than arrived; checkAt is therefore compared with the size
    // before the checksum is read, and an incomplete frame ends in "...".
    const std::size_t checkAt = countAt + 1 + bytes[countAt];
    for (; i < bytes.size() && i < checkAt; ++i) put(bytes[i]);
    if (checkAt >= bytes.size()) {
        out += " ...";
        return out;
    }
    const std::uint8_t expected = HartChecksum(bytes.subspan(start, checkAt - start));
    if (bytes[checkAt] == expected) {
        std::snprintf(hex, sizeof hex, " [%02X]", bytes[checkAt]);
    } else {
        std::snprintf(hex, sizeof hex, " [%02X!=%02X]", bytes[checkAt], expected);
    }
    out += hex;
    if (checkAt + 1 < bytes.size()) {
        out += " |";
        for (i = checkAt + 1; i < bytes.size(); ++i) put(bytes[i]);
    }
    return out;
}

}  // namespace tvx::hart::wire
