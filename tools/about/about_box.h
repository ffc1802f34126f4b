// What the three tools share: the About item of the window's context menu
// (the classic dialog's system-menu item) and the about box, dialog 100 of
// the tool's own resources.
#pragma once

#include <string>

#include "ui/dialog.h"
#include "ui/resources.h"
#include "ui/window.h"

namespace tvx::tools {

// The command of the About item (the classic system-menu command 16).
inline constexpr int kAboutCommand = 16;
inline constexpr int kAboutDialogId = 100;
inline constexpr int kProgramIconId = 128;

// The context menu with the item "关于 <name>(&A)...".
ui::Menu AboutMenu(const std::string& programName);

// The about box: the program icon, "<name> 1.0 版", the suite's line and
// "确定", from dialog 100 of `resources`.
class CAboutDlg : public ui::Dialog {
public:
    explicit CAboutDlg(ui::ResourceSet resources) : ui::Dialog(kAboutDialogId, std::move(resources)) {}
};

// Gives `dialog` the About item and its program icon as the window icon
// (the window manager draws the minimised window).
void PrepareToolDialog(ui::Dialog& dialog, const std::string& programName);
// Shows the about box of `dialog`'s resources modally.
int ShowAbout(const ui::Dialog& dialog);

}  // namespace tvx::tools
