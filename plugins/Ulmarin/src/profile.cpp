#include "profile.h"

#include "tvx/pages/density_temp_comp_dlg.h"
#include "tvx/pages/target/target_table.h"

namespace ulmarin {

tvx::plugin::PluginProfile Profile() {
    using namespace tvx;
    auto p = pages::target::Profile("Ulmarin", kPrintSection);
    // The medium temperature compensation is made with the other pages and
    // handled by every page switch and TerminalDll, but it has no menu
    // entry: its place lies outside the menu and nothing ever shows it.
    plugin::PageEntry comp{kDensityCompButton,
                           kDensityCompSub,
                           pages::CDensityTempCompDlg::kDialogId,
                           "CDensityTempCompDlg",
                           &plugin::MakePage<pages::CDensityTempCompDlg>,
                           plugin::HideRule::WhenVisible,
                           plugin::PageOptions::Of(pages::target::DensityCompForm())};
    comp.shownWhen = [] { return false; };
    p.Add(std::move(comp));
    return p;
}

}  // namespace ulmarin
