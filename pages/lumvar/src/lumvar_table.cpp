#include "tvx/pages/lumvar/lumvar_table.h"

#include <string>

#include "tvx/hart/response_decoders.h"
#include "tvx/pages/damping_display_dlg.h"
#include "tvx/pages/pressure/pressure_table.h"
#include "tvx/pages/print_header.h"

namespace tvx::pages::lumvar {

plugin::PluginProfile Profile(std::string_view modelWord) {
    auto p = pressure::Profile(modelWord);
    p.AddResourceModule(std::string(kResourceModule));
    p.ReplacePage(2, 3, {0, 0, CDampingDisplayDlg::kDialogId, "CDampingDisplayDlg",
                         &plugin::MakePage<CDampingDisplayDlg>, plugin::HideRule::ByPlacing});
    const PrintHeaderOptions print{std::string(kPrintSection)};
    p.SetOptions(5, 1, print);
    p.SetOptions(5, 2, print);
    p.decoder = &hart::LumvarDecoder();
    return p;
}

}  // namespace tvx::pages::lumvar
