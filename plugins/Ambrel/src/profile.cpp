#include "profile.h"

#include <string>
#include <utility>
#include <vector>

#include "tvx/pages/configure_options.h"
#include "tvx/pages/damping_dlg.h"
#include "tvx/pages/flow/flow_conversion.h"
#include "tvx/pages/flow/flow_settings_dlg.h"
#include "tvx/pages/flow/flow_table.h"
#include "tvx/pages/flow/flow_user_trim_dlg.h"
#include "tvx/pages/flow/production_info_dlg.h"
#include "tvx/plugin/menu_page.h"

namespace ambrel {

using namespace tvx::pages::flow;

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::flow::Profile("Ambrel");
    p.AddResourceModule("Ambrel");
    // No key test: button 6 has two entries.
    p.Drop(6, 3);
    p.SetMenu({4, 4, 1, 2, 2, 2, 2, 1, 1});
    p.captions.noMainCaption = {"Not Found", true};
    p.captions.noSubCaption = {"Not found", true};
    // 2.1: the family's eleven units with the manufacturer's standard flow
    // at position 5; the special unit at position 10 has no item.
    p.ChangeOptions<tvx::pages::RangeUnitOptions>(2, 1, [](tvx::pages::RangeUnitOptions& o) {
        o.units = {kUnitCubicMetrePerHour, kUnitTonPerHour,  kUnitLitrePerHour,        kUnitKgPerHour,
                   kUnitNormalCubicMetrePerHour, kUnitStandardFlow, kUnitGramPerHour, kUnitKgPerMinute,
                   kUnitCubicMetrePerMinute, kUnitLitrePerMinute, kUnitSpecial};
        o.listedUnits = 10;
    });
    // 2.3: the damping alone; the characteristic only shown, every refused
    // damping reported.
    tvx::pages::DampingOptions damping;
    damping.quietRefusalValue = std::nullopt;
    damping.readCommands = {15};
    damping.shownCharacteristic = std::vector<int>{0, 1};
    tvx::plugin::PageEntry dampingEntry{0,
                                        0,
                                        tvx::pages::CDampingDlg::kDialogId,
                                        "CDampingDlg",
                                        &tvx::plugin::MakePage<tvx::pages::CDampingDlg>,
                                        tvx::plugin::HideRule::ByPlacing,
                                        tvx::plugin::PageOptions::Of(std::move(damping))};
    dampingEntry.templateModule = "Ambrel";
    p.ReplacePage(2, 3, std::move(dampingEntry));
    p.SetOptions(8, 1, ProductionInfoOptions{"AssistantTool/AmbrelTool1.exe"});
    // 7.1: the family's user calibration on eleven rows of its own template;
    // the point file keeps the family's sixteen keys, the last five empty.
    p.ChangeOptions<tvx::pages::UserTrimOptions>(7, 1, [](tvx::pages::UserTrimOptions& o) {
        o.rows.resize(kUserTrimPoints);
        o.mostReadPoints = kUserTrimPoints;
        o.tooManyPointsText = kTooManyUserTrimPointsText;
        o.pointFile = tvx::pages::UserTrimPointFile{"DEMARCATEFLUX", kMostUserTrimPoints};
    });
    if (tvx::plugin::PageEntry* userTrim = p.Find(7, 1)) userTrim->templateModule = "Ambrel";
    // 9.1: the cut-off and the data storage alone on its own positions; the
    // threshold's field opens after every show.
    p.SetOptions(9, 1, TwoGroupSettingsForm(true));
    if (tvx::plugin::PageEntry* settings = p.Find(9, 1)) settings->templateModule = "Ambrel";
    return p;
}

}  // namespace ambrel
