#include "tvx/plugin/menu_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx::plugin {
namespace {

// Captions are padded to 10 columns as a technician sees them: a Chinese
// character takes two.
TEST(MenuCaption, PadsByDisplayWidthAndNamesMissingTexts) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"", "Not found"},                      // an empty text, not padded
        {"Not found", "Not found "},            // the lookup's default, padded
        {"Range Up", "Range Up  "},             // 8 columns: two blanks
        {"0123456789", "0123456789"},           // exactly 10: unchanged
        {"Device information", "Device information"},
        {"设备", "设备      "},                 // 4 columns: six blanks
        {"设备信息", "设备信息  "},             // 8 columns: two blanks
        {"设备信息一", "设备信息一"},           // 10 columns: unchanged
        {"PV显示", "PV显示    "},               // 2 + 4 columns: four blanks
        {"量程设定AB", "量程设定AB"},           // 8 + 2 columns: unchanged
        {"回路电流校准", "回路电流校准"},       // 12 columns: whole
        {"ＰＶ", "ＰＶ      "},                 // full-width letters: two columns each
    };
    for (const Case& c : cases) EXPECT_EQ(MenuCaption(c.in), c.out) << "in: " << c.in;
}

TEST(DisplayWidth, CountsColumnsNotBytes) {
    struct Case {
        std::string text;
        std::size_t columns;
    };
    const std::vector<Case> cases = {
        {"", 0},          {"abc", 3},       {"设备信息", 8},   {"a设b", 4},
        {"：", 2},        {"é", 1},         {"\xE8\xAE", 2},   // a cut character: a column per byte
    };
    for (const Case& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.columns) << c.text;
}

TEST(FirstColumns, CutsBeforeTheCharacterThatWouldCrossTheLimit) {
    struct Case {
        std::string text;
        std::size_t columns;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"123456789012", 10, "1234567890"},
        {"1234567890", 10, "1234567890"},
        {"", 10, ""},
        {"压力变送器校准", 10, "压力变送器"},    // five wide characters fill 10 columns
        {"1压力变送器校准", 10, "1压力变送"},    // the fifth would take columns 10 and 11
        {"12.5公斤力", 6, "12.5公"},
        {"\xE8\xAE" "1234567890", 10, "\xE8\xAE" "12345678"},   // a broken sequence: a column per byte
    };
    for (const Case& c : cases) EXPECT_EQ(FirstColumns(c.text, c.columns), c.expected) << c.text;
}

TEST(CopyCaption, NeverWritesPastTheBufferAndCutsWholeCharacters) {
    struct Case {
        std::string text;
        std::size_t size;
        std::string expected;
    };
    const std::string ascii300(300, 'A');
    std::string han;   // 100 characters of 3 bytes
    for (int i = 0; i < 100; ++i) han += "量";
    const std::vector<Case> cases = {
        {ascii300, 256, std::string(255, 'A')},
        {ascii300, 52, std::string(51, 'A')},
        {han, 256, han.substr(0, 255)},             // 255 = 85 whole characters
        {han, 52, han.substr(0, 51)},               // 51 = 17 whole characters
        {"A" + han, 52, "A" + han.substr(0, 48)},   // 1 + 50 would cut a character: 1 + 48
        {"AB" + han, 52, "AB" + han.substr(0, 48)},
        {"short", 52, "short"},
        {"", 52, ""},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(c.size + 16, 'Z');
        const std::size_t n = CopyCaption(c.text, buffer.data(), c.size);
        EXPECT_EQ(n, c.expected.size());
        EXPECT_EQ(std::string(buffer.data()), c.expected);
        for (std::size_t i = c.size; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 'Z') << "byte " << i;
    }
}

TEST(CopyCaption, NullOrEmptyBufferIsLeftAlone) {
    EXPECT_EQ(CopyCaption("text", nullptr, 52), 0u);
    char one = 'Z';
    EXPECT_EQ(CopyCaption("text", &one, 0), 0u);
    EXPECT_EQ(one, 'Z');
    EXPECT_EQ(CopyCaption("text", &one, 1), 0u);
    EXPECT_EQ(one, '\0');
}

}  // namespace
}  // namespace tvx::plugin
