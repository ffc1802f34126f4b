#include "tvx/pages/savrent/savrent_user_trim_dlg.h"

#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/block_requests.h"
#include "ui/app.h"

namespace tvx::pages::savrent {

CSavrentUserTrimDlg::CSavrentUserTrimDlg(const plugin::PageEntry& entry) : CUserTrimDlg(entry) {}

CUserTrimDlg::DownloadResult CSavrentUserTrimDlg::Download(int n, int direction) {
    // The sensor record's read comes before the table's transactions.
    hart::StartProgress(1 + DownloadSteps(n));
    const bool recordRead = plugin::ReadBlock(kSensorRecordBlock) == 1;
    // The type held from the last successful read counts when this one fails.
    if (Record().sensorType == hart::kSensorTypeNone) {
        ui::MessageBox(GetWindow(), kNoSensorText, kErrorCaption, ui::kMbOk | ui::kMbIconError);
        return DownloadResult::Stopped;
    }
    if (!recordRead) return DownloadResult::Failed;
    return DownloadSequence(n, direction, kClosingBlocks) ? DownloadResult::Written : DownloadResult::Failed;
}

}  // namespace tvx::pages::savrent
