// What the tests of a saved text record share: its lines, the columns a
// line takes, a golden record read byte for byte, and the record's time
// line set to that of the golden record (the minutes are the test's).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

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

// A golden record of `dir`, byte for byte.
inline std::string GoldenRecord(const std::filesystem::path& dir, const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The record with its time line set to that of `golden`, after checking
// that both have one.
inline std::string AtTheGoldenTime(const std::string& record, const std::string& golden) {
    const std::regex time("时间：\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}");
    std::smatch goldenTime, recordTime;
    EXPECT_TRUE(std::regex_search(golden, goldenTime, time));
    EXPECT_TRUE(std::regex_search(record, recordTime, time));
    if (goldenTime.empty() || recordTime.empty()) return record;
    return std::regex_replace(record, time, goldenTime.str(), std::regex_constants::format_first_only);
}

}  // namespace plugin_tests
