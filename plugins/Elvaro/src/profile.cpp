#include "profile.h"

#include <algorithm>
#include <string>
#include <utility>

#include "tvx/pages/corvel/elvaro_calibration.h"
#include "tvx/pages/corvel/elvaro_configure_forms.h"
#include "tvx/pages/corvel/elvaro_decoder.h"
#include "tvx/pages/corvel/elvaro_probe_pages.h"
#include "tvx/pages/corvel/elvaro_settings_dlg.h"
#include "tvx/pages/corvel/elvaro_service_pages.h"
#include "tvx/pages/corvel/corvel_table.h"

namespace elvaro {

// The torque-tube room's Elvaro forms.
namespace forms = tvx::pages::corvel::elvaro;

namespace {

// Elvaro's templates (resources/templates/Elvaro), searched first.
constexpr const char* kElvaroResourceModule = "Elvaro";
constexpr const char* kElvaroPrintSection = "ElvaroPRINT";

}  // namespace

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::corvel::Profile(kLanguageStem, kElvaroPrintSection);
    p.AddResourceModule(kElvaroResourceModule);
    p.SetMenu({4, 3, 1, 4, 2, 3, 2, 2, 1});
    // Menu 8: the probe parameters in place of the displacer, and the
    // second float.
    p.ReplacePage(8, 1, {8, 1, forms::CProbeParamDlg::kDialogId, "CProbeParamDlg",
                         &tvx::plugin::MakePage<forms::CProbeParamDlg>});
    p.Add({8, 2, forms::CSecondFloatDlg::kDialogId, "CSecondFloatDlg", &tvx::plugin::MakePage<forms::CSecondFloatDlg>});
    // 9.1: the temperature sensor, user unit and output mode with the room's storage.
    p.ReplacePage(9, 1, forms::SettingsEntry());
    // The table in menu order: HideAllPages and TerminalDll go through it.
    std::stable_sort(p.pages.begin(), p.pages.end(), [](const auto& a, const auto& b) {
        return std::pair(a.button, a.sub) < std::pair(b.button, b.sub);
    });
    p.SetOptions(1, 4, forms::DeviceListForm());
    p.SetOptions(2, 1, forms::RangeUnitForm());
    p.SetOptions(2, 2, forms::DampingDisplayForm());
    p.SetOptions(2, 3, forms::WriteProtectForm());
    forms::SetCalibrationPages(p);
    forms::SetServicePages(p);
    p.decoder = &forms::Decoder();
    return p;
}

}  // namespace elvaro
