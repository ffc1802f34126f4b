// Damaged variants of the program's files, as power losses, disks and
// editors damage them: a NUL, a line break or a stray byte inside a value, a
// damaged key name, a file cut short inside a value, a value longer than the
// readers' buffer, and values that are no number a float holds (1e40,
// hexadecimal, nan). A test writes its one good file, then each variant in
// turn, and checks what the code that reads it does with each. FileVariants
// is the table of whole-file damages every sweep over a reader's file runs
// (the damaged-file sweep of the pages, the stand-alone programs' files).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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

// A damage of the table: the damaged bytes whole, and the key a refusal
// names ("" for a damage of the file as a whole).
struct FileVariant {
    std::string what;
    std::string bytes;
    std::string key;
};

// One "key=value" line of a file: where its key and value lie.
struct ValueLine {
    std::size_t begin = 0, equals = 0, end = 0;   // end: before the line's CR/LF
};

inline std::vector<ValueLine> ValueLines(const std::string& file) {
    std::vector<ValueLine> lines;
    std::size_t at = 0;
    while (at < file.size()) {
        std::size_t next = file.find('\n', at);
        if (next == std::string::npos) next = file.size();
        std::size_t end = next;
        while (end > at && file[end - 1] == '\r') --end;
        const std::size_t equals = file.find('=', at);
        if (equals != std::string::npos && equals > at && equals < end && file[at] != '[' && file[at] != ';')
            lines.push_back({at, equals, end});
        at = next + 1;
    }
    return lines;
}

// The table's damages of `file`, through Damaged: at up to eight value
// lines spread over the file a NUL, a stray byte and a line break inside
// the value, a damaged key name and the key missing; one overlong value;
// the file cut at 1 % to 90 % of its bytes; CR-only lines, mixed line ends
// and an empty file. 55 for a file of eight values or more.
inline std::vector<FileVariant> FileVariants(const std::string& file) {
    const auto whole = [&file](const std::string& bytes) {
        return Damaged(file, Damage{"", file, bytes, true, "", false});
    };
    std::vector<FileVariant> variants;
    const std::vector<ValueLine> lines = ValueLines(file);
    std::vector<ValueLine> chosen;
    const std::size_t wanted = std::min<std::size_t>(8, lines.size());
    for (std::size_t i = 0; i < wanted; ++i) chosen.push_back(lines[i * lines.size() / wanted]);
    for (const ValueLine& l : chosen) {
        const std::string key = file.substr(l.begin, l.equals - l.begin);
        const std::size_t value = l.equals + 1;
        const std::size_t inside = value + std::min<std::size_t>(1, l.end - value);
        const auto insert = [&](std::size_t at, const std::string& what) {
            return file.substr(0, at) + what + file.substr(at);
        };
        variants.push_back({"a NUL inside " + key, whole(insert(inside, std::string(1, '\0'))), key});
        variants.push_back({"a stray byte inside " + key, whole(insert(inside, "\xFF")), key});
        variants.push_back({"a line break inside " + key, whole(insert(inside, "\r\n")), key});
        const std::size_t nameAt = l.begin + std::min<std::size_t>(1, key.size() - 1);
        variants.push_back({"a damaged key name " + key, whole(insert(nameAt, "\x01")), key});
        std::size_t lineEnd = file.find('\n', l.end);
        lineEnd = lineEnd == std::string::npos ? file.size() : lineEnd + 1;
        variants.push_back({"a missing key " + key, whole(file.substr(0, l.begin) + file.substr(lineEnd)), key});
    }
    if (!chosen.empty()) {
        const ValueLine& l = chosen.front();
        const std::string key = file.substr(l.begin, l.equals - l.begin);
        variants.push_back({"an overlong value " + key,
                            whole(file.substr(0, l.equals + 1) + std::string(1100, '0') + file.substr(l.equals + 1)),
                            key});
    }
    for (const int percent : {1, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90})
        variants.push_back({"the file cut at " + std::to_string(percent) + " %",
                            whole(file.substr(0, file.size() * static_cast<std::size_t>(percent) / 100)), ""});
    std::string crOnly, mixed;
    for (std::size_t i = 0, line = 0; i < file.size(); ++i) {
        if (file[i] == '\n') {
            const bool afterCr = i > 0 && file[i - 1] == '\r';
            if (!afterCr) crOnly += '\r';
            // Mixed: the first line ends in LF, the others in CR LF, every
            // third in CR CR LF.
            if (afterCr) mixed.pop_back();
            mixed += line == 0 ? "\n" : line % 3 == 0 ? "\r\r\n" : "\r\n";
            ++line;
            continue;
        }
        crOnly += file[i];
        mixed += file[i];
    }
    variants.push_back({"CR-only lines", whole(crOnly), ""});
    variants.push_back({"mixed line ends", whole(mixed), ""});
    variants.push_back({"an empty file", whole(""), ""});
    return variants;
}

}  // namespace tvx::plugin::testing
