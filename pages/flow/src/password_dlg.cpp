#include "tvx/pages/flow/password_dlg.h"

#include <utility>

#include "tvx/plugin/page_text.h"

namespace tvx::pages::flow {

CPasswordDlg::CPasswordDlg(ui::ResourceSet resources, AccessWord word)
    : ui::Dialog(kTemplateId, std::move(resources)), word_(std::move(word)) {}

bool CPasswordDlg::OnInitDialog() {
    SetText(kCaption);
    return true;
}

void CPasswordDlg::OnOK() {
    if (word_.Matches(GetItemText(kEntryEdit))) {
        accepted = 1;
        EndDialog(ui::kIdOk);
        return;
    }
    // The entry stays as typed, for the user to mend or to cancel.
    plugin::ShowPageBox(plugin::PageBox{plugin::PageText::Literal(kWrongWordText)}, "", *this);
}

void CPasswordDlg::OnCancel() {
    accepted = 0;
    EndDialog(ui::kIdCancel);
}

}  // namespace tvx::pages::flow
