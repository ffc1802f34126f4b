/*
 * Picks the hash that guards the protected setting and checks typed words against it. ForPlugin
 * begins with the built-in hash and swaps in the keys file's entry for the model word only if
 * IsHash takes it. MakeHash and Matches both lower-case the word first and must go on doing so
 * alike, or a word typed with capitals would no longer match its hash.
 */
#include "tvx/pages/flow/access_word.h"

#include <sodium.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "tvx/hart/request_keys.h"
#include "tvx/ini/ini.h"
#include "tvx/texts/texts.h"

namespace tvx::pages::flow {

namespace {

// The salted hash of the maker's word: what the prompt accepts while the
// program folder names no other.
constexpr const char* kDefaultAccessHash =
    "$argon2id$v=19$m=65536,t=2,p=1$1o/J8nSM4De8Trm9tf6MvQ$1LImzpkbRsIB+vYsP2dho0qC/8tvabOBcwiFWwjs8rM";

// Whether libsodium is ready (it fails only without a source of random
// bytes); without it no entry matches.
bool SodiumReady() {
    // Runs once; sodium_init gives 1 when the library was already initialised, so 0 and 1 both
    // count as ready.
    static const int ready = sodium_init();
    return ready >= 0;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

AccessWord AccessWord::Default() { return AccessWord(kDefaultAccessHash); }

AccessWord AccessWord::ForPlugin(std::string_view modelWord) { return ForPlugin(modelWord, texts::ProgramFolder()); }

AccessWord AccessWord::ForPlugin(std::string_view modelWord, const std::filesystem::path& folder) {
    AccessWord word = Default();
    const std::optional<ini::IniDocument> doc =
        ini::IniDocument::Load(ini::ResolvePath(folder / hart::kKeysFile));
    // No document, or no entry for this model word, keeps the default silently; only an entry that
    // is there but fails the check is reported.
    if (!doc) return word;
    bool broken = false;
    const std::optional<std::string> value = doc->GetChecked(kAccessWordSection, modelWord, broken);
    if (!value) return word;
    if (!broken && IsHash(*value)) {
        word.hash_ = *value;
        return word;
    }
    // The entry itself is not repeated: it may be a word typed in the clear.
    word.problems_.push_back(std::string(hart::kKeysFile) + " [" + std::string(kAccessWordSection) + "] " +
                             std::string(modelWord) + ": not an access-word hash; the default is used");
    for (const std::string& problem : word.problems_) std::fprintf(stderr, "%s\n", problem.c_str());
    return word;
}

bool AccessWord::IsHash(std::string_view text) {
    if (!SodiumReady()) return false;
    // crypto_pwhash_STRBYTES counts the closing zero, so a text of that very length is already too
    // long.
    if (text.size() >= crypto_pwhash_STRBYTES) return false;
    if (!text.starts_with("$argon2id$") && !text.starts_with("$argon2i$")) return false;
    const std::string hash(text);
    // -1 means the string cannot be parsed; 1 only means other cost settings, which Matches can
    // still verify because the hash carries its own.
    return crypto_pwhash_str_needs_rehash(hash.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

// The salt is random: two calls for one word give different texts, and both match it.
std::string AccessWord::MakeHash(std::string_view word) {
    if (!SodiumReady()) throw std::runtime_error("libsodium could not be initialised");
    std::string lower(word);
    for (char& c : lower) c = LowerAscii(c);
    char out[crypto_pwhash_STRBYTES];
    const int made = crypto_pwhash_str(out, lower.data(), lower.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // Wiped before the result is checked, so the throw below does not leave the word in this
    // buffer.
    sodium_memzero(lower.data(), lower.size());
    if (made != 0) throw std::runtime_error("no memory for the access-word hash");
    return out;
}

bool AccessWord::Matches(std::string_view entry) const {
    if (!SodiumReady()) return false;
    std::string lower(entry);
    for (char& c : lower) c = LowerAscii(c);
    const bool match = crypto_pwhash_str_verify(hash_.c_str(), lower.data(), lower.size()) == 0;
    sodium_memzero(lower.data(), lower.size());
    return match;
}

}  // namespace tvx::pages::flow
