#include "profile.h"

#include <string>

#include "tvx/pages/configure_options.h"
#include "tvx/pages/flow/flow_conversion.h"
#include "tvx/pages/flow/flow_settings_dlg.h"
#include "tvx/pages/flow/flow_table.h"
#include "tvx/pages/flow/production_info_dlg.h"

namespace xarvel {

using namespace tvx::pages::flow;

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::flow::Profile("Xarvel");
    p.captions.noMainCaption = {"Not Found", true};
    p.captions.noSubCaption = {"Not found", true};
    // 2.1: nine flow units, grams per hour at position 5 ("IDC_LIST4001" on).
    p.ChangeOptions<tvx::pages::RangeUnitOptions>(2, 1, [](tvx::pages::RangeUnitOptions& o) {
        o.units = {kUnitCubicMetrePerHour, kUnitTonPerHour,  kUnitLitrePerHour,
                   kUnitKgPerHour,         kUnitNormalCubicMetrePerHour, kUnitGramPerHour,
                   kUnitKgPerMinute,       kUnitCubicMetrePerMinute,     kUnitLitrePerMinute};
    });
    // 2.3: display variables 0, 1 and 2 only; an instrument's 5 shows no
    // selection and goes back as read.
    p.ChangeOptions<tvx::pages::DampingDisplayOptions>(2, 3, [](tvx::pages::DampingDisplayOptions& o) {
        for (tvx::pages::CodedList* list : {&o.firstVariable, &o.secondVariable}) {
            list->codes.resize(3);
            list->itemKeys.resize(3);
            list->noneSendsRead = true;
        }
    });
    if (tvx::plugin::PageEntry* materials = p.Find(6, 1)) materials->section = "Xarvel_IDD_DIALOG6_1";
    p.SetOptions(8, 1, ProductionInfoOptions{"AssistantTool/XarvelTool1.exe"});
    // 9.1: the cut-off and the data storage alone; the threshold follows the
    // cut-off's state.
    p.AddResourceModule(std::string(kTwoGroupSettingsModule));
    p.SetOptions(9, 1, TwoGroupSettingsForm(false));
    if (tvx::plugin::PageEntry* settings = p.Find(9, 1)) settings->templateModule = std::string(kTwoGroupSettingsModule);
    return p;
}

}  // namespace xarvel
