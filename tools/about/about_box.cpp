/*
 * Builds a tool dialog's About item and icon and shows its about box; nothing here links the two,
 * so the dialog itself must route kAboutCommand to ShowAbout.
 */
#include "about_box.h"

namespace tvx::tools {

ui::Menu AboutMenu(const std::string& programName) {
    ui::Menu menu;
    ui::MenuItem about;
    about.command = kAboutCommand;
    about.text = "关于 " + programName + "(&A)...";
    menu.items.push_back(about);
    return menu;
}

void PrepareToolDialog(ui::Dialog& dialog, const std::string& programName) {
    dialog.SetContextMenu(AboutMenu(programName));
    dialog.SetWindowIcon(dialog.Resources().LoadIcon(kProgramIconId));
}

int ShowAbout(const ui::Dialog& dialog) {
    CAboutDlg about(dialog.Resources());
    // Being modal, this returns only after the box closes, so the local `about` outlives its
    // window.
    return about.DoModal(dialog.GetWindow());
}

}  // namespace tvx::tools
