// Pages 7.2 and 8.3: operating instructions as one block of text from the
// language file, read again at every show. It talks to no instrument. Where
// the text comes from (section, number of paragraphs) is the entry's
// ExplainOptions; the caption and the text field are declared in the
// template. The text field is a colour edit with the page grey.
#pragma once

#include <string>

#include "controls/color_edit.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CUserExplainDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19047;
    static constexpr int kTextField = 19007;

    explicit CUserExplainDlg(const plugin::PageEntry& entry);

    // The text with a blank line after it.
    static std::string AppendParagraphBreak(std::string text);

protected:
    // Nothing is read; the instructions are loaded again.
    void Refresh() override;
    void LoadPageTexts() override;
    void InitPage() override;

private:
    controls::CColorEdit text_;
};

// Entry 8.3 shows the same page with the explanations of menu 8.
using CExplainDlg = CUserExplainDlg;

}  // namespace tvx::pages
