/*
 * Builds the family's plug-in profile by taking the pressure family's and changing it in place.
 * Pages are replaced by their menu position, while the pages that stay get new options, and the
 * resource module and decoder are set for the whole profile.
 */
#include "tvx/pages/lumvar/lumvar_table.h"

#include <string>
#include <utility>

#include "tvx/hart/response_decoders.h"
#include "tvx/pages/damping_display_dlg.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/pages/pressure/pressure_table.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/pages/three_key_test_dlg.h"
#include "tvx/pages/user_trim_dlg.h"
#include "tvx/pages/zero_trim_dlg.h"

namespace tvx::pages::lumvar {

namespace {

// The entry's options as the family table has them, with the family's popup.
template <class Options>
void SetCaptureForm(plugin::PluginProfile& p, int button, int sub) {
    // SetOptions takes a whole options object, so the present one is copied first and just its
    // capture form changed; otherwise the pressure family's other settings for the page would be
    // lost. A position without an entry starts from default options.
    const plugin::PageEntry* entry = p.Find(button, sub);
    Options options = entry ? entry->options.Get<Options>() : Options{};
    options.capture = popups::LumvarCaptureOptions();
    p.SetOptions(button, sub, std::move(options));
}

}  // namespace

plugin::PluginProfile Profile(std::string_view modelWord) {
    auto p = pressure::Profile(modelWord);
    p.AddResourceModule(std::string(kResourceModule));
    p.ReplacePage(2, 3, {0, 0, CDampingDisplayDlg::kDialogId, "CDampingDisplayDlg",
                         &plugin::MakePage<CDampingDisplayDlg>, plugin::HideRule::ByPlacing});
    p.ReplacePage(4, 3, {0, 0, CZeroTrimDlg::kDialogId, "CZeroTrimDlg", &plugin::MakePage<CZeroTrimDlg>,
                         plugin::HideRule::ByPlacing});
    p.ReplacePage(6, 3, {0, 0, CThreeKeyTestDlg::kDialogId, "CThreeKeyTestDlg", &plugin::MakePage<CThreeKeyTestDlg>,
                         plugin::HideRule::WhenVisible});
    // The pages that capture a reading open the family's form of the popup.
    SetCaptureForm<UserTrimOptions>(p, 7, 1);
    SetCaptureForm<LinearTrimOptions>(p, 8, 1);
    SetCaptureForm<TempCompOptions>(p, 8, 2);
    const PrintHeaderOptions print{std::string(kPrintSection)};
    p.SetOptions(5, 1, print);
    p.SetOptions(5, 2, print);
    // The profile holds a pointer, so the decoder must outlive it.
    p.decoder = &hart::LumvarDecoder();
    return p;
}

}  // namespace tvx::pages::lumvar
