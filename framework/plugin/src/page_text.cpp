/*
 * Turns a page's box description into words, taken literally or from the language file, and shows
 * them in one of two box forms.
 */
#include "tvx/plugin/page_text.h"

#include "controls/message_box.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace tvx::plugin {

std::string PageText::Resolve(std::string_view pageSection) const {
    if (key.empty()) return literal;
    // A section named by the text itself wins over the page's.
    return texts::GetLangText(section.empty() ? pageSection : std::string_view(section), key);
}

void ShowPageBox(const PageBox& box, std::string_view pageSection, ui::Window owner) {
    const std::string text = box.text.Resolve(pageSection);
    const std::string caption = box.caption.Resolve(pageSection);
    // This form takes neither the owner nor the box's icon.
    if (box.form == BoxForm::Plugin) {
        controls::ShowMessageBox(text, caption, 1);
        return;
    }
    ui::MessageBox(owner, text, caption, ui::kMbOk | box.icon);
}

}  // namespace tvx::plugin
