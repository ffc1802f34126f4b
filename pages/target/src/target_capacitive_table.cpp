/*
 * Builds the profile of the capacitive variant by taking the target family's profile and changing
 * what differs. Small functions each copy a target form, adjust a few options and hand it back, so
 * other changes to the target forms carry over. The profile function then rearranges the pages,
 * points some at the capacitive resource module, sets the options and attaches captions and
 * decoder. Pages are moved before new ones take their places.
 */
#include "tvx/pages/target/target_capacitive_table.h"

#include <algorithm>
#include <utility>

#include "tvx/hart/families/target_layouts.h"
#include "tvx/pages/target/target_capacitance_config_dlg.h"
#include "tvx/pages/target/target_production_info_dlg.h"
#include "tvx/pages/target/target_pv_zero_dlg.h"
#include "tvx/pages/target/target_sensor_temp_comp_dlg.h"
#include "tvx/pages/target/target_settings_dlg.h"
#include "tvx/pages/target/target_table.h"
#include "tvx/pages/user_trim_dlg.h"

namespace tvx::pages::target {

namespace {

using CapacitiveRecord = hart::DeviceRecord;

// Puts `entry` at its place in menu order, which the hide and destroy
// passes follow.
void InsertInMenuOrder(plugin::PluginProfile& p, plugin::PageEntry entry) {
    // The first entry with a larger button, or the same button and a larger sub, marks the place:
    // {7, 2} lands before {7, 3}. With none larger it goes last. The list must already be sorted.
    const auto after = std::find_if(p.pages.begin(), p.pages.end(), [&](const plugin::PageEntry& e) {
        return e.button > entry.button || (e.button == entry.button && e.sub > entry.sub);
    });
    p.pages.insert(after, std::move(entry));
}

}  // namespace

// One count per menu button, from 1 to 9. The seventh is 3 and the ninth 2, matching the pages
// placed at {7, 3} and {9, 2} below; a page added or removed there needs its count changed here.
std::vector<int> CapacitiveMenuSizes() { return {4, 3, 1, 3, 2, 3, 3, 1, 2}; }

plugin::MenuCaptions CapacitiveCaptions() {
    plugin::MenuCaptions c = Captions();
    // Keys 1 to 3 of FRAME7 and 1 and 2 of FRAME9, in order.
    c.entries.erase({7, 2});
    c.entries.erase({9, 3});
    return c;
}

RangeUnitOptions CapacitiveRangeUnitForm() {
    RangeUnitOptions o = RangeUnitForm();
    // Added only when the target form lacks it, so the unit cannot end up in the list twice.
    if (std::find(o.units.begin(), o.units.end(), kCapacitiveSpecialUnit) == o.units.end())
        o.units.push_back(kCapacitiveSpecialUnit);
    // This replaces the list of added items, while the units above are extended.
    o.addedItems = {kCapacitiveSpecialItem};
    return o;
}

PvMonitorOptions CapacitivePvMonitorForm() {
    PvMonitorOptions o = PvMonitorForm();
    // Row 4 on the sensor value.
    o.startCodes = {1, 4};
    return o;
}

CancelTrimOptions CapacitiveCancelTrimForm() {
    CancelTrimOptions o = CancelTrimForm();
    o.unprotectedBoxes.clear();
    o.boxesFollowProtection = true;
    return o;
}

SettingsOptions CapacitiveSettingsForm(bool cutoffOffClearsThreshold) {
    SettingsOptions o = SettingsForm();
    o.cutoffOffClearsThreshold = cutoffOffClearsThreshold;
    o.recordAdcSection = false;
    o.recordCoefficientK1 = true;
    return o;
}

DampingDisplayOptions ThreeVariableDisplayForm() {
    DampingDisplayOptions o = DampingDisplayForm();
    // Both variable lists get the same three codes, and each code needs its item key at the same
    // position.
    for (CodedList* list : {&o.firstVariable, &o.secondVariable}) {
        list->codes = {0, 1, 2};
        list->itemKeys.assign(kThreeVariableItemKeys.begin(), kThreeVariableItemKeys.end());
    }
    return o;
}

const hart::ResponseDecoder<CapacitiveRecord>& CapacitiveDecoder() {
    // Built once from a copy of the target decoder, which stays unchanged. Being static, it
    // outlives every profile that keeps its address.
    static const hart::ResponseDecoder<CapacitiveRecord> decoder = [] {
        hart::ResponseDecoder<CapacitiveRecord> d = Decoder();
        d.Add(hart::CapacitiveTargetLayouts<CapacitiveRecord>::kCommands);
        return d;
    }();
    return decoder;
}

plugin::PluginProfile CapacitiveProfile(std::string_view modelWord, std::string printSection) {
    auto p = Profile(modelWord, std::move(printSection));
    p.AddResourceModule(std::string(kCapacitiveResourceModule));
    // Menu 7: the instructions one place down, the sensor compensation before them.
    p.MovePage(7, 2, 7, 3);
    plugin::PageEntry sensorComp{7, 2, CSensorTempCompDlg::kDialogId, "CSensorTempCompDlg",
                                 &plugin::MakePage<CSensorTempCompDlg>, plugin::HideRule::WhenVisible,
                                 plugin::PageOptions::Of(SensorTempCompForm())};
    sensorComp.templateModule = std::string(kCapacitiveResourceModule);
    // The move above has freed place {7, 2}; inserting first would leave two entries there.
    InsertInMenuOrder(p, std::move(sensorComp));
    p.SetMenu(CapacitiveMenuSizes());
    plugin::PageEntry capacitance{9, 1, CCapacitanceConfigDlg::kDialogId, "CCapacitanceConfigDlg",
                                  &plugin::MakePage<CCapacitanceConfigDlg>};
    capacitance.templateModule = std::string(kCapacitiveResourceModule);
    p.ReplacePage(9, 1, std::move(capacitance));
    // These two pages keep their class and only take their dialog template from the capacitive
    // module. A place without a page is skipped.
    for (auto [button, sub] : {std::pair{6, 3}, std::pair{8, 1}})
        if (plugin::PageEntry* own = p.Find(button, sub)) own->templateModule = std::string(kCapacitiveResourceModule);
    p.SetOptions(8, 1, ProductionInfoOptions{.coefficientK1 = true});
    p.SetOptions(2, 1, CapacitiveRangeUnitForm());
    p.SetOptions(3, 1, CapacitivePvMonitorForm());
    p.SetOptions(4, 2, PvZeroOptions{.protectsButton = true});
    p.SetOptions(4, 3, CapacitiveCancelTrimForm());
    // Changed in place, so the other trim options set by the target profile survive.
    p.ChangeOptions<UserTrimOptions>(7, 1, [](UserTrimOptions& o) { o.capture = CaptureForm(kCapacitiveCaptureVariables); });
    p.SetOptions(9, 2, CapacitiveSettingsForm(true));
    p.captions = CapacitiveCaptions();
    p.decoder = &CapacitiveDecoder();
    return p;
}

}  // namespace tvx::pages::target
