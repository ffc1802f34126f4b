// The P.V. transfer popup: before the re-ranging page moves a range value
// onto the present process value it shows the live primary variable
// (command 1, polled by a worker) and asks to confirm or decline.
//
//     CTransferDlg transfer(resources, options);
//     transfer.mode = 1;               // 1 zero transfer, 2 span transfer
//     transfer.DoModal();
//     if (transfer.result == 1) ...    // confirmed; the worker has ended
//
// The worker hands each reading to the popup as a record copy posted to the
// user-interface thread; one that arrives after the stop was asked for is
// dropped. Both buttons, Enter and Escape stop the worker and wait, serving
// the windows, until it has ended; only then does the popup close, so no
// command of the caller overlaps the last poll. Enter and Escape decline.
#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "tvx/hart/device_record.h"
#include "tvx/plugin/page_worker.h"
#include "ui/dialog.h"

namespace tvx::popups {

// What differs between the plug-in families' forms of the popup.
struct TransferOptions {
    // Between two polls, on the link's time scale; zero: one after the other.
    std::chrono::milliseconds pause{500};
    // The buttons show the wait cursor while the worker ends.
    bool waitCursorOnClose = true;
};

// The form that polls one transaction after the other, without the wait
// cursor on closing.
TransferOptions OneAfterAnotherTransferOptions();

class CTransferDlg : public ui::Dialog {
public:
    static constexpr int kTemplateId = 19028;
    static constexpr int kGroupBox = 19020;
    static constexpr int kValueEdit = 19007;
    static constexpr int kConfirmButton = 19000;
    static constexpr int kDeclineButton = 19001;
    static constexpr const char* kSection = "IDD_TRANSFERDLG";

    explicit CTransferDlg(ui::ResourceSet resources = ui::ResourceSet{"framework"}, TransferOptions options = {});
    ~CTransferDlg() override;

    // Set by the caller before DoModal: 1 zero transfer, 2 span transfer.
    int mode = 1;
    // Read by the caller afterwards: 1 confirmed, 0 declined.
    int result = 0;

    bool WorkerRunning() const { return worker_.Running(); }

    void OnConfirm();
    void OnDecline();

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnDecline(); }       // Enter
    void OnCancel() override { OnDecline(); }   // Escape and the close box
    void OnDestroy() override;
    virtual void ShowValue(const std::string& text);

private:
    void StartPollThread();
    void StopPollThread();
    void Close(int withResult, int dialogResult);

    TransferOptions options_;
    std::atomic<bool> stopRequested_{false};
    plugin::PageWorker worker_;
};

}  // namespace tvx::popups
