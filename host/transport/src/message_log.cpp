/*
 * Turns an answer's code and status into a log line, keeps the numbered lines, and computes the
 * progress position. Two tables lead from code and command, or from a status bit, to a key number,
 * and the texts object gives the wording for it. Nothing here locks, so callers sharing a log,
 * texts or progress object must guard it themselves.
 */
#include "tvx/host/message_log.h"

#include <algorithm>
#include <string>

#include "tvx/ini/ini.h"
#include "tvx/texts/texts.h"

namespace tvx::host {

namespace {

// The default of a missing host-language text.
constexpr std::string_view kMissingText = "Not found";


// One row per (code, set of commands) with a text.
struct CodeRow {
    std::uint8_t code;
    std::array<std::uint8_t, 6> commands;   // 0 ends the list; empty list: any command
    int key;
};

// The first row that fits wins; the command sets of one code do not overlap, so the order of rows
// is free. Code 9 gives key 8 for command 43 and no text for command 1.
constexpr CodeRow kCodeTexts[] = {
    {2, {}, 1},
    {3, {}, 2},
    {4, {}, 3},
    {5, {}, 4},
    {6, {}, 5},
    {7, {}, 6},
    {9, {35, 36, 37, 65}, 7},
    {9, {43, 52}, 8},
    {9, {45, 46, 67, 68}, 9},
    {10, {35, 65}, 10},
    {10, {36, 37, 43, 52}, 11},
    {11, {35, 36, 37, 65}, 12},
    {11, {40, 45, 46, 66, 67, 68}, 13},
    {11, {53}, 14},
    {12, {35, 36, 37, 65}, 15},
    {12, {53, 66, 67, 68}, 16},
    {13, {35, 36}, 17},
    {13, {69}, 18},
    {14, {35, 36, 65}, 19},
    {14, {69}, 20},
    {15, {65, 66, 67, 68, 69}, 21},
    {16, {}, 22},
    {28, {}, 23},
    {32, {}, 24},
    {64, {}, 25},
};

struct StatusBitText {
    std::uint8_t bit;
    int key;
};
// Row order is the order of the texts: status 0x81 gives text 26 followed by text 32.
constexpr StatusBitText kStatusTexts[] = {
    {0x01, 26}, {0x02, 27}, {0x04, 28}, {0x08, 29}, {0x10, 30}, {0x80, 32},
};

}  // namespace

std::string CmdWarnKey(int n) { return "IDW_WARNSTR" + std::to_string(n); }

CmdWarnTexts::CmdWarnTexts() {
    for (int n = 1; n <= kCmdWarnTextCount; ++n) texts_[static_cast<std::size_t>(n - 1)] = CmdWarnKey(n);
}

CmdWarnTexts CmdWarnTexts::Load(
    const std::function<std::string(std::string_view section, std::string_view key)>& lookup) {
    CmdWarnTexts texts;
    for (int n = 1; n <= kCmdWarnTextCount; ++n) texts.Set(n, lookup(kCmdWarnSection, CmdWarnKey(n)));
    return texts;
}

CmdWarnTexts CmdWarnTexts::LoadFile(const std::filesystem::path& languageFile) {
    const auto document = ini::IniDocument::Load(ini::ResolvePath(languageFile));
    return Load([&](std::string_view section, std::string_view key) {
        // A key that is present but empty stays empty. Line breaks are expanded before the cut, so
        // the limit applies to the expanded text.
        std::optional<std::string> value;
        if (document) value = document->Get(section, key);
        if (!value) return std::string(kMissingText);
        return ini::CutToBuffer(texts::ExpandLineBreaks(*value), ini::kTextBufferSize);
    });
}

const std::string& CmdWarnTexts::Text(int n) const {
    static const std::string kNone;
    if (n < 1 || n > kCmdWarnTextCount) return kNone;
    return texts_[static_cast<std::size_t>(n - 1)];
}

void CmdWarnTexts::Set(int n, std::string text) {
    if (n < 1 || n > kCmdWarnTextCount) return;
    texts_[static_cast<std::size_t>(n - 1)] = std::move(text);
}

std::optional<int> ResponseCodeKey(int command, std::uint8_t code) {
    const auto c = static_cast<std::uint8_t>(command & 0xFF);
    for (const auto& row : kCodeTexts) {
        if (row.code != code) continue;
        if (row.commands[0] == 0) return row.key;
        // Unused places in a row are 0 and would match command 0, hence the test on c. The whole
        // array is searched because a row may use all six places.
        if (std::find(row.commands.begin(), row.commands.end(), c) != row.commands.end() && c != 0) {
            return row.key;
        }
    }
    return std::nullopt;
}

std::string StatusText(std::uint8_t deviceStatus, const CmdWarnTexts& texts) {
    std::string text;
    for (const auto& s : kStatusTexts) {
        if (deviceStatus & s.bit) text += texts.Text(s.key);
    }
    return text;
}

std::optional<std::string> AnswerLogText(int command, std::uint8_t code, std::uint8_t deviceStatus,
                                         const CmdWarnTexts& texts) {
    // Code 5 with status 0x01 gives texts 4 and 26, code 0 with 0x01 gives texts 33 and 26, and
    // code 0 with 0x20 gives no line.
    const auto key = ResponseCodeKey(command, code);
    const std::string status = StatusText(deviceStatus, texts);
    if (key) return texts.Text(*key) + status;
    if (!status.empty()) return texts.Text(kStatusOnlyPrefixKey) + status;
    return std::nullopt;
}

bool MessageLog::ClearIfFull() {
    if (lines_.size() < kFullAt) return false;
    lines_.clear();
    return true;
}

// The number is taken before the line is added, so the first is (0). The returned reference holds
// only until the next add or clear.
const std::string& MessageLog::AddNumbered(std::string_view text) {
    lines_.push_back("(" + std::to_string(lines_.size()) + ") " + std::string(text));
    return lines_.back();
}

const std::string& MessageLog::AddUnspaced(std::string_view text) {
    lines_.push_back("(" + std::to_string(lines_.size()) + ")" + std::string(text));
    return lines_.back();
}

std::optional<int> ProgressState::SetSteps(int n) {
    if (n <= 0) {
        Reset();
        return 0;
    }
    // With n = 4 the total is 3 and four calls of Advance show 33, 66, 100 and 0. With n = 1 the
    // step starts past the total, so the next Advance goes straight to 0.
    active_ = true;
    if (n == 1) {
        total_ = 1;
        step_ = 2;
        return 100;
    }
    step_ = 1;
    total_ = n - 1;
    return std::nullopt;
}

std::optional<int> ProgressState::Advance() {
    if (!active_) return std::nullopt;
    // Truncation of 100 / total * step; more than 100 shows as full.
    const int position = static_cast<int>(std::min<long long>(100, 100LL * step_ / total_));
    if (step_ == total_ + 1) return Reset();
    ++step_;
    return position;
}

int ProgressState::Reset() {
    active_ = false;
    total_ = 1;
    step_ = 1;
    return 0;
}

std::string ShortAnswerLogText(int address, int command, const CmdWarnTexts& texts) {
    return texts.Text(kAddressWordKey) + " " + std::to_string(address) + " " + texts.Text(kCommandWordKey) + " " +
           std::to_string(command & 0xFF) + ": " + texts.Text(kShortAnswerKey);
}

}  // namespace tvx::host
