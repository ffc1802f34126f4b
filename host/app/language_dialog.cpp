/*
 * Asks for the language with two radio buttons and turns the outcome into an id, with Chinese
 * standing for every exit other than OK.
 */
#include "app/language_dialog.h"

namespace tvx::host {

CLanguageDlg::CLanguageDlg() : ui::Dialog(kLanguageDialogId, ui::ResourceSet{"host"}) {}

bool CLanguageDlg::OnInitDialog() {
    SetText("语言选择");
    GetButton(kLanguageChineseRadio).SetCheck(1);
    GetButton(kLanguageEnglishRadio).SetCheck(0);
    // The template's Cancel button is not offered.
    Item(ui::kIdCancel).Show(false);
    Item(ui::kIdCancel).Enable(false);
    OnClick(kLanguageChineseRadio, [this] { choice_ = 0; });
    OnClick(kLanguageEnglishRadio, [this] { choice_ = 1; });
    return true;
}

void CLanguageDlg::OnOK() {
    // The checked button decides over an earlier click; if neither is checked, choice_ keeps its
    // value.
    if (GetButton(kLanguageChineseRadio).GetCheck() == 1) {
        choice_ = 0;
    } else if (GetButton(kLanguageEnglishRadio).GetCheck() == 1) {
        choice_ = 1;
    }
    EndDialog(ui::kIdOk);
}

int AskLanguage() {
    CLanguageDlg dialog;
    const int result = dialog.DoModal();
    // A click on English has already set choice_ to 1, so it counts only after OK.
    return result == ui::kIdOk ? dialog.Choice() : 0;
}

}  // namespace tvx::host
