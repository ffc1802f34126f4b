// Tavrix: the main program. Starts the dialog layer and the host, and ends in
// order (the plug-in first, then the port).
#include <cstdio>

#include "app/host_program.h"
#include "app/ui_prompts.h"
#include "ui/app.h"

int main() {
    if (!ui::Init(ui::Backend::FromEnvironment)) {
        std::fprintf(stderr, "Tavrix: the user interface cannot start (no display?)\n");
        return 2;
    }
    int code = 0;
    {
        tvx::host::UiPrompts prompts;
        tvx::host::HostProgram program(prompts);
        if (program.App().Startup() == tvx::host::HostApp::StartResult::AlreadyRunning) code = 1;
        program.App().Shutdown();
    }
    ui::Shutdown();
    return code;
}
