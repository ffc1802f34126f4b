/*
 * Shows a live reading in a dialog and lets the user confirm or decline it. A worker thread
 * repeats HART command 1 and posts a snapshot of each good answer to the window thread, which
 * writes its value into the edit with three decimals. Confirm and decline both go through Close,
 * which stops the worker before it sets the result and ends the dialog; OnDestroy and the
 * destructor stop it too. Once stopRequested_ is set, readings still on their way are dropped.
 */
#include "tvx/popups/transfer_dlg.h"

#include <cstdio>
#include <optional>

#include "tvx/hart/hart_transport.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace tvx::popups {

namespace {

constexpr int kReadPrimaryVariable = 1;

std::string Fixed3(double value) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%.03f", value);
    return n < 0 ? std::string() : std::string(text);
}

std::string Text(std::string_view key) { return texts::GetLangText(CTransferDlg::kSection, key); }

}  // namespace

TransferOptions OneAfterAnotherTransferOptions() {
    TransferOptions form;
    form.pause = std::chrono::milliseconds(0);
    form.waitCursorOnClose = false;
    return form;
}

CTransferDlg::CTransferDlg(ui::ResourceSet resources, TransferOptions options)
    : ui::Dialog(kTemplateId, std::move(resources)), options_(options) {}

CTransferDlg::~CTransferDlg() { StopPollThread(); }

bool CTransferDlg::OnInitDialog() {
    SetItemText(kGroupBox, Text(mode == 1 ? "IDC_STATIC1" : "IDC_STATIC2"));
    SetItemText(kConfirmButton, Text("IDC_BUTTON1"));
    SetItemText(kDeclineButton, Text("IDC_BUTTON2"));
    // Modes 1 and 2 have titles of their own; another mode gets an empty title, though its group
    // box still takes the IDC_STATIC2 text.
    SetText(mode == 1 ? Text("IDC_TITLE1") : mode == 2 ? Text("IDC_TITLE2") : std::string());
    SetItemText(kValueEdit, "");
    OnClick(kConfirmButton, [this] { OnConfirm(); });
    OnClick(kDeclineButton, [this] { OnDecline(); });
    StartPollThread();
    return true;
}

void CTransferDlg::StartPollThread() {
    stopRequested_ = false;
    const std::chrono::milliseconds pause = options_.pause;
    worker_.Start([this, pause](plugin::PageWorker& w) {
        hart::HartTransport& hart = hart::PluginTransport();
        // Command 1 goes out without request bytes, so the length is set once here and not per
        // poll.
        hart.SetRequestLength(0);
        while (w.ShouldRun()) {
            if (hart.RunHartCommand(kReadPrimaryVariable)) {
                ui::Post([this, reading = hart.RecordSnapshot()] {
                    // A reading that arrives after the stop was asked for is not shown.
                    if (!stopRequested_) ShowValue(Fixed3(reading.pvValue));
                });
            }
            if (!w.Pause(pause)) break;
        }
    });
}

void CTransferDlg::ShowValue(const std::string& text) { SetItemText(kValueEdit, text); }

void CTransferDlg::StopPollThread() {
    stopRequested_ = true;
    worker_.Stop();
}

void CTransferDlg::Close(int withResult, int dialogResult) {
    {
        std::optional<ui::WaitCursor> wait;
        // The optional holds the wait cursor for the stop alone, and only if the options ask for
        // it.
        if (options_.waitCursorOnClose) wait.emplace();
        StopPollThread();
    }
    result = withResult;
    Item(kConfirmButton).Enable(false);
    Item(kDeclineButton).Enable(false);
    EndDialog(dialogResult);
}

void CTransferDlg::OnConfirm() { Close(1, ui::kIdOk); }
void CTransferDlg::OnDecline() { Close(0, ui::kIdCancel); }

void CTransferDlg::OnDestroy() { StopPollThread(); }

}  // namespace tvx::popups
