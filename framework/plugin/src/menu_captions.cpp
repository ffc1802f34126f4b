/*
 * Chooses the language section and key of each menu button and entry, and shapes the caption text
 * found there. Stored overrides win where they are not empty; otherwise names are built from the
 * button numbers.
 */
#include "tvx/plugin/menu_captions.h"

#include "tvx/plugin/menu_text.h"

namespace tvx::plugin {

namespace {

std::string Numbered(std::string_view prefix, int n) { return std::string(prefix) + std::to_string(n); }

}  // namespace

std::pair<std::string, std::string> MenuCaptions::MainKey(int button) const {
    std::string key = Numbered("IDC_BUTTON", button);
    if (const auto it = buttons.find(button); it != buttons.end() && !it->second.key.empty()) key = it->second.key;
    return {"ListBtn", key};
}

std::string MenuCaptions::FrameSection(int button) const {
    if (const auto it = buttons.find(button); it != buttons.end() && !it->second.frameSection.empty())
        return it->second.frameSection;
    return Numbered("FRAME", button);
}

EntryCaption MenuCaptions::Entry(int button, int sub) const {
    EntryCaption e;
    // Section and key fall back separately. With nothing stored, Entry(2, 5) gives section
    // "FRAME2" and key "IDC_BUTTON5"; an entry that stores only a key still takes its button's
    // frame section.
    if (const auto it = entries.find({button, sub}); it != entries.end()) e = it->second;
    if (e.section.empty()) e.section = FrameSection(button);
    if (e.key.empty()) e.key = Numbered("IDC_BUTTON", sub);
    return e;
}

std::string MenuCaptions::Caption(std::string_view text, const NoCaptionText& none) const {
    if (!text.empty()) return MenuCaption(text);
    // MenuCaption leaves an empty text as "Not found"; any other
    // no-caption text is padded only when asked for.
    if (none.text.empty()) return MenuCaption(none.text);
    if (none.padded) return MenuCaption(none.text);
    return none.text;
}

}  // namespace tvx::plugin
