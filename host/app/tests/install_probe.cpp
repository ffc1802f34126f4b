// A plug-in test host that is copied into an installed and moved program
// folder and run from there, with nothing in its environment that points
// anywhere: the program folder is its own folder, the dialog layer comes
// from beside it, so do the templates, the device table, the language files
// and the plug-in. It finds the simulated Kestrin_RP instrument at address 0
// and shows page 1.1; it prints where everything came from and ends with 0
// when the page is shown.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/host_program.h"
#include "fakes.h"
#include "hart_sim.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"
#include "ui/resources.h"
#include "ui/test.h"

namespace {

constexpr int kMainDialogId = 102;
constexpr int kFirstPageTemplate = 19001;

std::string LibraryOf(const void* symbol) {
    Dl_info info{};
    if (dladdr(symbol, &info) && info.dli_fname) return info.dli_fname;
    return "?";
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "install probe: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main() {
    if (!ui::Init(ui::Backend::Headless)) return Fail("the dialog layer does not start");
    const std::string folder = tvx::texts::FindProgramFolder();
    std::printf("program folder %s\n", folder.c_str());
    std::printf("dialog layer %s\n", LibraryOf(reinterpret_cast<const void*>(&ui::ResourceRoot)).c_str());
    std::printf("resources %s\n", ui::ResourceRoot().string().c_str());

    std::string error;
    std::unique_ptr<tvx::sim::Simulator> sim = tvx::sim::Simulator::StartModel("kestrin", 0, &error);
    if (!sim) return Fail("no simulator: " + error);
    std::ofstream(folder + "Infor.sys") << "[COM port]\r\nCOM=" << sim->portPath()
                                        << "\r\n[LANGUAGE]\r\nLanguage=Simple Chinese\r\n";

    int code = 0;
    {
        // The main window's own template, as the program makes it.
        ui::Dialog mainWindow(kMainDialogId, ui::ResourceSet{"host", "framework"});
        if (!mainWindow.Create()) return Fail(ui::MissingDialogReason(ui::ResourceSet{"host", "framework"}, kMainDialogId));
        mainWindow.Show(true);
        ui::SetMainWindow(mainWindow);

        tvx::host::testing::FakePrompts prompts;
        tvx::host::HostAppOptions options;
        options.runtimeFolder = folder;
        options.ports.deviceFolder = folder + "nodev";
        options.ports.extraPorts = {sim->portPath()};
        auto program = std::make_unique<tvx::host::HostProgram>(prompts, options);
        tvx::host::HostApp& app = program->App();
        app.SetMainWindowToken(mainWindow.Token());
        if (app.Startup() != tvx::host::HostApp::StartResult::Ready) return Fail("the start-up did not finish");
        for (const auto& shown : prompts.shown) std::printf("message: %s\n", shown.text.c_str());
        app.Session().PollAddress(0);
        ui::ServePosted();
        const tvx::host::PluginRecord& record = app.Session().Loader().Record();
        std::printf("plug-in %s %s\n", record.path.c_str(), record.error.c_str());
        const ui::Window page = ui::test::FindDialog(kFirstPageTemplate);
        if (!app.Session().DeviceOpen() || !page || !page.IsShownOnScreen()) {
            code = Fail("page 1.1 is not shown");
        } else {
            std::printf("page 1.1 shown\n");
        }
        program.reset();
        sim->stop();
        ui::ServePosted();
    }
    ui::Shutdown();
    return code;
}
