/*
 * Measures and cuts UTF-8 captions by display columns, so that Chinese and Latin texts line up
 * when padded with spaces. The measuring and cutting functions step through the text with
 * CharacterAt and so agree on widths and never split a whole character. MenuCaption pads with the
 * same measure, while CopyCaption limits bytes, not columns.
 */
#include "tvx/plugin/menu_text.h"

#include <cstring>

#include "tvx/ini/ini.h"

namespace tvx::plugin {

namespace {

// East Asian wide and full-width characters: two columns.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The character at `i`: its bytes and its columns. A broken byte sequence
// is one byte of one column.
struct Character {
    std::size_t bytes;
    std::size_t columns;
};
Character CharacterAt(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length, and 0 marks a byte that cannot start a character.
    // For E4 B8 AD the length is 3 and the bits join to 0x4E2D, which is wide: 3 bytes, 2 columns.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                             : (lead >> 3) == 0x1E ? 4 : 0;
    bool whole = length != 0 && i + length <= text.size();
    char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t k = 1; whole && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        whole = (next & 0xC0) == 0x80;
        c = (c << 6) | (next & 0x3F);
    }
    // Advancing by one byte keeps the callers' loops moving and lets them pick up again at the
    // next valid lead byte.
    if (!whole) return {1, 1};
    return {length, IsWide(c) ? std::size_t{2} : std::size_t{1}};
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Character ch = CharacterAt(text, i);
        columns += ch.columns;
        i += ch.bytes;
    }
    return columns;
}

std::string FirstColumns(std::string_view text, std::size_t columns) {
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const Character ch = CharacterAt(text, i);
        // A wide character that would pass the limit is left out whole: two wide characters cut to
        // 3 columns leave one, using 2.
        if (used + ch.columns > columns) break;
        used += ch.columns;
        i += ch.bytes;
    }
    return std::string(text.substr(0, i));
}

std::string MenuCaption(std::string_view text) {
    if (text.empty()) return std::string(kNoCaptionText);
    std::string caption(text);
    const std::size_t width = DisplayWidth(caption);
    // Only shorter captions are padded; longer ones stay uncut. The difference is in columns, and
    // each space adds exactly one.
    if (width < kCaptionPadColumns) caption.append(kCaptionPadColumns - width, ' ');
    return caption;
}

std::size_t CopyCaption(std::string_view text, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return 0;
    const std::string fitted = ini::CutToBuffer(text, size);
    std::memcpy(buffer, fitted.data(), fitted.size());
    // The terminator goes right after the text, so the cut text must be at least one byte shorter
    // than the buffer. The returned length leaves the terminator out.
    buffer[fitted.size()] = '\0';
    return fitted.size();
}

}  // namespace tvx::plugin
