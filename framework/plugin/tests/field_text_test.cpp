#include "tvx/plugin/field_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tvx::plugin {
namespace {

// The one reading of an entered number the pages share: refused texts are
// never taken as 0.
TEST(ParseNumber, TakesTheWholeTextAsOneFiniteNumber) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    const std::vector<Case> cases = {
        {"12.5", 12.5},
        {"  -3", -3.0},          // leading blanks, as strtod skips them
        {"1e3 \t", 1000.0},      // trailing blanks and tabs
        {"0", 0.0},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12x", std::nullopt},   // anything after the number but blanks
        {"1 2", std::nullopt},
        {"1e999", std::nullopt},  // out of range
        {"1e-999", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"+7", 7.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"0340", 340.0},                                  // decimal, never octal
        {std::string("2\0 5.000", 8), std::nullopt},     // a NUL inside: the whole stored text counts
        {std::string("25.000\0", 7), std::nullopt},
        {"2\n5", std::nullopt},                          // a line break inside
        {"\n25", std::nullopt},
        {"0x10", std::nullopt},                           // hexadecimal
        {"0x1p4", std::nullopt},
        {"1e40", std::nullopt},                           // finite as a double, not as the float it is sent as
        {"-3.5e38", std::nullopt},
        {"3.4e38", 3.4e38},
        {"1e", std::nullopt},
        {"--1", std::nullopt},
        {std::string(1100, '0'), std::nullopt},           // as long as a value the reader's buffer cut
        {std::string(1022, '0'), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text.substr(0, 40) + "\" of " + std::to_string(c.text.size()) + " bytes");
        EXPECT_EQ(ParseNumber(c.text), c.value);
    }
}

TEST(ParseCount, TakesOnlyAWholeDecimalInteger) {
    struct Case {
        std::string text;
        std::optional<int> value;
    };
    const std::vector<Case> cases = {
        {"3", 3}, {" -2 ", -2}, {"+0", 0}, {"08", 8}, {"2147483647", 2147483647},
        {"2147483648", std::nullopt}, {"3.0", std::nullopt}, {"3x", std::nullopt}, {"", std::nullopt},
        {std::string("3\0 1", 4), std::nullopt}, {"0x3", std::nullopt}, {"1e1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(ParseCount(c.text), c.value);
    }
}

TEST(FileRefusals, NameTheFileAndTheKey) {
    EXPECT_EQ(MissingKeyText("TrimData.ini", "IDC_PRESS3_1"), "文件 TrimData.ini 缺少 IDC_PRESS3_1，没有使用该文件的数据。");
    EXPECT_EQ(BrokenValueText("Data.tva", "5ECOEFFICIENT"),
              "文件 Data.tva 中的 5ECOEFFICIENT 不是完整的数值，没有使用该文件的数据。");
}

TEST(ParseNumber, StopsAtTheViewsEnd) {
    const std::string text = "42abc";
    EXPECT_EQ(ParseNumber(std::string_view(text).substr(0, 2)), 42.0);
}

}  // namespace
}  // namespace tvx::plugin
