// How pages show the record's common values.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tvx::plugin {

// `text` without trailing white space (blank, tab, CR, LF, VT, FF); leading
// white space stays.
std::string TrimTrailingSpace(std::string_view text);

// A text field of the record (message, tag, descriptor): up to its
// terminator, never past the field, trailing white space removed.
std::string RecordText(std::span<const char> field);

// A 24-bit identifier (device id, sensor serial number, final assembly
// number) as one unsigned decimal number, first byte most significant.
std::string Id24Text(const std::array<std::uint8_t, 3>& bytes);

}  // namespace tvx::plugin
