// The plug-ins' own message box: a caption, a centred text, an icon and one
// button or two, whose texts follow the plug-in's language.
//
//   kind 1: one button (middle, "确定" / "OK")            -> 2 when pressed
//   kind 2: two buttons (left "确定" / "OK", right "退出" / "Cancel")
//           -> 1 for the left, 3 for the right
//   other:  the three template buttons "Button1" .. "Button3" -> 1, 2, 3
//   closed with Enter, Escape or the close box            -> 0
//
// A question goes on only on its "go on" (left) button: use AskGoOn, which
// is true for result 1 only, so Escape, Enter and the close box never mean
// "go on" (a calibration download must not start on Escape).
#pragma once

#include <string>

#include "ui/dialog.h"
#include "ui/resources.h"

namespace controls {

// Results.
enum : int { kBoxClosed = 0, kBoxLeft = 1, kBoxMiddle = 2, kBoxRight = 3 };
// Kinds.
enum : int { kBoxNotice = 1, kBoxQuestion = 2 };

// Template and control ids of the box.
inline constexpr int kMessageBoxDialogId = 19025;
inline constexpr int kMessageBoxIconId = 19026;
inline constexpr int kMessageBoxTextId = 19033;
inline constexpr int kMessageBoxLeftId = 19000;
inline constexpr int kMessageBoxMiddleId = 19001;
inline constexpr int kMessageBoxRightId = 19002;

// The plug-in's language id (0 Chinese, anything else English), as
// GetLanguage received it; one per plug-in (each keeps its own copy).
void SetMessageBoxLanguage(int languageId);
int MessageBoxLanguage();
// Where the template is found (default: module "framework").
void SetMessageBoxResources(const ui::ResourceSet& resources);

class CMessageBoxDlg : public ui::Dialog {
public:
    CMessageBoxDlg(std::string text, std::string caption, int kind, int languageId);
    int Result() const { return result_; }

protected:
    bool OnInitDialog() override;

private:
    std::string text_;
    std::string caption_;
    int kind_;
    int languageId_;
    int result_ = kBoxClosed;
};

// Shows the box modally (owner: the main window) and returns 1, 2 or 3 for
// the left, middle or right button, 0 when it was closed otherwise.
int ShowMessageBox(std::string text, std::string caption, int kind);
int ShowMessageBox(std::string text, std::string caption, int kind, int languageId);

// A question (kind 2): true only when the user chose "确定" / "OK".
bool AskGoOn(std::string text, std::string caption);
inline bool IsGoOn(int result) { return result == kBoxLeft; }

}  // namespace controls
