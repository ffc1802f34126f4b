// What the float plug-ins' tests read of the files a program folder holds:
// a file's text, and a key of a section of a language file's text.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace float_tests {

// The text of a file; "" when it is missing.
inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value of `key` in section `section` of an INI text; "" when absent.
inline std::string KeyOf(const std::string& text, const std::string& section, const std::string& key) {
    const std::size_t at = text.find("[" + section + "]");
    if (at == std::string::npos) return "";
    const std::size_t end = text.find("\n[", at + 1);
    const std::size_t line = text.find("\n" + key + "=", at);
    if (line == std::string::npos || line > end) return "";
    const std::size_t from = line + key.size() + 2;
    std::string value = text.substr(from, text.find('\n', from) - from);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    return value;
}

}  // namespace float_tests
