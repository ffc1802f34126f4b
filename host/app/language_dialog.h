// The language choice at the first start (dialog 146): "汉语" or "English".
#pragma once

#include "ui/dialog.h"

namespace tvx::host {

inline constexpr int kLanguageDialogId = 146;
inline constexpr int kLanguageChineseRadio = 1010;
inline constexpr int kLanguageEnglishRadio = 1011;

class CLanguageDlg : public ui::Dialog {
public:
    CLanguageDlg();
    // 0 Chinese, 1 English; 0 until the user chooses.
    int Choice() const { return choice_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;   // the OK button (kIdOk) and Enter

private:
    int choice_ = 0;
};

// Runs the dialog modally: 1 when the user chose English and pressed OK,
// else 0 (Escape and the close box keep the Chinese it starts with).
int AskLanguage();

}  // namespace tvx::host
