// The plug-ins' own message box: a caption, a centred text, an icon and one
// button or two, whose texts follow the plug-in's language (the kinds and
// results of CButtonBoxDlg, controls/button_box.h).
//
// A question goes on only on its "go on" (left) button: use AskGoOn, which
// is true for result 1 only, so Escape and the close box never mean "go on"
// (a calibration download must not start on Escape).
#pragma once

#include <string>

#include "controls/button_box.h"
#include "ui/resources.h"

namespace controls {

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

// Dialog 19025; the right button ends it as cancelled, the others as confirmed.
class CMessageBoxDlg : public CButtonBoxDlg {
public:
    CMessageBoxDlg(std::string text, std::string caption, int kind, int languageId);
};

// Shows the box modally (owner: the main window) and returns 1, 2 or 3 for
// the left, middle or right button, 0 when it was closed otherwise.
int ShowMessageBox(std::string text, std::string caption, int kind);
int ShowMessageBox(std::string text, std::string caption, int kind, int languageId);

// A question (kind 2): true only when the user chose "确定" / "OK".
bool AskGoOn(std::string text, std::string caption);
inline bool IsGoOn(int result) { return result == kBoxLeft; }

}  // namespace controls
