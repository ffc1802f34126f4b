#include "controls/message_box.h"

#include <atomic>
#include <mutex>

namespace controls {

namespace {

std::atomic<int> g_language{0};
std::mutex g_resMu;
ui::ResourceSet g_resources{"framework"};

ui::ResourceSet BoxResources() {
    std::lock_guard<std::mutex> l(g_resMu);
    return g_resources;
}

struct ButtonTexts {
    const char* ok;
    const char* cancel;
};
constexpr ButtonTexts kChinese{"确定", "退出"};
constexpr ButtonTexts kEnglish{"OK", "Cancel"};

}  // namespace

void SetMessageBoxLanguage(int languageId) { g_language = languageId; }
int MessageBoxLanguage() { return g_language; }

void SetMessageBoxResources(const ui::ResourceSet& resources) {
    std::lock_guard<std::mutex> l(g_resMu);
    g_resources = resources;
}

CMessageBoxDlg::CMessageBoxDlg(std::string text, std::string caption, int kind, int languageId)
    : ui::Dialog(kMessageBoxDialogId, BoxResources()),
      text_(std::move(text)),
      caption_(std::move(caption)),
      kind_(kind),
      languageId_(languageId) {}

bool CMessageBoxDlg::OnInitDialog() {
    result_ = kBoxClosed;
    SetText(caption_);
    SetItemText(kMessageBoxTextId, text_);
    const ButtonTexts& t = languageId_ == 0 ? kChinese : kEnglish;
    ui::Window left = Item(kMessageBoxLeftId), middle = Item(kMessageBoxMiddleId), right = Item(kMessageBoxRightId);
    if (kind_ == kBoxNotice) {
        left.Show(false);
        right.Show(false);
        middle.SetText(t.ok);
    } else if (kind_ == kBoxQuestion) {
        middle.Show(false);
        left.SetText(t.ok);
        right.SetText(t.cancel);
    }
    // Buttons end the box as confirmed (left, middle) or cancelled (right);
    // Enter and Escape end it without touching the result.
    OnClick(kMessageBoxLeftId, [this] {
        result_ = kBoxLeft;
        EndDialog(ui::kIdOk);
    });
    OnClick(kMessageBoxMiddleId, [this] {
        result_ = kBoxMiddle;
        EndDialog(ui::kIdOk);
    });
    OnClick(kMessageBoxRightId, [this] {
        result_ = kBoxRight;
        EndDialog(ui::kIdCancel);
    });
    return true;
}

int ShowMessageBox(std::string text, std::string caption, int kind, int languageId) {
    CMessageBoxDlg dlg(std::move(text), std::move(caption), kind, languageId);
    dlg.DoModal();
    return dlg.Result();
}

int ShowMessageBox(std::string text, std::string caption, int kind) {
    return ShowMessageBox(std::move(text), std::move(caption), kind, MessageBoxLanguage());
}

bool AskGoOn(std::string text, std::string caption) {
    return IsGoOn(ShowMessageBox(std::move(text), std::move(caption), kBoxQuestion));
}

}  // namespace controls
