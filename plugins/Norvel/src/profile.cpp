#include "profile.h"

#include <utility>
#include <vector>

#include "tvx/pages/configure_options.h"
#include "tvx/pages/damping_dlg.h"
#include "tvx/pages/pressure/indexed_parameter_table.h"
#include "tvx/plugin/menu_page.h"

namespace norvel {

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::pressure::IndexedParameterProfile("Norvel");
    p.AddResourceModule("Norvel");
    // 2.3: the damping alone; the one item "线形" only shown (for transfer
    // function 0), never written; no flow cut-off (parameter 53 is never
    // read or written).
    tvx::pages::DampingOptions damping;
    damping.quietRefusalValue = std::nullopt;
    damping.readCommands = {15};
    damping.shownCharacteristic = std::vector<int>{0};
    tvx::plugin::PageEntry dampingEntry{0,
                                        0,
                                        tvx::pages::CDampingDlg::kDialogId,
                                        "CDampingDlg",
                                        &tvx::plugin::MakePage<tvx::pages::CDampingDlg>,
                                        tvx::plugin::HideRule::ByPlacing,
                                        tvx::plugin::PageOptions::Of(std::move(damping))};
    dampingEntry.templateModule = "Norvel";
    p.ReplacePage(2, 3, std::move(dampingEntry));
    return p;
}

}  // namespace norvel
