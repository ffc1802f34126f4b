// Quorvane: the switch of the 32-channel production fixture on the first
// parallel port. One modal dialog; the program ends with it.
//
//   Quorvane [--port=sim] [--port-log=FILE]
//
// --port=sim drives the simulated port and fixture whatever "Quorvane.ini"
// says; --port-log=FILE writes the simulated port's log of every register
// access to FILE when the program ends (an empty log when the port was
// never opened).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture_switch_dlg.h"
#include "tvx/folders/folders.h"
#include "tvx/ini/ini.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"
#include "ui/test.h"

namespace {

// Without a screen (the headless backend) the program says on standard
// error what its boxes would have shown.
void ReportBoxesWithoutScreen() {
    if (ui::ActiveBackend() != ui::Backend::Headless) return;
    for (const ui::test::BoxRecord& box : ui::test::MessageBoxes()) {
        std::fprintf(stderr, "Quorvane: %s: %s\n", box.caption.c_str(), box.text.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!ui::Init(ui::Backend::FromEnvironment)) {
        std::fprintf(stderr, "Quorvane: the user interface cannot start (no display?)\n");
        return 2;
    }
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const tvx::parport::PortOptions options = tvx::parport::ParsePortOptions(arguments);
    const std::filesystem::path folder(tvx::texts::ProgramFolder());
    int code = 0;
    if (options.refusal) {
        ui::MessageBox({}, options.refusal->chinese, tvx::fixture::kWarningCaption, ui::kMbOk | ui::kMbIconWarning);
        code = 2;
    } else {
        tvx::fixture::FixtureEnvironment environment;
        environment.lockFolder = tvx::folders::UserRuntimeFolder();
        environment.presenceTable = folder / tvx::parport::kPresenceFileName;
        environment.openPort = [&folder, &options] { return tvx::fixture::OpenFixturePort(folder, options.sim); };
        tvx::fixture::CFixtureSwitchDlg dialog(std::move(environment));
        dialog.DoModal();
        if (options.logFile) {
            if (dialog.SimPort()) dialog.SimPort()->SaveLog(*options.logFile);
            else if (options.sim) tvx::ini::WriteFileAtomically(*options.logFile, "");
        }
        code = dialog.HowItStarted() == tvx::fixture::CFixtureSwitchDlg::Ending::Running ? 0 : 1;
    }
    ReportBoxesWithoutScreen();
    ui::Shutdown();
    return code;
}
