// The message-log rules, the progress steps and the language texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tvx/host/message_log.h"
#include "tvx/ini/ini.h"

namespace tvx::host {
namespace message_log_test {
namespace {

// Texts "<n>" make every line show which keys it is made of.
CmdWarnTexts NumberTexts() {
    CmdWarnTexts texts;
    // Key 0 is left out on purpose of the numbering: real keys start at 1, which frees 0 to mean
    // "no text" in the table below.
    for (int n = 1; n <= kCmdWarnTextCount; ++n) texts.Set(n, "<" + std::to_string(n) + ">");
    return texts;
}

// The same code can lead to different texts: code 9 gives key 7 for command 35, key 8 for 43, key
// 9 for 45 and none for 38. Command numbers above 255 are reduced to their low byte, so 291 is
// treated as 35.
TEST(ResponseCodeText, Table) {
    struct Case { int command; std::uint8_t code; int key; };   // key 0: no text
    const Case cases[] = {
        {1, 2, 1},   {1, 3, 2},   {1, 4, 3},   {1, 5, 4},   {1, 6, 5},   {35, 7, 6},
        {35, 9, 7},  {65, 9, 7},  {43, 9, 8},  {52, 9, 8},  {45, 9, 9},  {68, 9, 9},
        {38, 9, 0},  {35, 10, 10}, {36, 10, 11}, {52, 10, 11}, {44, 10, 0},
        {37, 11, 12}, {40, 11, 13}, {66, 11, 13}, {53, 11, 14}, {34, 11, 0},
        {65, 12, 15}, {53, 12, 16}, {68, 12, 16}, {35, 13, 17}, {69, 13, 18}, {37, 13, 0},
        {36, 14, 19}, {69, 14, 20}, {37, 14, 0}, {65, 15, 21}, {69, 15, 21}, {64, 15, 0},
        {70, 15, 0}, {0, 16, 22},  {0, 28, 23},  {0, 32, 24},  {0, 64, 25},
        {35, 0, 0},  {35, 1, 0},   {35, 8, 0},   {35, 17, 0},  {35, 127, 0},
        {256 + 35, 7, 6}, {256 + 35, 9, 7},   // the low byte of the command
        {0, 9, 0},   // the command lists never hold command 0
    };
    for (const auto& c : cases) {
        const auto key = ResponseCodeKey(c.command, c.code);
        // An empty result becomes 0, which cannot clash with a real key. The code is printed as an
        // int because a uint8_t would come out as a character.
        EXPECT_EQ(key.value_or(0), c.key) << "command " << c.command << " code " << int(c.code);
    }
}

// Failing and having a text are separate questions: 9 is in this list, yet for command 38 it has
// no key. Codes 0, 1 and 8 are not failures.
TEST(ResponseCodeText, WhichCodesFail) {
    std::vector<int> failing;
    for (int code = 0; code < 128; ++code) {
        if (ResponseCodeFails(static_cast<std::uint8_t>(code))) failing.push_back(code);
    }
    EXPECT_EQ(failing, (std::vector<int>{2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 28, 32, 64}));
}

// Status bits 0 to 4 add texts 26 to 30 and bit 7 adds 32, while bits 5 and 6 add nothing, as 0xFF
// shows. Text 33 leads the line when the code itself has no text: code 9 to command 38 with status
// 0x01 gives "<33><26>", but code 7 to 35 with 0x80 gives "<6><32>".
TEST(AnswerLogText, CodeAndStatusMakeTheLine) {
    const CmdWarnTexts texts = NumberTexts();
    struct Case { int command; std::uint8_t code; std::uint8_t status; const char* text; };
    const Case cases[] = {
        {1, 0, 0x00, nullptr},
        {1, 0, 0x11, "<33><26><30>"},
        {1, 0, 0xFF, "<33><26><27><28><29><30><32>"},
        {1, 0, 0x20, nullptr},
        {1, 0, 0x40, nullptr},
        {1, 0, 0x60, nullptr},
        {35, 7, 0x00, "<6>"},
        {35, 7, 0x80, "<6><32>"},
        {38, 9, 0x00, nullptr},
        {38, 9, 0x01, "<33><26>"},
        {1, 8, 0x00, nullptr},
    };
    for (const auto& c : cases) {
        const auto text = AnswerLogText(c.command, c.code, c.status, texts);
        if (c.text) {
            EXPECT_EQ(text.value_or("(none)"), c.text) << c.command << "/" << int(c.code);
        } else {
            // The streamed part is evaluated only when the check fails, and then text holds a
            // value, so the dereference is valid.
            EXPECT_FALSE(text.has_value()) << c.command << "/" << int(c.code) << ": " << *text;
        }
    }
}

TEST(MessageLog, NumbersLinesAndEmptiesAtFifty) {
    MessageLog log;
    // ClearIfFull comes before each addition and reports whether it emptied the log. With fifty
    // lines, (0) to (49), it does so and the numbering restarts; both ways of adding share one
    // counter.
    for (int i = 0; i < 50; ++i) {
        EXPECT_FALSE(log.ClearIfFull());
        log.AddNumbered("x");
    }
    EXPECT_EQ(log.Lines().front(), "(0) x");
    EXPECT_EQ(log.Lines().back(), "(49) x");
    EXPECT_TRUE(log.ClearIfFull());   // the 51st line's road empties it first
    EXPECT_EQ(log.AddNumbered("y"), "(0) y");
    EXPECT_EQ(log.AddUnspaced("z"), "(1)z");
}

// For n steps above 1, Advance gives n - 1 rising positions in whole numbers and then 0: four
// steps give 100/3 = 33, 200/3 = 66, 100 and 0. One step shows 100 at once and leaves the closing
// 0; zero or negative steps show 0 and start nothing.
TEST(ProgressState, Sequences) {
    struct Case { int steps; std::optional<int> atOnce; std::vector<int> positions; };
    const Case cases[] = {
        {3, std::nullopt, {50, 100, 0}},
        {2, std::nullopt, {100, 0}},
        {4, std::nullopt, {33, 66, 100, 0}},
        {1, 100, {0}},
        {0, 0, {}},
        {-5, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        ProgressState progress;
        EXPECT_EQ(progress.SetSteps(c.steps), c.atOnce);
        // The closing 0 is still a value in the optional, so the loop collects it and stops at the
        // empty result after it.
        std::vector<int> positions;
        while (auto p = progress.Advance()) positions.push_back(*p);
        EXPECT_EQ(positions, c.positions);
        EXPECT_FALSE(progress.Active());
    }
}

TEST(ProgressState, ResetStopsIt) {
    ProgressState progress;
    progress.SetSteps(3);
    EXPECT_EQ(progress.Advance(), 50);
    // Reset returns the position to show and drops the remaining steps, so the 100 that would have
    // come next is never given.
    EXPECT_EQ(progress.Reset(), 0);
    EXPECT_EQ(progress.Advance(), std::nullopt);
}

TEST(CmdWarnTexts, BothLanguageFilesCarryEveryKey) {
    for (const char* name : {"ENGLISH.INI", "CHINESE.INI"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(TVX_RESOURCES_DIR) + "/Language/" + name;
        const auto document = ini::IniDocument::Load(path);
        ASSERT_TRUE(document.has_value());
        for (int n = 1; n <= kCmdWarnTextCount; ++n) {
            // Read from the document itself, so a key missing in one language is reported by its
            // own name.
            const auto value = document->Get(kCmdWarnSection, CmdWarnKey(n));
            ASSERT_TRUE(value.has_value()) << CmdWarnKey(n);
            EXPECT_FALSE(value->empty()) << CmdWarnKey(n);
            EXPECT_TRUE(ini::IsValidUtf8(*value));
        }
        const CmdWarnTexts texts = CmdWarnTexts::LoadFile(path);
        EXPECT_NE(texts.Text(34), "Not found");
    }
}

// Loading a missing file does not fail: key 1 reads "Not found", while numbers outside 1 to
// kCmdWarnTextCount give an empty text.
TEST(CmdWarnTexts, MissingFileGivesNotFound) {
    const CmdWarnTexts texts = CmdWarnTexts::LoadFile("/nonexistent/ENGLISH.INI");
    EXPECT_EQ(texts.Text(1), "Not found");
    EXPECT_EQ(texts.Text(0), "");
    EXPECT_EQ(texts.Text(kCmdWarnTextCount + 1), "");
}

}  // namespace
}  // namespace message_log_test
}  // namespace tvx::host
