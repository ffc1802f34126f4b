// Tavrix: the main program. Starts the dialog layer and the host, runs the
// main window, and ends in order (the plug-in first, then the port).
#include <cstdio>

#include "app/host_program.h"
#include "app/transport_link.h"
#include "app/ui_prompts.h"
#include "tvx/ini/ini.h"
#include "ui/app.h"
#include "ui/resources.h"
#include "window/main_dlg.h"

int main() {
    // No failed write or unreadable file goes unreported: standard error and
    // the log file in the user's state folder.
    tvx::ini::SetLogSink(tvx::ini::StandardLogSink(tvx::ini::DefaultLogFile()));
    if (!ui::Init(ui::Backend::FromEnvironment)) {
        std::fprintf(stderr, "Tavrix: the user interface cannot start (no display?)\n");
        return 2;
    }
    // Without its template the main window cannot be made: say which file
    // and line broke it, and end with an error.
    const std::string broken = ui::MissingDialogReason(ui::ResourceSet{"host", "framework"},
                                                       tvx::window::kMainDialogId);
    if (!broken.empty()) {
        std::fprintf(stderr, "Tavrix: the main window cannot be made:\n%s\n", broken.c_str());
        ui::Shutdown();
        return 3;
    }
    int code = 0;
    {
        tvx::host::UiPrompts prompts;
        tvx::host::HostProgram program(prompts);
        tvx::host::TransportLink link(program.Transport());
        tvx::window::CMainDlg window({program.App(), link, prompts, &program.Transport()});
        const int result = window.DoModal();
        if (result == tvx::window::kAlreadyRunningResult) code = 1;
        if (result == tvx::window::kFolderUnusableResult) code = 4;
        program.App().Shutdown();
    }
    ui::Shutdown();
    return code;
}
