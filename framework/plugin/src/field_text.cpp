#include "tvx/plugin/field_text.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tvx/hart/device_record.h"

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
    const std::string copy(text);  // strtod needs the terminator
    const char* begin = copy.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    for (const char* p = end; *p != '\0'; ++p)
        if (*p != ' ' && *p != '\t') return std::nullopt;
    return value;
}

int LeadingInteger(std::string_view text) {
    const std::string copy(text);
    const long long value = std::strtoll(copy.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string RecordText(std::span<const char> field) {
    const std::size_t length = strnlen(field.data(), field.size());
    return TrimTrailingSpace(std::string_view(field.data(), length));
}

std::string Id24Text(const std::array<std::uint8_t, 3>& bytes) {
    return std::to_string(hart::Id24(bytes));
}

}  // namespace tvx::plugin
