// Any text through the number reader: a text is taken only when the whole of
// it is one decimal number, and then it is taken whole, never a prefix of
// it. The oracle is the C library's own reading (strtod, strtoll) of texts
// made only of the characters of a decimal number.
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tvx/ini/number_text.h"

namespace {

bool OnlyOf(std::string_view text, std::string_view allowed) {
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

// Where the C reading stopped leaves nothing but blanks.
bool ReadWhole(const char* end) {
    for (const char* p = end; *p != '\0'; ++p)
        if (*p != ' ' && *p != '\t') return false;
    return true;
}

constexpr std::string_view kDecimalChars("0123456789+-.eE \t", 17);
constexpr std::string_view kIntegerChars("0123456789+- \t", 14);
constexpr long long kLowest = -1000000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Beyond these, the C reading and ours part ways on purpose: NUL ends the
    // C text, and a text the reader's buffer may have cut is no number.
    const bool comparable = size < tvx::ini::kCutNumberLength && text.find('\0') == std::string::npos;

    const std::optional<double> number = tvx::ini::ParseDecimal(text);
    if (number && (!comparable || !OnlyOf(text, kDecimalChars))) std::abort();
    if (comparable && OnlyOf(text, kDecimalChars)) {
        errno = 0;
        char* end = nullptr;
        const double expected = std::strtod(text.c_str(), &end);
        const bool whole = end != text.c_str() && ReadWhole(end);
        const bool overflow = errno == ERANGE && std::fabs(expected) > 1.0;
        const bool underflow = errno == ERANGE && !overflow;
        if (number && !whole) std::abort();                 // never a prefix
        if (number && overflow) std::abort();
        if (number && *number != expected) std::abort();
        if (!number && whole && !overflow && !underflow) std::abort();   // a number refused
    }

    const std::optional<long long> integer = tvx::ini::ParseDecimalInteger(text, kLowest, LLONG_MAX);
    if (integer && (!comparable || !OnlyOf(text, kIntegerChars))) std::abort();
    if (comparable && OnlyOf(text, kIntegerChars)) {
        errno = 0;
        char* end = nullptr;
        const long long expected = std::strtoll(text.c_str(), &end, 10);
        const bool whole = end != text.c_str() && ReadWhole(end);
        const bool inRange = errno != ERANGE && expected >= kLowest;
        if (integer && (!whole || !inRange || *integer != expected)) std::abort();
        if (!integer && whole && inRange) std::abort();
        // An integer is a decimal number of the same value.
        if (integer && (!number || *number != static_cast<double>(*integer))) std::abort();
    }
    return 0;
}
