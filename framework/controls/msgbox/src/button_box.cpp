/*
 * Runs one three-button dialog in several shapes. OnInitDialog fills in the texts, hides the
 * buttons the kind has no use for and sends the clicks of all three to Press. Press stores the
 * result before it ends the dialog, so the caller reads Result() after DoModal has returned.
 * Closing without a button never reaches Press and leaves 0.
 */
#include "controls/button_box.h"

namespace controls {

namespace {

struct ButtonTexts {
    const char* ok;
    const char* cancel;
};
constexpr ButtonTexts kChinese{"确定", "退出"};
constexpr ButtonTexts kEnglish{"OK", "Cancel"};

}  // namespace

CButtonBoxDlg::CButtonBoxDlg(int templateId, ui::ResourceSet resources, ButtonBoxParts parts, std::string text,
                             std::string caption, int kind, int languageId)
    : ui::Dialog(templateId, std::move(resources)),
      parts_(parts),
      text_(std::move(text)),
      caption_(std::move(caption)),
      kind_(kind),
      languageId_(languageId) {}

bool CButtonBoxDlg::OnInitDialog() {
    // Cleared at each opening, so a second run closed with Escape does not report the button of
    // the first.
    result_ = kBoxClosed;
    SetText(caption_);
    SetItemText(parts_.textId, text_);
    const ButtonTexts& t = languageId_ == 0 ? kChinese : kEnglish;
    ui::Window left = Item(parts_.buttonIds[0]), middle = Item(parts_.buttonIds[1]), right = Item(parts_.buttonIds[2]);
    if (kind_ == kBoxNotice) {
        left.Show(false);
        right.Show(false);
        middle.SetText(t.ok);
    } else if (kind_ == kBoxQuestion) {
        middle.Show(false);
        left.SetText(t.ok);
        right.SetText(t.cancel);
    }
    // place is captured by value, so each handler keeps its own number once the loop is over.
    for (int place = 0; place < 3; ++place) OnClick(parts_.buttonIds[place], [this, place] { Press(place); });
    return true;   // the first visible button takes the focus
}

void CButtonBoxDlg::Press(int place) {
    result_ = place + 1;
    EndDialog(parts_.endsWith[place]);
}

// Enter: the focused button, when it is one of the box's visible buttons.
// Otherwise the box closes as before, without an answer.
void CButtonBoxDlg::OnOK() {
    for (int place = 0; place < 3; ++place) {
        ui::Window button = Item(parts_.buttonIds[place]);
        if (button.IsVisible() && button.IsEnabled() && button.HasFocus()) {
            Press(place);
            return;
        }
    }
    ui::Dialog::OnOK();
}

}  // namespace controls
