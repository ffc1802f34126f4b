// Tavrix: the main program. Starts the dialog layer and the host, runs the
// main window, and ends in order (the plug-in first, then the port).
#include <cstdio>

#include "app/host_program.h"
#include "app/transport_link.h"
#include "app/ui_prompts.h"
#include "ui/app.h"
#include "window/main_dlg.h"

int main() {
    if (!ui::Init(ui::Backend::FromEnvironment)) {
        std::fprintf(stderr, "Tavrix: the user interface cannot start (no display?)\n");
        return 2;
    }
    int code = 0;
    {
        tvx::host::UiPrompts prompts;
        tvx::host::HostProgram program(prompts);
        tvx::host::TransportLink link(program.Transport());
        tvx::window::CMainDlg window({program.App(), link, prompts, &program.Transport()});
        if (window.DoModal() == tvx::window::kAlreadyRunningResult) code = 1;
        program.App().Shutdown();
    }
    ui::Shutdown();
    return code;
}
