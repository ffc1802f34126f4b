// A text that a family's form of a page words otherwise: given as it
// stands, or as a key of a language section looked up where the page shows
// it; and a message box made of two such texts.
//
//     PageText::Literal("更新失败")
//     PageText::Key("JorvaleWARNSTRING", "JorvaleSTRING14")
//     PageBox{PageText::Key("", "IDC_WARN1"), PageText::Literal("警告"), ui::kMbIconWarning}
//
// A key with an empty section is looked up in the page's own section.
#pragma once

#include <string>
#include <string_view>

#include "ui/window.h"

namespace tvx::plugin {

struct PageText {
    std::string literal{};
    std::string section{};
    std::string key{};   // set: looked up in `section`, `literal` unused

    static PageText Literal(std::string text) { return {std::move(text), {}, {}}; }
    static PageText Key(std::string section, std::string key) { return {{}, std::move(section), std::move(key)}; }

    bool Empty() const { return literal.empty() && key.empty(); }
    // The text: the key's in the language file (a key with an empty section
    // in `pageSection`), else the literal.
    std::string Resolve(std::string_view pageSection) const;
};

// Which box shows a page's message.
enum class BoxForm {
    System,   // the system's box with OK and `icon`
    Plugin,   // the plug-in's own box with its one button (kind 1)
};

struct PageBox {
    PageText text{};
    PageText caption{};
    unsigned icon = 0;           // ui::kMbIcon..., the system form only
    BoxForm form = BoxForm::System;
};

// Shows `box` modally over `owner` (the system form) with its texts
// resolved in `pageSection`. The text is shown as it stands, never as a
// format.
void ShowPageBox(const PageBox& box, std::string_view pageSection, ui::Window owner);

}  // namespace tvx::plugin
