/*
 * Sets the options of Savrent's page 8.1 and guards its table download. DownloadTable reads the
 * sensor record, refuses on a missing sensor, and then leaves the table to the inherited
 * DownloadSequence. A failure is sorted by the response code of the last exchange.
 */
#include "tvx/pages/savrent/savrent_linear_trim_dlg.h"

#include "tvx/hart/families/savrent_record.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/ostrel/ostrel_table.h"
#include "tvx/pages/savrent/savrent_table.h"
#include "tvx/plugin/block_requests.h"
#include "ui/app.h"

namespace tvx::pages::savrent {

LinearTrimOptions LinearTrimForm() {
    LinearTrimOptions form = ostrel::LinearTrimForm();
    form.mostPoints = CSavrentLinearTrimDlg::kMostPoints;
    form.showBlock = CSavrentLinearTrimDlg::kSensorRecordBlock;
    form.closingBlocks = {255, 250};
    // The progress runs two steps short of the transactions that follow.
    form.downloadSteps = 6;
    return form;
}

CSavrentLinearTrimDlg::CSavrentLinearTrimDlg(const plugin::PageEntry& entry) : CLinearTrimDlg(entry) {}

void CSavrentLinearTrimDlg::ShowNoSensor() {
    ui::MessageBox(GetWindow(), kNoSensorText, kErrorCaption, ui::kMbOk | ui::kMbIconError);
}

bool CSavrentLinearTrimDlg::DownloadTable(int n, int direction) {
    // The result is kept rather than acted on, because the type check must come before the failure
    // handling.
    const bool recordRead = plugin::ReadBlock(kSensorRecordBlock) == 1;
    // The type held from the last successful read counts when this one fails.
    if (Record().sensorType == hart::kSensorTypeNone) {
        ShowNoSensor();
        return false;
    }
    if (recordRead && DownloadSequence(n, direction)) return true;
    // After a failed record read DownloadSequence is skipped, so this code is the read's own. Ask
    // for it before another transaction replaces it.
    if (hart::PluginTransport().LastExchange().responseCode == kNoSensorCode) ShowNoSensor();
    else Refuse(kFailedText);
    ClearTableState();
    return false;
}

}  // namespace tvx::pages::savrent
