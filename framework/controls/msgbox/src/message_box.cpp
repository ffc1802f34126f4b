/*
 * Shows the shared button box with one fixed set of control ids. AskGoOn and the shorter
 * ShowMessageBox both lead to the overload that builds the dialog, runs it and reads its result.
 * The language and the resource set are shared by all callers, one as an atomic and the other
 * behind a mutex.
 */
#include "controls/message_box.h"

#include <atomic>
#include <mutex>

namespace controls {

namespace {

std::atomic<int> g_language{0};
std::mutex g_resMu;
ui::ResourceSet g_resources{"framework"};

// Returns a copy made under the lock, so a dialog being built is not affected by a later
// SetMessageBoxResources.
ui::ResourceSet BoxResources() {
    std::lock_guard<std::mutex> l(g_resMu);
    return g_resources;
}

constexpr ButtonBoxParts kParts{kMessageBoxTextId,
                                {kMessageBoxLeftId, kMessageBoxMiddleId, kMessageBoxRightId},
                                {ui::kIdOk, ui::kIdOk, ui::kIdCancel}};

}  // namespace

void SetMessageBoxLanguage(int languageId) { g_language = languageId; }
int MessageBoxLanguage() { return g_language; }

void SetMessageBoxResources(const ui::ResourceSet& resources) {
    std::lock_guard<std::mutex> l(g_resMu);
    g_resources = resources;
}

CMessageBoxDlg::CMessageBoxDlg(std::string text, std::string caption, int kind, int languageId)
    : CButtonBoxDlg(kMessageBoxDialogId, BoxResources(), kParts, std::move(text), std::move(caption), kind,
                    languageId) {}

int ShowMessageBox(std::string text, std::string caption, int kind, int languageId) {
    CMessageBoxDlg dlg(std::move(text), std::move(caption), kind, languageId);
    dlg.DoModal();
    return dlg.Result();
}

int ShowMessageBox(std::string text, std::string caption, int kind) {
    // The language is read at each call, so a change applies from the next box on.
    return ShowMessageBox(std::move(text), std::move(caption), kind, MessageBoxLanguage());
}

bool AskGoOn(std::string text, std::string caption) {
    return IsGoOn(ShowMessageBox(std::move(text), std::move(caption), kBoxQuestion));
}

}  // namespace controls
