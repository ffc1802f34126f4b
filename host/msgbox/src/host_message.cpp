/*
 * Runs the host's message box and finds the interface language for it. The short ShowHostMessage
 * takes the language from the registered source and calls the long one, which runs the dialog and
 * returns its result. The source is shared by all callers and guarded by g_mu.
 */
#include "msgbox/host_message.h"

#include <mutex>

namespace tvx::host {

namespace {

std::mutex g_mu;
std::function<int()> g_language;

int CurrentLanguage() {
    std::function<int()> f;
    {
        std::lock_guard<std::mutex> l(g_mu);
        // Copied under the lock and called after it is released, so a source may itself call
        // SetHostMessageLanguageSource without a deadlock.
        f = g_language;
    }
    return f ? f() : 0;
}

constexpr controls::ButtonBoxParts kParts{kHostMessageText, {kHostButtonLeft, kHostButtonMiddle, kHostButtonRight}};

}  // namespace

void SetHostMessageLanguageSource(std::function<int()> source) {
    std::lock_guard<std::mutex> l(g_mu);
    g_language = std::move(source);
}

CHostMessageDlg::CHostMessageDlg(std::string text, std::string caption, int kind, int language)
    : controls::CButtonBoxDlg(kHostMessageDialogId, ui::ResourceSet{"host"}, kParts, std::move(text),
                              std::move(caption), kind, language) {}

int ShowHostMessage(const std::string& text, const std::string& caption, int kind, int language) {
    CHostMessageDlg dlg(text, caption, kind, language);
    dlg.DoModal();
    return dlg.Result();
}

int ShowHostMessage(const std::string& text, const std::string& caption, int kind) {
    return ShowHostMessage(text, caption, kind, CurrentLanguage());
}

// Right button, Escape and close box (3 and 0) all count as no.
bool HostAskGoOn(const std::string& text, const std::string& caption) {
    return ShowHostMessage(text, caption, controls::kBoxQuestion) == controls::kBoxLeft;
}

}  // namespace tvx::host
