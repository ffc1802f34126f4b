/*
 * Reads one section of an INI record key by key and remembers which keys were missing or broken,
 * so that one message can name the first of them afterwards. The value getters all go through Raw,
 * which notes a missing key or a split value, and then add their own checks. A note stays for the
 * reader's life, so a key once broken is refused by the checking getters from then on. Refusal
 * looks at nothing but these notes: read the values first, then ask it.
 */
#include "tvx/plugin/record_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

#include "tvx/plugin/field_text.h"

namespace tvx::plugin {

namespace {

// Compares byte for byte, so a key has to be spelled the same way in each call for its notes to be
// found.
bool Listed(const std::vector<std::string>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Folds A to Z alone, whatever the locale; other bytes must be equal.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The carriage return goes at the end only, where splitting CRLF text at the line feed leaves it.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// How many bytes the UTF-8 character led by `c` takes; 0 for a byte that
// leads none.
std::size_t SequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    // C0 and C1 could lead nothing but overlong forms, and F5 upward lies beyond the last Unicode
    // character, so these give 0 like the continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

// A UTF-8 text with at least one character of more than one byte, whose
// last character is cut: what a file cut, or a value cut to a buffer by
// another program, leaves at a line's end.
bool IsCutUtf8(std::string_view value) {
    // Counts the continuation bytes at the end, then looks at the byte before them. E4 B8 AD E6 96
    // ends in one; its lead E6 wants 3 bytes and has 2, and the text before it is a whole wide
    // character, so it is cut. With 87 added the last character is complete and the answer is
    // false.
    std::size_t continuation = 0;
    while (continuation < value.size() && continuation < 3 &&
           (static_cast<unsigned char>(value[value.size() - 1 - continuation]) & 0xC0) == 0x80)
        ++continuation;
    if (continuation == value.size()) return false;
    const std::size_t lead = value.size() - 1 - continuation;
    const std::size_t length = SequenceLength(static_cast<unsigned char>(value[lead]));
    if (length <= continuation + 1) return false;
    const std::string_view before = value.substr(0, lead);
    // Without an earlier wide character, one stray high byte after plain ASCII would pass for a
    // cut character.
    const bool wide = std::any_of(before.begin(), before.end(), [](char c) { return (c & 0x80) != 0; });
    return wide && ini::IsValidUtf8(before);
}

// A character no free text of the system holds: C0 and C1 controls
// (NUL, tab, the line breaks among them), DEL, and the replacement
// character the reading put where a byte did not decode.
bool HoldsForeignCharacter(std::string_view text) {
    if (ini::HasReplacementChar(text)) return true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // C1 controls are C2 80 to C2 9F in UTF-8; C2 B0, the degree sign, passes.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
    }
    return false;
}

std::optional<std::string> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

RecordReader::RecordReader(const std::filesystem::path& file, std::string section)
    : loaded_(ini::IniDocument::Load(file)), fileName_(file.filename().string()), section_(std::move(section)) {
    if (!loaded_) {
        fileFailed_ = true;
        return;
    }
    // Points into this object's own loaded_, unlike the other constructor, where the caller's
    // document must outlive the reader.
    document_ = &*loaded_;
    // The raw bytes are read a second time because the cut can no longer be told from the decoded
    // text.
    if (const std::optional<std::string> bytes = ReadBytes(ini::ResolvePath(file)); bytes && !ini::IsValidUtf8(*bytes))
        FindCutUtf8(*bytes);
}

RecordReader::RecordReader(const ini::IniDocument& document, std::string fileName, std::string section)
    : document_(&document), fileName_(std::move(fileName)), section_(std::move(section)) {}

void RecordReader::FindCutUtf8(std::string_view bytes) {
    ini::TextEncoding encoding = ini::TextEncoding::Utf8;
    ini::DecodeText(bytes, &encoding);
    // In this reading the bytes of a cut UTF-8 character can pair up into valid but wrong
    // characters, which no later check of the text would notice.
    if (encoding != ini::TextEncoding::Gb18030) return;
    // Section and key names are ASCII, the same in either reading.
    bool inSection = false;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        // Without a further line feed the line runs to the end of the bytes; start then becomes
        // size + 1 and ends the loop, so an unterminated last line is still looked at.
        const std::size_t lf = std::min(bytes.find('\n', start), bytes.size());
        const std::string_view line = Trimmed(bytes.substr(start, lf - start));
        start = lf + 1;
        if (!line.empty() && line.front() == '[') {
            // Only the first section of the name is read.
            if (inSection) break;
            const std::size_t close = line.find(']');
            // The name matches in any ASCII case and with blanks inside the brackets; a header
            // without its closing bracket opens no section.
            inSection = close != std::string_view::npos && SameAscii(Trimmed(line.substr(1, close - 1)), section_);
            continue;
        }
        const std::size_t equals = line.find('=');
        // An empty line has no equals sign, so front() is not reached for one.
        if (!inSection || equals == std::string_view::npos || line.front() == ';') continue;
        if (IsCutUtf8(Trimmed(line.substr(equals + 1)))) cutUtf8_.emplace_back(Trimmed(line.substr(0, equals)));
    }
}

// Gives each repeated key once, in its first spelling: Unit, UNIT and unit in the section give the
// single entry Unit.
std::vector<std::string> RecordReader::RepeatedKeys() const {
    std::vector<std::string> seen, repeated;
    if (!document_) return repeated;
    bool inSection = false;
    for (const std::string& raw : document_->Lines()) {
        const std::string_view line = Trimmed(raw);
        if (!line.empty() && line.front() == '[') {
            // Only the first section of the name is read.
            if (inSection) break;
            const std::size_t close = line.find(']');
            inSection = close != std::string_view::npos && SameAscii(Trimmed(line.substr(1, close - 1)), section_);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos || line.front() == ';') continue;
        const std::string_view key = Trimmed(line.substr(0, equals));
        const auto same = [&](const std::string& k) { return SameAscii(k, key); };
        const auto first = std::find_if(seen.begin(), seen.end(), same);
        if (first == seen.end()) seen.emplace_back(key);
        else if (std::none_of(repeated.begin(), repeated.end(), same)) repeated.push_back(*first);
    }
    return repeated;
}

std::string RecordReader::FileRefusal() const {
    return fileFailed_ ? "文件 " + fileName_ + " 无法读取" : std::string();
}

bool RecordReader::HasSection() const { return document_ && document_->HasSection(section_); }

// Leaves no note, so an optional key can be probed without a later refusal over it.
bool RecordReader::Has(std::string_view key) const { return document_ && document_->Get(section_, key).has_value(); }

// The key keeps the place in order_ that its first note gave it, whether that was for missing or
// broken.
void RecordReader::NoteBroken(std::string_view key) {
    if (Listed(broken_, key)) return;
    broken_.emplace_back(key);
    if (!Listed(order_, key)) order_.emplace_back(key);
}

// Marks the key in both lists: broken_ makes it refused, brokenTexts_ picks the wording of the
// message.
void RecordReader::NoteBrokenText(std::string_view key) {
    NoteBroken(key);
    if (!Listed(brokenTexts_, key)) brokenTexts_.emplace_back(key);
}

std::optional<std::string> RecordReader::Raw(std::string_view key) {
    if (!document_) return std::nullopt;
    bool split = false;
    std::optional<std::string> value = document_->GetChecked(section_, key, split);
    if (!value) {
        if (!Listed(missing_, key)) {
            missing_.emplace_back(key);
            if (!Listed(order_, key)) order_.emplace_back(key);
        }
        return std::nullopt;
    }
    // The value is returned even when split; a getter that must not accept it has to look in
    // broken_ itself.
    if (split) NoteBroken(key);
    return value;
}

std::optional<std::string> RecordReader::Text(std::string_view key) {
    const std::optional<std::string> value = Raw(key);
    if (!value) return std::nullopt;
    // Cuts without a note, unlike WholeText, where a value longer than the buffer counts as
    // broken.
    return ini::CutToBuffer(*value, ini::kTextBufferSize);
}

std::optional<std::string> RecordReader::WholeText(std::string_view key) {
    const std::optional<std::string> value = Raw(key);
    if (!value) return std::nullopt;
    std::string cut = ini::CutToBuffer(*value, ini::kTextBufferSize);
    if (cut.size() != value->size()) NoteBroken(key);
    return cut;
}

std::optional<std::string> RecordReader::FreeText(std::string_view key, Overlong overlong) {
    std::optional<std::string> value = overlong == Overlong::Cut ? Text(key) : WholeText(key);
    if (!value) return std::nullopt;
    // The names in cutUtf8_ are spelled as in the file, so they are compared without regard to
    // case.
    const bool cut = std::any_of(cutUtf8_.begin(), cutUtf8_.end(), [&](const std::string& k) { return SameAscii(k, key); });
    if (cut || HoldsForeignCharacter(*value)) NoteBrokenText(key);
    // Also catches what Raw or WholeText noted, a split or overlong value, and gives it the
    // message for texts.
    if (Listed(broken_, key)) {
        if (!Listed(brokenTexts_, key)) brokenTexts_.emplace_back(key);
        return std::nullopt;
    }
    return value;
}

// Gives the position in the set: the second member gives 1. The match is exact, in case and blanks
// too.
std::optional<std::size_t> RecordReader::OneOf(std::string_view key, std::span<const std::string_view> set) {
    const std::optional<std::string> value = Raw(key);
    if (!value) return std::nullopt;
    const auto found = std::find(set.begin(), set.end(), *value);
    if (found == set.end()) NoteBrokenText(key);
    if (Listed(broken_, key)) {
        if (!Listed(brokenTexts_, key)) brokenTexts_.emplace_back(key);
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - set.begin());
}

std::optional<double> RecordReader::Number(std::string_view key) {
    const std::optional<std::string> value = Raw(key);
    if (!value) return std::nullopt;
    const std::optional<double> number = ParseNumber(*value);
    if (!number) NoteBroken(key);
    // Looks at the notes and not just at the parse: 12 split by a line break after the 1 leaves a
    // 1, which parses well but is the wrong number.
    if (Listed(broken_, key)) return std::nullopt;
    return number;
}

std::optional<int> RecordReader::Count(std::string_view key) {
    const std::optional<std::string> value = Raw(key);
    if (!value) return std::nullopt;
    const std::optional<int> count = ParseCount(*value);
    if (!count) NoteBroken(key);
    // As in Number, a split value is refused even if what is left of it parses.
    if (Listed(broken_, key)) return std::nullopt;
    return count;
}

std::optional<bool> RecordReader::Flag(std::string_view key) {
    const std::optional<int> count = Count(key);
    if (!count) return std::nullopt;
    // A missing or broken key gives no value rather than false; any count but 0 is true.
    return *count != 0;
}

// Judges the noted keys in the order in which they were first noted, so the order of the getter
// calls decides which one is named.
std::string RecordReader::Refusal() const { return Refusal(std::span<const std::string>(order_)); }

// The caller's order decides which key is named. A key that was not read has no note and is passed
// over; an empty result means nothing to refuse.
std::string RecordReader::Refusal(std::span<const std::string> needed) const {
    for (const std::string& key : needed) {
        if (Listed(missing_, key)) return MissingKeyText(fileName_, key);
        if (Listed(broken_, key))
            return Listed(brokenTexts_, key) ? BrokenTextText(fileName_, key) : BrokenValueText(fileName_, key);
    }
    return "";
}

// Works on lists the caller kept itself; with no list of broken texts, a broken key gets the
// message for values.
std::string RecordReader::Refusal(std::string_view fileName, const std::vector<std::string>& missing,
                                  const std::vector<std::string>& broken, std::span<const std::string> needed) {
    for (const std::string& key : needed) {
        if (Listed(missing, key)) return MissingKeyText(fileName, key);
        if (Listed(broken, key)) return BrokenValueText(fileName, key);
    }
    return "";
}

}  // namespace tvx::plugin
