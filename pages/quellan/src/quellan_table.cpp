#include "tvx/pages/quellan/quellan_table.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "tvx/hart/families/quellan_layouts.h"
#include "tvx/pages/level/level_sensor_auto_config_dlg.h"
#include "tvx/pages/level/level_settings_dlg.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/quellan/quellan_device_info_dlg.h"
#include "tvx/pages/quellan/quellan_displacer_param_dlg.h"
#include "tvx/pages/quellan/quellan_pv_monitor_dlg.h"
#include "tvx/pages/quellan/quellan_range_setup_dlg.h"
#include "tvx/pages/quellan/record_host_dlg.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/pages/user_trim_dlg.h"

namespace tvx::pages::quellan {

namespace {

constexpr std::size_t kQuellanListRows = 25;

// Where a page object stands in the layer's order; those without a place
// after the others, as they came.
std::size_t QuellanObjectRank(int dialogId) {
    const auto at = std::find(kObjectOrder.begin(), kObjectOrder.end(), dialogId);
    return static_cast<std::size_t>(at - kObjectOrder.begin());
}

}  // namespace

std::vector<int> MenuSizes() { return {3, 3, 1, 4, 1, 2, 3, 1, 3}; }

plugin::MenuCaptions Captions() {
    plugin::MenuCaptions c = level::Captions();
    c.entries[{1, 3}] = {.key = "IDC_BUTTON4"};
    c.entries[{2, 3}] = {.key = "IDC_BUTTON4"};
    c.entries[{6, 1}] = {.key = "IDC_BUTTON2"};
    c.entries[{6, 2}] = {.key = "IDC_BUTTON3"};
    c.entries[{9, 3}] = {.key = "IDC_BUTTON4"};
    c.noMainCaption = {"Not Found", false};
    c.noSubCaption = {"Not found", false};
    return c;
}

DeviceInfoListOptions DeviceListForm() {
    DeviceInfoListOptions o = level::DeviceListForm();
    o.rows.resize(std::min(o.rows.size(), kQuellanListRows));
    return o;
}

popups::CaptureOptions CaptureForm() {
    popups::CaptureOptions form = level::CaptureForm();
    form.variableUnitName = true;
    return form;
}

const hart::ResponseDecoder<hart::DeviceRecord>& Decoder() {
    static const hart::ResponseDecoder<hart::DeviceRecord> decoder = [] {
        hart::ResponseDecoder<hart::DeviceRecord> d = level::Decoder();
        for (const auto& c : hart::QuellanLayouts<hart::DeviceRecord>::kCommands) d.Add(c);
        d.Remove(132);
        return d;
    }();
    return decoder;
}

plugin::PluginProfile Profile(std::string_view modelWord) {
    plugin::PluginProfile p = level::Profile(modelWord);
    // The family's pages at the layer's entries, before the menu cuts the
    // entries it has no room for.
    p.ReplacePage(1, 1, {1, 1, CDeviceInfoDlg::kDialogId, "CDeviceInfoDlg", &plugin::MakePage<CDeviceInfoDlg>,
                         plugin::HideRule::WhenVisible,
                         plugin::PageOptions::Of(DeviceInfoDateOptions{})});
    p.ReplacePage(2, 1, {2, 1, CRangeSetupDlg::kDialogId, "CRangeSetupDlg", &plugin::MakePage<CRangeSetupDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(CRangeSetupDlg::Form())});
    p.ReplacePage(3, 1, {3, 1, CPvMonitorDlg::kDialogId, "CPvMonitorDlg", &plugin::MakePage<CPvMonitorDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(CPvMonitorDlg::Form())});
    p.ReplacePage(8, 1, {8, 1, CDisplacerParamDlg::kDialogId, "CDisplacerParamDlg",
                         &plugin::MakePage<CDisplacerParamDlg>, plugin::HideRule::WhenVisible});
    p.Drop(1, 3);                 // the tag page: tag, number and date are on 1.1
    p.MovePage(1, 4, 1, 3);       // the device list
    p.Drop(2, 3);                 // damping is on 2.1
    p.MovePage(2, 4, 2, 3);       // write protection and the alarm
    p.Drop(5, 2);                 // no print header
    p.Add({5, 1, CRecordHostDlg::kDialogId, "CRecordHostDlg", &plugin::MakePage<CRecordHostDlg>,
           plugin::HideRule::WhenVisible, plugin::PageOptions::Of(QuellanRecordForm())});
    p.Drop(6, 1);                 // the materials page
    p.MovePage(6, 2, 6, 1);       // self-test
    p.MovePage(6, 3, 6, 2);       // key test
    p.SetMenu(MenuSizes());
    p.SetOptions(1, 3, DeviceListForm());
    // The popups of the user calibration and the temperature compensation.
    p.ChangeOptions<UserTrimOptions>(7, 1, [](UserTrimOptions& o) {
        o.capture = CaptureForm();
        o.spreadPreset.reset();   // the spread limits are the range
        o.uncountedSteps = 1;     // n + 9 announced for n + 10 transactions
    });
    p.ChangeOptions<TempCompOptions>(7, 2, [](TempCompOptions& o) { o.capture = CaptureForm(); });
    // A report file that cannot be created fails as the report itself does.
    p.ChangeOptions<SettingsOptions>(9, 2, [](SettingsOptions& o) {
        o.recordFileFailedText = level::CSettingsDlg::kSaveFailedText;
    });
    // The constant-voltage sensor beside diffused silicon and ceramic.
    p.SetOptions(9, 3, level::LevelAutoConfigOptions{.constantVoltage = true});
    p.captions = Captions();
    p.resourceModules.insert(p.resourceModules.begin(), std::string(kResourceModule));
    p.decoder = &Decoder();
    InObjectOrder(p);
    return p;
}

void InObjectOrder(plugin::PluginProfile& p) {
    std::stable_sort(p.pages.begin(), p.pages.end(), [](const plugin::PageEntry& a, const plugin::PageEntry& b) {
        return QuellanObjectRank(a.dialogId) < QuellanObjectRank(b.dialogId);
    });
}

}  // namespace tvx::pages::quellan
