#include "tvx/plugin/menu_text.h"

#include <cstring>

#include "tvx/ini/ini.h"

namespace tvx::plugin {

std::string MenuCaption(std::string_view text) {
    if (text.empty()) return std::string(kNoCaptionText);
    std::string caption(text);
    if (caption.size() < kCaptionPadBytes) caption.resize(kCaptionPadBytes, ' ');
    return caption;
}

std::size_t CopyCaption(std::string_view text, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return 0;
    const std::string fitted = ini::CutToBuffer(text, size);
    std::memcpy(buffer, fitted.data(), fitted.size());
    buffer[fitted.size()] = '\0';
    return fitted.size();
}

}  // namespace tvx::plugin
