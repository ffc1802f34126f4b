// Wendrik_CS: the calibration-flow calculator. One modal dialog; the program
// ends with it. Its inputs stay in "Info.sys" in the program folder.
#include <cstdio>
#include <filesystem>

#include "flow_calc_dlg.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

int main() {
    if (!ui::Init(ui::Backend::FromEnvironment)) {
        std::fprintf(stderr, "Wendrik_CS: the user interface cannot start (no display?)\n");
        return 2;
    }
    {
        tvx::flowcalc::CFlowCalcDlg dialog(std::filesystem::path(tvx::texts::ProgramFolder()) /
                                           tvx::flowcalc::kSettingsFileName);
        dialog.DoModal();
    }
    ui::Shutdown();
    return 0;
}
