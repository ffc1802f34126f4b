/*
 * Converts between text and the values that files, entry fields and device records hold. The
 * strict parsers return no value for text they cannot take, while LeadingInteger settles for what
 * it can read. The message builders name a file and a key, and each says that none of the file's
 * data was used, so they suit only callers that drop the whole file.
 */
#include "tvx/plugin/field_text.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "tvx/hart/device_record.h"
#include "tvx/ini/number_text.h"

namespace tvx::plugin {

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

std::string TrimTrailingSpace(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && IsWhiteSpace(text[end - 1])) --end;
    return std::string(text.substr(0, end));
}

std::optional<double> ParseNumber(std::string_view text) {
    const std::optional<double> value = ini::ParseDecimal(text);
    // A double can hold numbers beyond the range of a float; those are refused here, so a later
    // narrowing to float cannot overflow.
    if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
    return value;
}

std::optional<int> ParseCount(std::string_view text) {
    const std::optional<long long> value = ini::ParseDecimalInteger(text, INT_MIN, INT_MAX);
    if (!value) return std::nullopt;
    return static_cast<int>(*value);
}

int LeadingInteger(std::string_view text) {
    // strtoll needs a terminated string, which a view does not promise. "12abc" gives 12 and "abc"
    // gives 0.
    const std::string copy(text);
    const long long value = std::strtoll(copy.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string MissingKeyText(std::string_view file, std::string_view key) {
    return "文件 " + std::string(file) + " 缺少 " + std::string(key) + "，没有使用该文件的数据。";
}

std::string BrokenValueText(std::string_view file, std::string_view key) {
    return "文件 " + std::string(file) + " 中的 " + std::string(key) + " 不是完整的数值，没有使用该文件的数据。";
}

std::string BrokenTextText(std::string_view file, std::string_view key) {
    return "文件 " + std::string(file) + " 中的 " + std::string(key) + " 不是完整的文本，没有使用该文件的数据。";
}

std::string OutOfRangeText(std::string_view file, std::string_view key) {
    return "文件 " + std::string(file) + " 中的 " + std::string(key) + " 超出允许的范围，没有使用该文件的数据。";
}

std::string RepeatedKeyText(std::string_view file, std::string_view key) {
    return "文件 " + std::string(file) + " 中的 " + std::string(key) + " 出现了不止一次，没有使用该文件的数据。";
}

std::string RecordText(std::span<const char> field) {
    // The field may fill its whole width without a terminator, so the search is bounded by the
    // field's size.
    const std::size_t length = strnlen(field.data(), field.size());
    return TrimTrailingSpace(std::string_view(field.data(), length));
}

std::string Id24Text(const std::array<std::uint8_t, 3>& bytes) {
    return std::to_string(hart::Id24(bytes));
}

}  // namespace tvx::plugin
