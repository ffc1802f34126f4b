/*
 * Shows the range and its unit and lets the user set zero or span through a popup. Both buttons
 * share Transfer, which runs the popup to its end, sends the matching command, reads the range
 * back and refills the page from the record.
 */
#include "tvx/pages/rerange_dlg.h"

#include "controls/message_box.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/popups/transfer_dlg.h"
#include "tvx/texts/texts.h"

namespace tvx::pages {

using hart::DeviceRecord;
using hart::RequestWriter;
using namespace plugin;

CRerangeDlg::CRerangeDlg(const PageEntry& entry) : MenuPage(entry) {
    SetReadCommands({15});
    SetFills({
        {19007, UnitOf(&DeviceRecord::pvUnit)},
        {19008, FloatOf(&DeviceRecord::upperRange, 3)},
        {19009, FloatOf(&DeviceRecord::lowerRange, 3)},
    });
}

void CRerangeDlg::InitPage() {
    OnClick(kZeroButton, [this] { OnZeroTransfer(); });
    OnClick(kSpanButton, [this] { OnSpanTransfer(); });
}

void CRerangeDlg::OnZeroTransfer() { Transfer(1); }
void CRerangeDlg::OnSpanTransfer() { Transfer(2); }

// Mode 1 is the zero button and sends 37; mode 2 is the span button and sends 36.
void CRerangeDlg::Transfer(int mode) {
    popups::CTransferDlg transfer(Resources(), Entry().options.Get<popups::TransferOptions>());
    transfer.mode = mode;
    transfer.DoModal(GetWindow());
    // The popup's worker has ended when DoModal returns: nothing overlaps.
    if (transfer.result == 1) {
        const int command = mode == 1 ? 37 : 36;
        // The range is read back only after the command succeeded, and a failure of either brings
        // the same box for that mode.
        const bool ok = hart::SendRequest(command, RequestWriter{}) == 1 && hart::SendRequest(15, RequestWriter{}) == 1;
        if (!ok) {
            const char* text = mode == 1 ? "IDC_WARNINT1" : "IDC_WARNINT2";
            const char* caption = mode == 1 ? "IDC_WTITLE1" : "IDC_WTITLE2";
            controls::ShowMessageBox(texts::GetLangText(popups::CTransferDlg::kSection, text),
                                     texts::GetLangText(popups::CTransferDlg::kSection, caption),
                                     controls::kBoxNotice);
        }
    }
    // The refill runs whatever the popup returned, so a cancelled or failed transfer also ends
    // with the record's values shown.
    FillControls();
}

}  // namespace tvx::pages
