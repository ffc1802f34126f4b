// Reading the keys of the port's settings and of the presence table: every
// value through the INI engine's checked reading, every refusal naming the
// file, the section and the key.
#pragma once

#include "tvx/parport/port_io.h"

#include <tvx/ini/ini.h>

#include <optional>
#include <string>
#include <string_view>

namespace tvx::parport::detail {

class KeyReader {
public:
    KeyReader(const tvx::ini::IniDocument& document, std::string fileName)
        : document_(document), fileName_(std::move(fileName)) {}

    // The value of section/key; nothing when the key is missing (a refusal
    // when `required`) or refused (empty, damaged).
    std::optional<std::string> Value(std::string_view section, std::string_view key, bool required);
    // The value as an integer from lowest to highest (decimal or "0x"
    // hexadecimal, without a sign); `range` words the range for the refusal.
    std::optional<long long> Integer(std::string_view section, std::string_view key, bool required,
                                     long long lowest, long long highest, const Text& range);
    // Refuses section/key with `why` (worded after the key's name).
    void Refuse(std::string_view section, std::string_view key, const Text& why);

    bool Refused() const { return refusal_.has_value(); }
    const Text& Refusal() const { return *refusal_; }

private:
    const tvx::ini::IniDocument& document_;
    std::string fileName_;
    std::optional<Text> refusal_;
};

// A value shown inside a message: at most a few dozen bytes, never cut
// inside a character.
std::string Quoted(std::string_view value);

// The refusal of a file that exists but cannot be read.
Text Unreadable(const std::string& fileName, int error);

}  // namespace tvx::parport::detail
