// Damaged variants of the program's files, as power losses, disks and
// editors damage them: a NUL, a line break or a stray byte inside a value, a
// damaged key name, a file cut short inside a value, a value longer than the
// readers' buffer, and values that are no number a float holds (1e40,
// hexadecimal, nan). A test writes its one good file, then each variant in
// turn, and checks what the code that reads it does with each.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tvx/ini/ini.h"

namespace tvx::plugin::testing {

// One damage: `value` replaces the text `original` of the file (the whole
// file from `original` on when `cutHere`).
struct Damage {
    std::string what;
    std::string original;
    std::string value;
    bool cutHere = false;
    // What the code under test shows for it; "" when the damage lies where
    // the code does not look (its work is then the undamaged one's), "*"
    // for any message.
    std::string box;
    // The damage may also lie past everything the code reads (a file cut
    // short after the last key it needs): its work is then the undamaged one's.
    bool orUnchanged = false;
};

inline std::string Damaged(const std::string& file, const Damage& d) {
    const std::size_t at = file.find(d.original);
    EXPECT_NE(at, std::string::npos) << d.what;
    if (at == std::string::npos) return file;
    if (d.cutHere) return file.substr(0, at) + d.value;
    return file.substr(0, at) + d.value + file.substr(at + d.original.size());
}

// The file's bytes as they stand, the readers' parsed copies dropped.
inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ini::testing::ClearReadCache();
}

// Which damages a value takes: every one, or (for a text, where "1e40" is
// as good a text as any) those that are no value at all.
// TypedNumber: a number the page takes as its field's text, as if typed: a
// byte no typing gives (a NUL, a stray byte) is refused by name as the
// file is read (`broken`), what is no number by the page's own check.
enum class ValueKind { Number, Text, TypedNumber };

// The damages of one value `key=good` of a file, and the message each
// brings: `broken` and `missing` for what the reader refuses by name,
// `notNumber` for a value the code refuses as no number (or, for a text,
// as holding a byte no text holds). A value of one character cannot be
// split or cut inside.
inline std::vector<Damage> ValueDamages(const std::string& key, const std::string& good, const std::string& broken,
                                        const std::string& missing, const std::string& notNumber,
                                        ValueKind kind = ValueKind::Number) {
    const std::string entry = key + "=" + good;
    const std::string head = good.substr(0, 1), tail = good.substr(1);
    std::vector<Damage> damages = {
        {"a NUL inside", entry, key + "=" + head + std::string(1, '\0') + tail, false,
         kind == ValueKind::TypedNumber ? broken : notNumber},
        {"a stray byte inside", entry, key + "=" + head + "\xFF" + tail, false,
         kind == ValueKind::TypedNumber ? broken : notNumber},
        {"a damaged key name", entry, key.substr(0, 3) + "\x01" + key.substr(3) + "=" + good, false, missing},
        {"an overlong value", entry, key + "=" + std::string(1100, '0') + good, false,
         kind == ValueKind::Text ? broken : notNumber},
    };
    if (kind != ValueKind::Text) {
        damages.push_back({"1e40", entry, key + "=1e40", false, notNumber});
        damages.push_back({"hexadecimal", entry, key + "=0x1p4", false, notNumber});
        damages.push_back({"nan", entry, key + "=nan", false, notNumber});
    }
    if (!tail.empty()) {
        damages.push_back({"a line break inside", entry, key + "=" + head + "\r\n" + tail, false, broken});
        // Cut there, the later keys are missing too: the first one the
        // reader needs is named.
        damages.push_back({"the file cut inside the value", entry, key + "=" + head, true, "*"});
    }
    return damages;
}

}  // namespace tvx::plugin::testing
