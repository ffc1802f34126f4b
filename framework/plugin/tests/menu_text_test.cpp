#include "tvx/plugin/menu_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx::plugin {
namespace {

TEST(MenuCaption, PadsCutsAndNamesMissingTexts) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"", "Not found"},                      // an empty text, not padded
        {"Not found", "Not found "},            // the lookup's default, padded
        {"Range Up", "Range Up  "},             // 8 bytes: two blanks
        {"0123456789", "0123456789"},           // exactly 10: unchanged
        {"Device information", "Device information"},
        {"设备", "设备    "},                   // 6 UTF-8 bytes: four blanks
        {"设备信息", "设备信息"},               // 12 UTF-8 bytes: whole
    };
    for (const Case& c : cases) EXPECT_EQ(MenuCaption(c.in), c.out) << "in: " << c.in;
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
