// Trelvoy: the pressure-unit converter. One modal dialog; the program ends
// with it. It keeps no settings.
#include <cstdio>

#include "ui/app.h"
#include "unit_conv_dlg.h"

int main() {
    if (!ui::Init(ui::Backend::FromEnvironment)) {
        std::fprintf(stderr, "Trelvoy: the user interface cannot start (no display?)\n");
        return 2;
    }
    {
        tvx::unitconv::CUnitConvDlg dialog;
        dialog.DoModal();
    }
    ui::Shutdown();
    return 0;
}
