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
        f = g_language;
    }
    return f ? f() : 0;
}

}  // namespace

void SetHostMessageLanguageSource(std::function<int()> source) {
    std::lock_guard<std::mutex> l(g_mu);
    g_language = std::move(source);
}

CHostMessageDlg::CHostMessageDlg(std::string text, std::string caption, int kind, int language)
    : ui::Dialog(kHostMessageDialogId, ui::ResourceSet{"host"}),
      text_(std::move(text)),
      caption_(std::move(caption)),
      kind_(kind),
      language_(language) {}

bool CHostMessageDlg::OnInitDialog() {
    result_ = 0;
    SetText(caption_);
    SetItemText(kHostMessageText, text_);
    const bool chinese = language_ == 0;
    ui::Window left = Item(kHostButtonLeft), middle = Item(kHostButtonMiddle), right = Item(kHostButtonRight);
    if (kind_ == 1) {
        left.Show(false);
        right.Show(false);
        middle.SetText(chinese ? "确定" : "OK");
    } else if (kind_ == 2) {
        middle.Show(false);
        left.SetText(chinese ? "确定" : "OK");
        right.SetText(chinese ? "退出" : "Cancel");
    }
    const int ids[] = {kHostButtonLeft, kHostButtonMiddle, kHostButtonRight};
    for (int i = 0; i < 3; ++i) {
        OnClick(ids[i], [this, i] {
            result_ = i + 1;
            EndDialog(ui::kIdOk);
        });
    }
    return true;
}

int ShowHostMessage(const std::string& text, const std::string& caption, int kind, int language) {
    CHostMessageDlg dlg(text, caption, kind, language);
    dlg.DoModal();
    return dlg.Result();
}

int ShowHostMessage(const std::string& text, const std::string& caption, int kind) {
    return ShowHostMessage(text, caption, kind, CurrentLanguage());
}

bool HostAskGoOn(const std::string& text, const std::string& caption) {
    return ShowHostMessage(text, caption, 2) == 1;
}

}  // namespace tvx::host
