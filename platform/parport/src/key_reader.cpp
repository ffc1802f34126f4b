/*
 * Reads single INI values for the settings and presence-table loaders and words their refusals in
 * Chinese and English. Integer builds on Value, and both report through Refuse, which keeps one
 * message for the life of a reader. Callers can therefore read several keys in a row and ask
 * Refused once, before they use the results.
 */
#include "key_reader.h"

#include <tvx/ini/number_text.h>

namespace tvx::parport::detail {

std::string Quoted(std::string_view value) {
    constexpr std::size_t kShown = 48;
    std::string shown = tvx::ini::CutToBuffer(value, kShown + 1);
    // A copy shorter than the value means that it was cut, so the ellipsis marks it.
    if (shown.size() < value.size()) shown += "…";
    return "\"" + shown + "\"";
}

Text Unreadable(const std::string& fileName, int error) {
    const Text reason = ErrorReason(error);
    return {"无法读取 " + fileName + "：" + reason.chinese, "Cannot read " + fileName + ": " + reason.english};
}

void KeyReader::Refuse(std::string_view section, std::string_view key, const Text& why) {
    if (refusal_) return;   // the first refusal is the one named
    const std::string place = fileName_ + " [" + std::string(section) + "] " + std::string(key);
    refusal_ = Text{place + why.chinese, place + why.english};
}

// An optional key that is missing gives nothing without a refusal, so the caller keeps its
// default. A damaged or empty one is refused even when it is optional.
std::optional<std::string> KeyReader::Value(std::string_view section, std::string_view key, bool required) {
    bool broken = false;
    std::optional<std::string> value = document_.GetChecked(section, key, broken);
    if (!value) {
        if (required) Refuse(section, key, {" 缺失", " is missing"});
        return std::nullopt;
    }
    if (broken) {
        Refuse(section, key, {" 已损坏", " is damaged"});
        return std::nullopt;
    }
    if (value->empty()) {
        Refuse(section, key, {" 为空", " is empty"});
        return std::nullopt;
    }
    return value;
}

std::optional<long long> KeyReader::Integer(std::string_view section, std::string_view key, bool required,
                                            long long lowest, long long highest, const Text& range) {
    const std::optional<std::string> value = Value(section, key, required);
    if (!value) return std::nullopt;
    // Addresses, bytes, pauses and flags carry no sign: "-0" is no address.
    const std::size_t first = value->find_first_not_of(" \t");
    const bool signed_ = first != std::string::npos && ((*value)[first] == '-' || (*value)[first] == '+');
    // A signed value skips the parser and meets the same refusal as an out-of-range one: "+5" is
    // refused even where 5 is allowed.
    const std::optional<long long> number =
        signed_ ? std::nullopt : tvx::ini::ParseDecimalOrHexInteger(*value, lowest, highest);
    if (!number) {
        Refuse(section, key,
               {" 的值 " + Quoted(*value) + " 不是 " + range.chinese + " 的整数",
                ": " + Quoted(*value) + " is not a whole number from " + range.english});
    }
    return number;
}

}  // namespace tvx::parport::detail
