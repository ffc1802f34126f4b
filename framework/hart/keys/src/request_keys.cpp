/*
 * Reads the request keys from an ini file, keeps them in one mutex-guarded store and answers the
 * accessors from it. Reading starts from the defaults and replaces an entry only when its whole
 * text parses; a refused one adds a message to the problems. LoadRequestKeys reports those
 * messages and replaces the stored settings. The accessors go through Current, which loads from
 * the program folder when nothing is stored yet.
 */
#include "tvx/hart/request_keys.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <mutex>
#include <optional>

#include "tvx/ini/ini.h"
#include "tvx/texts/texts.h"

namespace tvx::hart {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// One pair entry of the file into `out`; a refused entry leaves the default.
void ReadPair(const std::optional<ini::IniDocument>& doc, std::string_view key, KeyPair& out,
              std::vector<std::string>& problems) {
    // No document, or no such key, leaves the default without a message. Only an entry that is
    // present but damaged or unparsable is reported.
    if (!doc) return;
    bool broken = false;
    const std::optional<std::string> value = doc->GetChecked(kKeysSection, key, broken);
    if (!value) return;
    KeyPair pair{};
    if (!broken && ParseKeyPair(*value, pair)) {
        out = pair;
        return;
    }
    // `out` still holds the default here, so the message names the value that is really in use.
    problems.push_back(std::string(kKeysFile) + " [" + std::string(kKeysSection) + "] " + std::string(key) +
                       ": \"" + *value + "\" is not two bytes; " + FormatKeyPair(out) + " is used");
}

void ReadByte(const std::optional<ini::IniDocument>& doc, std::string_view key, std::uint8_t& out,
              std::vector<std::string>& problems) {
    if (!doc) return;
    bool broken = false;
    const std::optional<std::string> value = doc->GetChecked(kKeysSection, key, broken);
    if (!value) return;
    std::uint8_t byte = 0;
    if (!broken && ParseKeyByte(*value, byte)) {
        out = byte;
        return;
    }
    // Room for two hexadecimal digits and the terminator.
    char old[4];
    std::snprintf(old, sizeof old, "%02X", unsigned{out});
    problems.push_back(std::string(kKeysFile) + " [" + std::string(kKeysSection) + "] " + std::string(key) +
                       ": \"" + *value + "\" is not one byte; " + old + " is used");
}

// `mutex` guards `keys`, which stays empty until the first load; Current takes that emptiness as
// the sign to load.
struct Loaded {
    std::mutex mutex;
    std::optional<RequestKeys> keys;
};

Loaded& State() {
    // A local static is built at the first call, so it exists even when a key is asked for during
    // the start-up of another source file.
    static Loaded state;
    return state;
}

RequestKeys Current() {
    Loaded& s = State();
    {
        // The lock must end with this block: LoadRequestKeys locks the same mutex, which is not
        // recursive, and would otherwise block for ever. Two threads may therefore both load at
        // first use, and the later store stands.
        std::lock_guard lock(s.mutex);
        if (s.keys) return *s.keys;
    }
    return LoadRequestKeys();
}

}  // namespace

namespace {

// Exactly out.size() hexadecimal bytes, each optionally "0x"-prefixed,
// between blanks, tabs or commas.
bool ParseKeyBytes(std::string_view text, std::span<std::uint8_t> out) {
    // Values collect here first, so `out` keeps its old contents when a later part of the text is
    // refused.
    std::array<std::uint8_t, 2> bytes{};
    if (out.size() > bytes.size()) return false;
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsSeparator(text[i])) {
            ++i;
            continue;
        }
        // Checked when another value begins, so "A5 5A 00" is refused for a pair while trailing
        // blanks are accepted.
        if (count == out.size()) return false;
        if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
        int value = 0;
        std::size_t digits = 0;
        while (i < text.size() && !IsSeparator(text[i])) {
            const int d = HexDigit(text[i]);
            // At most two digits keeps a value within one byte. It also refuses "A55A", so a
            // separator between the two bytes is required.
            if (d < 0 || ++digits > 2) return false;
            value = value * 16 + d;
            ++i;
        }
        // Reached with no digits when a prefix stands alone, as in "0x 00".
        if (digits == 0) return false;
        bytes[count++] = static_cast<std::uint8_t>(value);
    }
    if (count != out.size()) return false;
    std::copy_n(bytes.begin(), count, out.begin());
    return true;
}

}  // namespace

bool ParseKeyPair(std::string_view text, KeyPair& out) { return ParseKeyBytes(text, out); }

bool ParseKeyByte(std::string_view text, std::uint8_t& out) { return ParseKeyBytes(text, std::span<std::uint8_t>(&out, 1)); }

std::string FormatKeyPair(const KeyPair& pair) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X %02X", unsigned{pair[0]}, unsigned{pair[1]});
    return text;
}

RequestKeys ReadRequestKeys(const std::filesystem::path& folder) {
    // The member initialisers supply the defaults that the reads below may replace. The read order
    // is also the order of the problems, which the tests rely on.
    RequestKeys keys;
    const std::optional<ini::IniDocument> doc = ini::IniDocument::Load(ini::ResolvePath(folder / kKeysFile));
    ReadPair(doc, kRequestGuardKey, keys.requestGuard, keys.problems);
    ReadPair(doc, kCopyGuardKey, keys.copyGuard, keys.problems);
    ReadByte(doc, kExcitationWriteKeyKey, keys.excitationWriteKey, keys.problems);
    ReadPair(doc, kFenrowGuardKey, keys.fenrowGuard, keys.problems);
    ReadByte(doc, kVortexParameterByteKey, keys.vortexParameterByte, keys.problems);
    ReadByte(doc, kWriteLockCodeKey, keys.writeLockCode, keys.problems);
    ReadByte(doc, kWriteReleaseCodeKey, keys.writeReleaseCode, keys.problems);
    return keys;
}

RequestKeys LoadRequestKeys() { return LoadRequestKeys(texts::ProgramFolder()); }

RequestKeys LoadRequestKeys(const std::filesystem::path& folder) {
    RequestKeys keys = ReadRequestKeys(folder);
    // File reading and messages happen before the lock is taken, so other threads wait only for
    // the assignment.
    for (const std::string& problem : keys.problems) std::fprintf(stderr, "%s\n", problem.c_str());
    Loaded& s = State();
    std::lock_guard lock(s.mutex);
    s.keys = keys;
    return keys;
}

// Each accessor takes its own copy of the settings. Two calls with a reload between them can
// answer from different loads.
KeyPair RequestGuard() { return Current().requestGuard; }

KeyPair CopyGuard() { return Current().copyGuard; }

std::uint8_t ExcitationWriteKey() { return Current().excitationWriteKey; }

KeyPair FenrowGuard() { return Current().fenrowGuard; }

std::uint8_t VortexParameterByte() { return Current().vortexParameterByte; }

std::uint8_t WriteLockCode() { return Current().writeLockCode; }

std::uint8_t WriteReleaseCode() { return Current().writeReleaseCode; }

}  // namespace tvx::hart
