// Conversions between HART wire data and program values: big-endian IEEE
// single floats, packed ASCII (four 6-bit characters in three bytes), the
// blank-padded text buffer that feeds the packer, single request bytes and the
// fixed-decimal text of a float. Used alike by the main program and by every
// plug-in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::hart {

// ---- Floats, most significant byte first ----

// The float made of p[0] (most significant) .. p[3].
float GetFloatBE(const std::uint8_t* p);
// Writes the 4 bytes of `value` into p[0] (most significant) .. p[3].
void PutFloatBE(std::uint8_t* p, float value);

// Request-buffer writers. `request` is the caller's whole request buffer.
// Return 1 after writing, 0 (nothing written) when the bytes would not fit.
// SetRequestFloat writes request[index .. index+3], most significant first.
int SetRequestFloat(std::span<std::uint8_t> request, std::size_t index, float value);
int SetRequestByte(std::span<std::uint8_t> request, std::size_t index, std::uint8_t value);

// ---- Packed ASCII ----

// Field sizes: tag 8 characters / 6 bytes, descriptor 16 / 12, message 32 / 24.
inline constexpr std::size_t kTagChars = 8;
inline constexpr std::size_t kDescriptorChars = 16;
inline constexpr std::size_t kMessageChars = 32;
// The packer takes at most this many characters at once.
inline constexpr std::size_t kMaxPackChars = 32;

// Unpacks `byteCount` bytes of `src` into characters at `dst` (4 per 3 bytes).
// Only whole groups of three bytes are read; a trailing one or two bytes are
// ignored. Writes no terminator. Returns the number of characters written.
// `dst` must hold 4 * (byteCount / 3) characters.
std::size_t UnpackAscii(const std::uint8_t* src, char* dst, std::size_t byteCount);
// The same, bounded on both sides: unpacks the whole groups of `src` that fit
// into `dst`.
std::size_t UnpackAscii(std::span<const std::uint8_t> src, std::span<char> dst);
// The characters of all whole groups of `src`.
std::string UnpackAsciiText(std::span<const std::uint8_t> src);

// Packs `charCount` characters of `src` into `dst` (3 bytes per 4 characters):
// 'a'..'z' pack as 'A'..'Z'; a character without a packed code (after that
// mapping, 0x60 and above, control characters, bytes of non-ASCII
// characters) packs as '?'. `charCount` must be a multiple of 4 and at most
// kMaxPackChars; otherwise nothing is written and the result is 0.
// Returns the number of bytes written. `dst` must hold charCount / 4 * 3 bytes.
std::size_t PackAscii(const char* src, std::uint8_t* dst, std::size_t charCount);
// The same, bounded: packs all of `src` (size rules as above) into `dst`;
// 0 when `dst` is too small.
std::size_t PackAscii(std::string_view src, std::span<std::uint8_t> dst);
// Convenience for a field: `text` cut or blank-padded to `fieldChars`
// (a multiple of 4, at most kMaxPackChars), then packed. Empty when
// `fieldChars` is not allowed.
std::vector<std::uint8_t> PackAsciiField(std::string_view text, std::size_t fieldChars);

// ---- Blank-padded text buffer ----

inline constexpr std::size_t kBlankPadBufferSize = 48;
inline constexpr std::size_t kBlankPadTextChars = 40;

// Fills `buffer`: the text, blanks up to 40 characters, zeros in bytes 40 to 47.
// A text longer than 40 bytes is cut at 40 bytes (never inside a UTF-8
// character; the rest of the 40 is blanks).
void BlankPadText(std::span<char, kBlankPadBufferSize> buffer, std::string_view text);
std::array<char, kBlankPadBufferSize> BlankPadText(std::string_view text);

// ---- Float text ----

// The text shown for a value that is not a finite number.
inline constexpr std::string_view kNotANumberText = "----";

// `value` with 1, 2, 4, 5 or 6 decimals for those `decimals`, and 3 decimals
// for any other `decimals` (3 included), rounded exactly as printf's "%.Nf"
// rounds; independent of the locale. A result that rounds to zero is
// shown without a minus sign. NaN and infinities give kNotANumberText.
std::string FormatFloat(double value, int decimals);
// The three-decimal form the pages show limits, windows and readings in.
inline std::string Fixed3(double value) { return FormatFloat(value, 3); }

}  // namespace tvx::hart
