#include "tvx/pages/target/target_pv_zero_dlg.h"

#include "controls/message_box.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "ui/app.h"

namespace tvx::pages::target {

CZeroTrimDlg::CZeroTrimDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

void CZeroTrimDlg::InitPage() { OnClick(kZeroButton, [this] { OnZeroPv(); }); }

void CZeroTrimDlg::Refresh() {
    const bool locked = Entry().options.Get<PvZeroOptions>().protectsButton && Record().writeProtect == 1;
    Item(kZeroButton).Enable(!locked);
}

void CZeroTrimDlg::OnZeroPv() {
    // A yes/no box: only Yes goes on (No, Escape and the close box end here).
    if (ui::MessageBox(*this, kQuestionText, kQuestionCaption, ui::kMbYesNo) != ui::kIdYes) return;
    // Two zero bytes; no progress for one short command.
    if (hart::SendRequest(kZeroCommand, hart::RequestWriter().Byte(0).Byte(0)) == 1) {
        ui::MessageBox(*this, kDoneText, kDoneCaption, ui::kMbOk);
        return;
    }
    ui::MessageBox(*this, kFailedText, kFailedCaption, ui::kMbOk | ui::kMbIconWarning);
}

}  // namespace tvx::pages::target
