// The one reading of a number held as text, for every number that comes
// from a file (INI values, dialog templates) or from an entry field.
//
// A text is a number only as a whole: its every byte (up to its length, an
// inner NUL included) belongs to
//
//     blanks  [sign]  digits [. [digits]] | . digits  [(e|E) [sign] digits]  blanks
//
// where blanks are spaces and tabs. Anything else is not a number: a line
// break or NUL inside, trailing text, hexadecimal ("0x10", "0x1p4"), "inf",
// "nan", a number of more bytes than a reader's buffer holds (it may be the
// head of a longer value the buffer cut), or a value beyond the range of a
// double. Only ParseDecimalOrHexInteger also takes a hexadecimal integer,
// for the few values that are register addresses or bit patterns.
// Header-only, so the dialog layer and the plug-ins read alike.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>

namespace tvx::ini {

// A text this long or longer fills the system's 1024-byte text buffer to
// its last byte: it may be the cut head of a longer value, so it is never
// taken as a number.
inline constexpr std::size_t kCutNumberLength = 1023;

namespace number_text_detail {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The numeral after an optional sign; false when the text holds anything
// beyond one decimal numeral. `integer` allows digits only.
constexpr bool SplitNumeral(std::string_view text, bool integer, bool& negative, std::string_view& numeral) {
    if (text.size() >= kCutNumberLength) return false;
    text = TrimBlanks(text);
    negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (!integer && i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (!integer && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    if (i != text.size()) return false;
    numeral = text;
    return true;
}

}  // namespace number_text_detail

// The number a whole text holds (see the file comment); nothing when the
// text is not one or lies beyond the range of a double (an underflow to
// zero included).
inline std::optional<double> ParseDecimal(std::string_view text) {
    bool negative = false;
    std::string_view numeral;
    if (!number_text_detail::SplitNumeral(text, false, negative, numeral)) return std::nullopt;
    double value = 0.0;
    const char* end = numeral.data() + numeral.size();
    const auto [stop, error] = std::from_chars(numeral.data(), end, value, std::chars_format::general);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

// A whole text that is a decimal integer (blanks, an optional sign, digits,
// blanks) inside [lowest, highest]; nothing for anything else, a fraction
// or an exponent included. Never octal: "0340" is 340.
inline std::optional<long long> ParseDecimalInteger(std::string_view text, long long lowest, long long highest) {
    bool negative = false;
    std::string_view numeral;
    if (!number_text_detail::SplitNumeral(text, true, negative, numeral)) return std::nullopt;
    // Read as the negative magnitude, which holds the lowest long long too.
    long long value = 0;
    for (char c : numeral) {
        const int digit = c - '0';
        if (value < (-0x7fffffffffffffffLL - 1 + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == -0x7fffffffffffffffLL - 1) return std::nullopt;
        value = -value;
    }
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

// A whole text that is an integer inside [lowest, highest], written in
// decimal as ParseDecimalInteger reads it or in hexadecimal as "0x"
// (or "0X") and one or more hexadecimal digits, with blanks around and no
// sign: for register addresses and bit patterns ("0x378", "0xF8"). Nothing
// for anything else ("0x", "0x-1", "0x1p4", "378h").
inline std::optional<long long> ParseDecimalOrHexInteger(std::string_view text, long long lowest, long long highest) {
    if (text.size() >= kCutNumberLength) return std::nullopt;
    const std::string_view trimmed = number_text_detail::TrimBlanks(text);
    if (trimmed.size() < 2 || trimmed[0] != '0' || (trimmed[1] != 'x' && trimmed[1] != 'X')) {
        return ParseDecimalInteger(text, lowest, highest);
    }
    const std::string_view digits = trimmed.substr(2);
    if (digits.empty()) return std::nullopt;
    long long value = 0;
    for (char c : digits) {
        int digit = 0;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        if (value > (0x7fffffffffffffffLL - digit) / 16) return std::nullopt;
        value = value * 16 + digit;
    }
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

}  // namespace tvx::ini
