// The access-word prompt (dialog 19075): a page opens it modally before it
// writes the protected setting and writes only when `accepted` is 1.
//
//     CPasswordDlg prompt(Resources(), AccessWord::ForPlugin(modelWord));
//     prompt.DoModal(page);
//     if (prompt.accepted != 1) return;
//
// The entry (edit 19007) is masked; OK (or Enter) checks it lower-cased
// against the setting's hash: a match closes the prompt accepted, any
// other entry shows "密码错误!!!" and the prompt stays open with the entry as
// typed, without a pause and without a limit on tries. Cancel, Escape and
// the close box leave `accepted` at 0. Nothing survives one use.
#pragma once

#include <string>

#include "tvx/pages/flow/access_word.h"
#include "ui/dialog.h"

namespace tvx::pages::flow {

class CPasswordDlg : public ui::Dialog {
public:
    static constexpr int kTemplateId = 19075;
    static constexpr int kEntryEdit = 19007;
    static constexpr const char* kCaption = "输入密码：";
    static constexpr const char* kWrongWordText = "密码错误!!!";

    CPasswordDlg(ui::ResourceSet resources, AccessWord word);

    // 1 after a correct entry, 0 otherwise.
    int accepted = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    AccessWord word_;
};

}  // namespace tvx::pages::flow
