// The access word of a protected setting (the key mode of the flowmeters'
// local keys), a setting of the program folder beside the request keys:
//
//     <program folder>/Keys.ini
//     [ACCESS WORDS]
//     Wendrik=$argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>
//
// one entry per plug-in (its model word) that has the prompt. The file
// keeps only a salted password hash (libsodium's crypto_pwhash_str), never
// the word: tavrix-access-word makes the line from a word typed on its
// standard input. A missing file or entry gives the built-in default, a
// hash of the instrument maker's word; an entry that is not such a hash is
// refused with a message on standard error and the default is used.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::pages::flow {

inline constexpr std::string_view kAccessWordSection = "ACCESS WORDS";

class AccessWord {
public:
    // The setting of `modelWord` in `folder`/Keys.ini (default: the
    // program folder); its problems go to standard error.
    static AccessWord ForPlugin(std::string_view modelWord);
    static AccessWord ForPlugin(std::string_view modelWord, const std::filesystem::path& folder);
    // The built-in default.
    static AccessWord Default();

    // Whether `entry`, lower-cased (ASCII letters), is the word. Wipes its
    // own copy of the entry before it returns.
    bool Matches(std::string_view entry) const;

    // The stored hash (for tests: never a readable word).
    const std::string& Hash() const { return hash_; }
    // What was refused while reading the setting.
    const std::vector<std::string>& Problems() const { return problems_; }

    // A new hash of `word` for the setting's entry.
    static std::string MakeHash(std::string_view word);
    // Whether `text` is a hash the setting takes.
    static bool IsHash(std::string_view text);

private:
    explicit AccessWord(std::string hash) : hash_(std::move(hash)) {}
    std::string hash_;
    std::vector<std::string> problems_;
};

}  // namespace tvx::pages::flow
