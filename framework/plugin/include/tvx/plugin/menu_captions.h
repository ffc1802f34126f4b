// Where the menu's captions come from: the caption table of a profile.
//
// By default main button k reads key "IDC_BUTTON<k>" of section "ListBtn"
// and its sub-button j key "IDC_BUTTON<j>" of section "FRAME<k>"; a text
// that is empty (or a position outside the menu) gives "Not found",
// unpadded (MenuCaption). A plug-in whose language file keeps them
// otherwise names the differences:
//
//     p.captions.buttons[8] = {"IDC_BUTTON10", "FRAME10"};   // button 8's key and frame
//     p.captions.entries[{9, 3}] = {.key = "IDC_BUTTON4"};  // entry 9.3 of FRAME9
//     p.captions.entries[{8, 2}] = {.fixed = "Extra"};       // a text of its own
//     p.captions.noMainCaption = {"Not Found", false};
//
// The missing-language-file box is part of it too: its text and caption
// per language (an empty caption: the plug-in's model word). The box names
// the file on a line after the text; a file that holds none of these
// captions and none of the failure texts is taken for a missing one.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tvx::plugin {

// A main button's key in section "ListBtn" and the section of its
// sub-buttons; an empty field keeps the default.
struct MainButtonCaption {
    std::string key{};            // empty: "IDC_BUTTON<k>"
    std::string frameSection{};   // empty: "FRAME<k>"
};

// One entry's caption: a key (in `section`, or in the button's frame
// section), or a fixed text.
struct EntryCaption {
    std::string section{};               // empty: the button's frame section
    std::string key{};                   // empty: "IDC_BUTTON<j>"
    std::optional<std::string> fixed{};  // set: this text, not looked up
};

// What a position without a caption shows, and whether that text is padded
// as a caption is.
struct NoCaptionText {
    std::string text{"Not found"};
    bool padded = false;
};

struct MissingLanguageBox {
    std::string text{"程序无法正常显示"};
    std::string caption{};   // empty: the plug-in's model word
};

struct MenuCaptions {
    std::map<int, MainButtonCaption> buttons{};            // by main button, from 1
    std::map<std::pair<int, int>, EntryCaption> entries{};  // by (button, sub)
    NoCaptionText noMainCaption{};
    NoCaptionText noSubCaption{};
    // [0] Chinese (language id 0), [1] every other language.
    std::array<MissingLanguageBox, 2> missingLanguageFile{};

    // The section and key of main button `button` (from 1) in the
    // language file.
    std::pair<std::string, std::string> MainKey(int button) const;
    // The section of the sub-buttons of `button`.
    std::string FrameSection(int button) const;
    // Entry (button, sub): its fixed text, or its section and key.
    EntryCaption Entry(int button, int sub) const;
    // The caption of a text looked up (or fixed), with the no-caption rule.
    std::string Caption(std::string_view text, const NoCaptionText& none) const;
};

}  // namespace tvx::plugin
