/*
 * Builds one text from the numbered entries of the section named in the page's options and puts it
 * in a single field, anew at each Refresh.
 */
#include "tvx/pages/user_explain_dlg.h"

#include <utility>

#include "tvx/pages/explain_options.h"
#include "tvx/texts/texts.h"

namespace tvx::pages {

CUserExplainDlg::CUserExplainDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

std::string CUserExplainDlg::AppendParagraphBreak(std::string text) { return text + "\r\n\r\n"; }

void CUserExplainDlg::Refresh() { LoadPageTexts(); }

void CUserExplainDlg::LoadPageTexts() {
    MenuPage::LoadPageTexts();
    const ExplainOptions& o = Entry().options.Get<ExplainOptions>();
    std::string text;
    for (int n = 1; n <= o.paragraphs; ++n) {
        text += AppendParagraphBreak(texts::GetLangText(o.section, "TEXT" + std::to_string(n)));
        // With extraBreakAfter 15, TEXT15 is followed by two breaks; a number above o.paragraphs
        // is not reached and adds none.
        if (o.extraBreakAfter == n) text = AppendParagraphBreak(std::move(text));
    }
    SetItemText(kTextField, text);
}

void CUserExplainDlg::InitPage() {
    text_.SubclassDlgItem(kTextField, *this);
    text_.SetBkColor(plugin::kPageGrey);
    text_.SetTextColor(ui::Rgb(0, 0, 0));
}

}  // namespace tvx::pages
