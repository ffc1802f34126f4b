// The caption rules of the menu exports GetBtnName and GetSubBtnName.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tvx::plugin {

// What an entry without a caption shows.
inline constexpr std::string_view kNoCaptionText = "Not found";
// Captions narrower than this many columns are padded with blanks up to it.
inline constexpr std::size_t kCaptionPadColumns = 10;

// The columns `text` (UTF-8) takes on the screen: a wide character (Chinese,
// Japanese, Korean, full-width forms) two, every other character one. A
// broken byte sequence counts one column per byte.
std::size_t DisplayWidth(std::string_view text);

// The longest start of `text` (UTF-8) that takes at most `columns` columns
// (DisplayWidth): cut before the character that would cross the limit,
// never inside one.
std::string FirstColumns(std::string_view text, std::size_t columns);

// The caption of a menu entry from the text read for it: an empty text
// becomes "Not found" (as it is); any other text narrower than 10 columns
// (DisplayWidth) is padded with blanks to exactly 10 columns; wider texts
// stay whole.
std::string MenuCaption(std::string_view text);

// Copies `text` into the host's `buffer` of `size` bytes (terminator
// included): at most size - 1 bytes, cut after the last whole UTF-8
// character that fits, always terminated. Nothing is written past `size`.
// Returns the number of text bytes copied.
std::size_t CopyCaption(std::string_view text, char* buffer, std::size_t size);

}  // namespace tvx::plugin
