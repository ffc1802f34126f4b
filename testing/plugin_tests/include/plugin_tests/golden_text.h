// The golden files of the saved text records: a file of a tests' folder
// read byte for byte, and a record with its time line set to the golden
// one's (the minutes are the test's, not the record's).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace plugin_tests {

inline std::string GoldenText(const std::filesystem::path& dir, const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// `record` with its first "时间：" line set to that of `golden`, after
// checking that both have one.
inline std::string AtGoldenTime(const std::string& record, const std::string& golden) {
    const std::regex time("时间：\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}");
    std::smatch goldenTime, recordTime;
    EXPECT_TRUE(std::regex_search(golden, goldenTime, time));
    EXPECT_TRUE(std::regex_search(record, recordTime, time));
    if (goldenTime.empty() || recordTime.empty()) return record;
    return std::regex_replace(record, time, goldenTime.str(), std::regex_constants::format_first_only);
}

}  // namespace plugin_tests
