// What the record-file fuzzers share: a private folder for the file under
// test, and the independent readings their oracles compare with.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "tvx/ini/ini.h"
#include "tvx/ini/number_text.h"

namespace tvx::fuzz {

// A folder of this process, made once and removed when the fuzzer ends;
// every input is written into it.
inline const std::filesystem::path& Folder() {
    // Kept alive to the end, past the statics, for the removal.
    static const std::filesystem::path* folder = [] {
        auto* p = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            ("tvx_record_fuzz_" + std::to_string(::getpid())));
        std::filesystem::create_directories(*p);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(Folder(), error);
        });
        return p;
    }();
    return *folder;
}

inline std::filesystem::path WriteInput(std::string_view name, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = Folder() / std::string(name);
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    return file;
}

inline void Check(bool ok) {
    if (!ok) std::abort();
}

// Whether a refusal names `key` itself (not a longer key it begins).
inline bool NamesKey(std::string_view refusal, std::string_view key) {
    const std::string word = " " + std::string(key);
    for (std::size_t at = refusal.find(word); at != std::string_view::npos; at = refusal.find(word, at + 1)) {
        const std::size_t after = at + word.size();
        if (after == refusal.size()) return true;
        const char c = refusal[after];
        if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return true;
    }
    return false;
}

inline bool OnlyOf(std::string_view text, std::string_view allowed) {
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

// The C library's reading of a stored integer, taken only when it read the
// whole text (blanks around it) and it fits an int.
inline std::optional<long long> WholeInteger(const std::string& text) {
    if (text.find('\0') != std::string::npos || !OnlyOf(text, std::string_view("0123456789+- \t", 14)) ||
        text.size() >= ini::kCutNumberLength)
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || v < -2147483648LL || v > 2147483647LL) return std::nullopt;
    for (const char* p = end; *p; ++p)
        if (*p != ' ' && *p != '\t') return std::nullopt;
    return v;
}

// The C library's reading of a stored number, taken only when it read the
// whole text and the text holds nothing but the characters of a decimal
// number. A value too small for a normal double is "either" (`tiny`): the
// readers may take it or not.
inline std::optional<double> WholeNumber(const std::string& text, bool* tiny = nullptr) {
    if (tiny) *tiny = false;
    if (text.find('\0') != std::string::npos || !OnlyOf(text, std::string_view("0123456789+-.eE \t", 17)) ||
        text.size() >= ini::kCutNumberLength)
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return std::nullopt;
    if (errno == ERANGE) {
        if (tiny && std::abs(v) < 1.0) *tiny = true;
        return std::nullopt;
    }
    for (const char* p = end; *p; ++p)
        if (*p != ' ' && *p != '\t') return std::nullopt;
    return v;
}

}  // namespace tvx::fuzz
