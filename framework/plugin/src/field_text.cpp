#include "tvx/plugin/field_text.h"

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

std::string RecordText(std::span<const char> field) {
    const std::size_t length = strnlen(field.data(), field.size());
    return TrimTrailingSpace(std::string_view(field.data(), length));
}

std::string Id24Text(const std::array<std::uint8_t, 3>& bytes) {
    return std::to_string(hart::Id24(bytes));
}

}  // namespace tvx::plugin
