// The rules of the main window's message log: which response codes fail a
// command and which text each one and each device-status bit has, how a
// line is made and numbered, and when the log is emptied. The texts are the
// 37 entries "IDW_WARNSTR1" .. "IDW_WARNSTR37" of section "CMDWARN" of the
// host language file, read once at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/hart/wire/response_code.h"

namespace tvx::host {

inline constexpr int kCmdWarnTextCount = 37;
inline constexpr std::string_view kCmdWarnSection = "CMDWARN";
// Key numbers with a role of their own.
inline constexpr int kStatusOnlyPrefixKey = 33;   // a line with status texts only
inline constexpr int kNoAnswerKey = 34;           // a command without a valid answer
// The words of the line of an answer too short for its command: "address",
// "command" and "too few data bytes".
inline constexpr int kAddressWordKey = 35, kCommandWordKey = 36, kShortAnswerKey = 37;

// "IDW_WARNSTR<n>".
std::string CmdWarnKey(int n);

class CmdWarnTexts {
public:
    CmdWarnTexts();   // every text "IDW_WARNSTR<n>" itself, until loaded
    // Reads every key through `lookup(section, key)`.
    static CmdWarnTexts Load(const std::function<std::string(std::string_view section,
                                                             std::string_view key)>& lookup);
    // From a language file; a missing file or key gives "Not found".
    static CmdWarnTexts LoadFile(const std::filesystem::path& languageFile);

    // Text of key n (1 .. kCmdWarnTextCount); "" outside.
    const std::string& Text(int n) const;
    void Set(int n, std::string text);

private:
    std::array<std::string, kCmdWarnTextCount> texts_;
};

// True when response code `code` fails a command: 2..7, 9..16, 28, 32 and
// 64 (a code 9..15 fails every command, with or without a text). The rule
// is the wire library's, shared with the test host.
using hart::wire::ResponseCodeFails;
// The key number of the text for (command, code), or nullopt when the
// combination has no text. Takes the low byte of the command.
std::optional<int> ResponseCodeKey(int command, std::uint8_t code);
// The texts of the set status bits 0x01, 0x02, 0x04, 0x08, 0x10 and 0x80
// in that order, without separators (0x20 and 0x40 have none).
std::string StatusText(std::uint8_t deviceStatus, const CmdWarnTexts& texts);
// The log text for an answer (code text, status text, or the status-only
// prefix and status text), or nullopt when the answer deserves no line.
std::optional<std::string> AnswerLogText(int command, std::uint8_t code, std::uint8_t deviceStatus,
                                         const CmdWarnTexts& texts);

// The log text for an answer to `command` from polling address `address`
// too short for its command: "<address> 3 <command> 0: <too few data bytes>".
std::string ShortAnswerLogText(int address, int command, const CmdWarnTexts& texts);

// The lines of the log as the transport keeps them; the window shows them.
class MessageLog {
public:
    static constexpr std::size_t kFullAt = 50;

    // Empties the log when it holds kFullAt lines or more; true when it did.
    bool ClearIfFull();
    // Adds "(k) " + text, k being the lines before; returns the line.
    const std::string& AddNumbered(std::string_view text);
    // Adds "(k)" + text (no blank), as the no-answer line is written.
    const std::string& AddUnspaced(std::string_view text);
    void Clear() { lines_.clear(); }

    std::size_t Size() const { return lines_.size(); }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// The progress bar over the next n successful commands.
class ProgressState {
public:
    // Announces n commands; returns the position to show now, if any
    // (100 at once for n = 1; nothing for n >= 2). n <= 0 resets.
    std::optional<int> SetSteps(int n);
    // After a successful transaction: the position to show, if active.
    std::optional<int> Advance();
    // Not active; position 0.
    int Reset();
    bool Active() const { return active_; }

private:
    bool active_ = false;
    int total_ = 1;
    int step_ = 1;
};

}  // namespace tvx::host
