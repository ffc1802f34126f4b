// The main program's message box (dialog 143): one button or two, in the
// language of the user interface; tells which button was pressed (the kinds
// and results of controls::CButtonBoxDlg).
//
//   kind 1: notice, one centred button 1002 "确定" / "OK"      -> 2
//   kind 2: question, 1001 "确定" / "OK" and 1003 "退出" / "Cancel" -> 1 / 3
//   other:  the three template buttons                          -> 1, 2, 3
//   closed with Escape or the close box                         -> 0
//   Enter presses the focused button.
//
// A question goes on only when the result is 1 (HostAskGoOn).
#pragma once

#include <functional>
#include <string>

#include "controls/button_box.h"

namespace tvx::host {

enum : int { kHostMessageDialogId = 143, kHostMessageIconId = 144 };
enum : int { kHostButtonLeft = 1001, kHostButtonMiddle = 1002, kHostButtonRight = 1003, kHostMessageText = 1007 };

// Where ShowHostMessage takes the interface language from (the start-up's
// HostLanguageId); without a source the language is 0 (Chinese).
void SetHostMessageLanguageSource(std::function<int()> source);

class CHostMessageDlg : public controls::CButtonBoxDlg {
public:
    CHostMessageDlg(std::string text, std::string caption, int kind, int language);
};

// Runs the box modally and returns 1, 2 or 3 for the pressed button, 0 when
// it was closed with Escape or the close box.
int ShowHostMessage(const std::string& text, const std::string& caption, int kind);
int ShowHostMessage(const std::string& text, const std::string& caption, int kind, int language);

// A question (kind 2) that goes on only on the left button.
bool HostAskGoOn(const std::string& text, const std::string& caption);

}  // namespace tvx::host
