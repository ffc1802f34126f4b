/*
 * Builds the family's plug-in profile by taking the Lumvar profile and overriding single entries,
 * so whatever is not set here stays as Lumvar has it. Pages are addressed by main button and
 * sub-entry. Some keep their class and get new options, while 8.1, 8.2 and 9.1 are replaced by the
 * family's own classes.
 */
#include "tvx/pages/morvane/morvane_table.h"

#include <chrono>
#include <string>
#include <utility>

#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/pages/lumvar/lumvar_table.h"
#include "tvx/pages/morvane/morvane_linear_trim_dlg.h"
#include "tvx/pages/morvane/sensor_config_dlg.h"
#include "tvx/pages/morvane/temp_comp_dlg.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/tag_date_options.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/pages/user_trim_dlg.h"

namespace tvx::pages::morvane {

namespace {

// The entry's options as the table before has them, with the family's popup.
template <class Options>
void SetCaptureForm(plugin::PluginProfile& p, int button, int sub) {
    // Starting from the entry's present options changes the popup alone; an entry that is not
    // found starts from the defaults.
    const plugin::PageEntry* entry = p.Find(button, sub);
    Options options = entry ? entry->options.Get<Options>() : Options{};
    options.capture = CaptureForm();
    p.SetOptions(button, sub, std::move(options));
}

}  // namespace

// Position i belongs to main button i + 1, so the last 2 is menu 9.
std::vector<int> MenuSizes() { return {4, 4, 1, 4, 2, 3, 2, 3, 2}; }

popups::CaptureOptions CaptureForm() { return popups::OneAfterAnotherCaptureOptions(); }

popups::TransferOptions TransferForm() { return popups::OneAfterAnotherTransferOptions(); }

PrintHeaderOptions PrintHeaderForm() {
    return PrintHeaderOptions{std::string(lumvar::kPrintSection), kBoldBodyReportFonts};
}

plugin::PluginProfile Profile(std::string_view modelWord) {
    auto p = lumvar::Profile(modelWord);
    p.AddResourceModule(std::string(kResourceModule));
    p.SetMenu(MenuSizes());

    p.SetOptions(1, 3, TagDateOptions{kDateRefusalText});
    p.SetOptions(2, 1, RangeUnitOptions{RangeUnitOptions::StandardRangeUnitsWithout(kMissingRangeUnit)});
    p.SetOptions(2, 2, TransferForm());
    // Starts from the standard options, so only the pause and the two graph statics differ.
    PvMonitorOptions monitor;
    monitor.pause = std::chrono::milliseconds(kMonitorPauseMs);
    monitor.primaryGraphStatic = kPrimaryGraphStatic;
    monitor.currentGraphStatic = kCurrentGraphStatic;
    p.SetOptions(3, 1, monitor);
    p.SetOptions(4, 2, SensorTrimOptions{kEmptyTrimValueText});
    // Only 7.1 needs the merge: 8.1 and 8.2 receive the capture popup through LinearTrimForm and
    // TempCompForm.
    SetCaptureForm<UserTrimOptions>(p, 7, 1);
    // This entry carries no options, so they are set after it; the entries of 8.2 and 9.1 bring
    // theirs along.
    p.ReplacePage(8, 1, {0, 0, CLinearTrimDlg::kDialogId, "CMorvaneLinearTrimDlg",
                         &plugin::MakePage<CMorvaneLinearTrimDlg>});
    p.SetOptions(8, 1, LinearTrimForm());
    // Page 8.2 with the span-coefficient extension and the family's texts;
    // page 9.1 writing the sensor range alone.
    p.ReplacePage(8, 2, {0, 0, CTempCompDlg::kDialogId, "CTempCompDlg", &plugin::MakePage<CTempCompDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(TempCompForm())});
    // Inside this namespace the unqualified class name means the family's page, not the standard
    // one of the same name.
    p.ReplacePage(9, 1, {0, 0, CSensorConfigDlg::kDialogId, "CSensorConfigDlg", &plugin::MakePage<CSensorConfigDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(MorvaneSensorConfigOptions())});

    p.SetOptions(5, 1, PrintHeaderForm());
    p.SetOptions(5, 2, PrintHeaderForm());
    return p;
}

}  // namespace tvx::pages::morvane
