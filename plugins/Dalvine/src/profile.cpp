#include "profile.h"

#include <algorithm>
#include <vector>

#include "tvx/pages/density_temp_comp_dlg.h"
#include "tvx/pages/target/target_table.h"

namespace dalvine {

tvx::plugin::PluginProfile Profile() {
    using namespace tvx;
    auto p = pages::target::BrevantProfile("Dalvine", kPrintSection);
    // The instructions one place down, the compensation before them: the
    // room's page, reading the target data and starting afresh at each show.
    p.MovePage(7, 2, 7, 3);
    p.Add({kDensityCompButton, kDensityCompSub, pages::CDensityTempCompDlg::kDialogId, "CDensityTempCompDlg",
           &plugin::MakePage<pages::CDensityTempCompDlg>, plugin::HideRule::WhenVisible,
           plugin::PageOptions::Of(pages::target::ShownDensityCompForm())});
    // In menu order, which the hide and destroy passes follow.
    std::stable_sort(p.pages.begin(), p.pages.end(), [](const plugin::PageEntry& a, const plugin::PageEntry& b) {
        return a.button != b.button ? a.button < b.button : a.sub < b.sub;
    });
    std::vector<int> menu = pages::target::SettingsFirstMenuSizes();
    menu[kDensityCompButton - 1] = 3;
    p.SetMenu(std::move(menu));
    // Keys 1 to 3 of FRAME7, in order.
    p.captions.entries.erase({7, 2});
    return p;
}

}  // namespace dalvine
