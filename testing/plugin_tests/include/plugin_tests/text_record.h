// What the tests of a saved text record share: its lines and the columns a
// line takes; the golden records themselves are golden_text.h's.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "plugin_tests/golden_text.h"

namespace plugin_tests {

// The columns a record line takes: a Chinese character (three UTF-8 bytes)
// two, every other character one.
inline std::size_t RecordColumns(const std::string& line) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        const std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        columns += n >= 3 ? 2 : 1;
        i += n;
    }
    return columns;
}

// The lines of a CR LF record.
inline std::vector<std::string> RecordLines(const std::string& record) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < record.size()) {
        std::size_t end = record.find("\r\n", start);
        if (end == std::string::npos) end = record.size();
        lines.push_back(record.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace plugin_tests
