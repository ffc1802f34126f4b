/*
 * Turns floats and text into their wire bytes and back, and doubles into display text. The pointer
 * forms of the pack and unpack functions do the work and trust the caller's sizes; the span and
 * string forms work out or check the sizes and then call them. Packing maps each character to a
 * 6-bit code and joins four codes into three bytes, and unpacking reverses this. Nothing here
 * keeps state between calls.
 */
#include "tvx/hart/codecs.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tvx::hart {

float GetFloatBE(const std::uint8_t* p) {
    const std::uint32_t bits = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                               (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    // bit_cast keeps the exact bit pattern, so NaN and infinity pass through. Example: 40 A0 00 00
    // becomes 0x40A00000, which is 5.0.
    return std::bit_cast<float>(bits);
}

void PutFloatBE(std::uint8_t* p, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    p[0] = static_cast<std::uint8_t>(bits >> 24);
    p[1] = static_cast<std::uint8_t>(bits >> 16);
    p[2] = static_cast<std::uint8_t>(bits >> 8);
    p[3] = static_cast<std::uint8_t>(bits);
}

int SetRequestFloat(std::span<std::uint8_t> request, std::size_t index, float value) {
    // The index is compared first so that the subtraction cannot wrap. In a 38-byte request index
    // 34 leaves 4 bytes and is written, while 35 leaves 3 and is refused.
    if (index > request.size() || request.size() - index < 4) return 0;
    PutFloatBE(request.data() + index, value);
    return 1;
}

int SetRequestByte(std::span<std::uint8_t> request, std::size_t index, std::uint8_t value) {
    if (index >= request.size()) return 0;
    request[index] = value;
    return 1;
}

namespace {

// Reads exactly 3 bytes and writes exactly 4 characters. The first character sits in the top six
// bits: 04 20 C4 gives w = 0x0420C4, whose codes are 1, 2, 3, 4, or "ABCD".
void UnpackGroup(const std::uint8_t* g, char* out) {
    const std::uint32_t w = (std::uint32_t{g[0]} << 16) | (std::uint32_t{g[1]} << 8) | g[2];
    for (int k = 0; k < 4; ++k) {
        const auto c = static_cast<std::uint8_t>((w >> (18 - 6 * k)) & 0x3F);
        // Codes with bit 0x20 set are already their own ASCII value (0x20 to 0x3F); the others get
        // back the 0x40 that PackCode removed.
        out[k] = static_cast<char>((c & 0x20) ? c : c + 0x40);
    }
}

// The 6-bit code of a character: 'a'..'z' as 'A'..'Z'; 0x40..0x5F lose 0x40;
// 0x20..0x3F stay; anything else has no code and packs as '?'.
std::uint8_t PackCode(char ch) {
    // Without the unsigned type, bytes from 0x80 up could be negative where char is signed.
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c >= 0x40 && c <= 0x5F) return static_cast<std::uint8_t>(c - 0x40);
    if (c >= 0x20 && c <= 0x3F) return c;
    return '?';
}

// Zero passes this test, so the packers return 0 both for an empty text and for a refused count.
bool PackCountAllowed(std::size_t n) { return n % 4 == 0 && n <= kMaxPackChars; }

}  // namespace

std::size_t UnpackAscii(const std::uint8_t* src, char* dst, std::size_t byteCount) {
    std::size_t written = 0;
    for (std::size_t used = 0; used + 3 <= byteCount; used += 3) {
        UnpackGroup(src + used, dst + written);
        written += 4;
    }
    return written;
}

std::size_t UnpackAscii(std::span<const std::uint8_t> src, std::span<char> dst) {
    // The smaller side decides: 6 source bytes and room for 6 characters give min(2, 1) = 1 group.
    const std::size_t groups = std::min(src.size() / 3, dst.size() / 4);
    return UnpackAscii(src.data(), dst.data(), groups * 3);
}

std::string UnpackAsciiText(std::span<const std::uint8_t> src) {
    std::string out(src.size() / 3 * 4, ' ');
    out.resize(UnpackAscii(src, std::span<char>(out.data(), out.size())));
    return out;
}

std::size_t PackAscii(const char* src, std::uint8_t* dst, std::size_t charCount) {
    if (!PackCountAllowed(charCount)) return 0;
    std::size_t written = 0;
    for (std::size_t i = 0; i < charCount; i += 4) {
        const std::uint8_t c0 = PackCode(src[i]), c1 = PackCode(src[i + 1]);
        const std::uint8_t c2 = PackCode(src[i + 2]), c3 = PackCode(src[i + 3]);
        // The codes 1, 2, 3, 4 of "ABCD" give 04, then 20, then C4. Each code must stay below
        // 0x40, or its upper bits would spill into its neighbour.
        dst[written++] = static_cast<std::uint8_t>((c0 << 2) | (c1 >> 4));
        dst[written++] = static_cast<std::uint8_t>(((c1 & 0x0F) << 4) | (c2 >> 2));
        dst[written++] = static_cast<std::uint8_t>(((c2 & 0x03) << 6) | c3);
    }
    return written;
}

std::size_t PackAscii(std::string_view src, std::span<std::uint8_t> dst) {
    if (!PackCountAllowed(src.size()) || dst.size() < src.size() / 4 * 3) return 0;
    return PackAscii(src.data(), dst.data(), src.size());
}

std::vector<std::uint8_t> PackAsciiField(std::string_view text, std::size_t fieldChars) {
    if (fieldChars == 0 || !PackCountAllowed(fieldChars)) return {};
    // The cut counts bytes, and each byte of a non-ASCII character later packs as its own '?'.
    std::string field(text.substr(0, std::min(text.size(), fieldChars)));
    field.resize(fieldChars, ' ');
    std::vector<std::uint8_t> out(fieldChars / 4 * 3);
    PackAscii(field.data(), out.data(), fieldChars);
    return out;
}

void BlankPadText(std::span<char, kBlankPadBufferSize> buffer, std::string_view text) {
    std::size_t n = std::min(text.size(), kBlankPadTextChars);
    if (n < text.size()) {
        // Never keep half of a UTF-8 character.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    // The zeros go in before the text is copied, so `text` must not view `buffer` itself.
    std::fill(buffer.begin(), buffer.end(), '\0');
    std::copy_n(text.begin(), n, buffer.begin());
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(n),
              buffer.begin() + static_cast<std::ptrdiff_t>(kBlankPadTextChars), ' ');
}

std::array<char, kBlankPadBufferSize> BlankPadText(std::string_view text) {
    std::array<char, kBlankPadBufferSize> buffer{};
    BlankPadText(std::span<char, kBlankPadBufferSize>(buffer), text);
    return buffer;
}

std::string FormatFloat(double value, int decimals) {
    if (!std::isfinite(value)) return std::string(kNotANumberText);
    int precision = 3;
    switch (decimals) {
        case 1: case 2: case 4: case 5: case 6: precision = decimals; break;
        default: break;
    }
    // Largest finite double in fixed notation with 6 decimals fits easily.
    char buf[400];
    // The longest result has a sign, 309 digits, a point and 6 decimals, 317 characters in all.
    // to_chars writes no terminator, so the text is taken up to `end`.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    if (ec != std::errc()) return std::string(kNotANumberText);
    std::string text(buf, end);
    // Looks at the rounded text and not at the value: -0.0001 with 3 decimals prints as "-0.000"
    // and loses its sign, while "-1.500" contains other digits and keeps it.
    if (!text.empty() && text.front() == '-' &&
        text.find_first_not_of("0.", 1) == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

}  // namespace tvx::hart
