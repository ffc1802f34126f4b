// The button logic that the plug-ins' message box and the main program's box
// share: a caption, a text, and one button or two whose texts follow a
// language, telling which button was pressed.
//
//   kind 1: notice, the middle button alone ("确定" / "OK")        -> 2
//   kind 2: question, left "确定" / "OK" and right "退出" / "Cancel" -> 1 / 3
//   other:  the three template buttons with their own texts          -> 1, 2, 3
//   closed with Escape or the close box                              -> 0
//
// Enter presses the button that has the focus (the first visible button
// when the box opens), as a push button of a desktop program takes it; with
// the focus on no button of the box, Enter closes it like Escape.
#pragma once

#include <array>
#include <string>

#include "ui/dialog.h"
#include "ui/resources.h"

namespace controls {

// Results.
enum : int { kBoxClosed = 0, kBoxLeft = 1, kBoxMiddle = 2, kBoxRight = 3 };
// Kinds.
enum : int { kBoxNotice = 1, kBoxQuestion = 2 };

// Where a template keeps the box's parts.
struct ButtonBoxParts {
    int textId = 0;
    std::array<int, 3> buttonIds{};   // left, middle, right
    // How each button ends the dialog (its DoModal result): kIdOk or kIdCancel.
    std::array<int, 3> endsWith{ui::kIdOk, ui::kIdOk, ui::kIdOk};
};

class CButtonBoxDlg : public ui::Dialog {
public:
    CButtonBoxDlg(int templateId, ui::ResourceSet resources, ButtonBoxParts parts, std::string text,
                  std::string caption, int kind, int languageId);
    // 1, 2 or 3 for the pressed button, 0 when the box was closed otherwise.
    int Result() const { return result_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void Press(int place);

    ButtonBoxParts parts_;
    std::string text_;
    std::string caption_;
    int kind_;
    int languageId_;
    int result_ = kBoxClosed;
};

}  // namespace controls
