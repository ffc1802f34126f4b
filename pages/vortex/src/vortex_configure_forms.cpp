/*
 * Fills the option structures for the range, damping and display, and write-protect pages, then
 * installs variants of them in a plugin profile. Nothing here talks to the instrument: the reads
 * are only listed, and the record getters and the output writer are stored as callbacks.
 * FlowOutputsProtectForm extends the result of ProtectForm, so a change to the alarm limits there
 * reaches the flow pages too. The two Set functions replace the range page at 2, 1 and set the
 * options of pages 2, 2 and 2, 3.
 */
#include "tvx/pages/vortex/vortex_configure_forms.h"

#include <string>
#include <utility>

#include "tvx/hart/families/vortex_layouts.h"
#include "tvx/pages/vortex/flow_range_setup_dlg.h"
#include "tvx/pages/vortex/vortex_table.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_text.h"
#include "ui/app.h"

namespace tvx::pages::vortex {

namespace {

using Layouts = hart::VortexLayouts<hart::DeviceRecord>;

// Offered only for the two volume modes; the fallback list for other medium types leaves it out.
constexpr std::uint8_t kNormalCubicMetrePerHour = 121;
constexpr int kUpperLimitEdit = 19007, kLowerLimitEdit = 19008;

}  // namespace

std::vector<CodedItem> VolumeFlowUnits() {
    // The codes follow no order, so a position in the list cannot stand in for its code.
    return {{"m3/d", 29}, {"m3/h", 19}, {"m3/m", 131}, {"m3/s", 28}, {"l/h", 138}, {"l/m", 17}, {"l/s", 24}};
}

std::vector<CodedItem> MassFlowUnits() {
    return {{"t/d", 79}, {"t/h", 78}, {"t/m", 77}, {"kg/d", 76}, {"kg/h", 75},
            {"kg/m", 74}, {"kg/s", 73}, {"g/h", 72}, {"g/m", 71}, {"g/s", 70}};
}

// Chooses by the medium type in the record: 8 units for a volume mode, 10 for a mass mode, and all
// 17 volume and mass units for a type outside these four.
std::vector<CodedItem> FlowModeRangeUnits(const hart::DeviceRecord& record) {
    switch (record.mediumType) {
    case kLiquidVolume:
    case kGasVolume: {
        std::vector<CodedItem> units = VolumeFlowUnits();
        units.push_back({"Nm3/h", kNormalCubicMetrePerHour});
        return units;
    }
    case kLiquidMass:
    case kGasMass:
        return MassFlowUnits();
    default: {
        std::vector<CodedItem> units = VolumeFlowUnits();
        // The returned list lives until the loop ends and is not used again, so its entries can be
        // moved out.
        for (CodedItem& mass : MassFlowUnits()) units.push_back(std::move(mass));
        return units;
    }
    }
}

RangeUnitOptions RangeForm() {
    RangeUnitOptions o;
    // Left empty because the list depends on the medium type, which unitsFor looks up in the
    // record.
    o.units = {};
    o.firstItemKey = 0;
    o.unitsFor = &FlowModeRangeUnits;
    // The medium reads belong here because FlowModeRangeUnits chooses by the medium type. Both
    // pages use the same command and differ only in the page byte.
    o.reads = {PageRead::Command(1), PageRead::Command(14), PageRead::Command(15),
               PageRead::Bytes(Layouts::kReadMedium, {hart::kVortexGasPage}),
               PageRead::Bytes(Layouts::kReadMedium, {hart::kVortexLiquidPage}),
               PageRead::Command(Layouts::kReadVortexConfig)};
    o.separateUnit = RangeUnitOptions::SeparateUnitWrite{};
    o.unitChangeReads = std::vector<int>{14, 15};
    o.unitChangeFailure = {plugin::PageText::Literal(kUnitChangeFailedText),
                           plugin::PageText::Literal(kUnitChangeFailedCaption), ui::kMbIconError};
    return o;
}

DampingDisplayOptions DampingForm() {
    DampingDisplayOptions o;
    o.hasCharacteristic = false;
    o.characteristicWritable = false;
    o.firstVariable = {{0, 1, 2, 4}, -1, 0, true};
    o.secondVariable = {{0, 1, 2, 4}, -1, 0, true};
    o.firstDecimals = {{0, 1, 2, 3}, 0, 0, true};
    // A 4 there has no item of its own: the list shows no selection.
    o.secondDecimals = {{0, 1, 2, 3, 4}, 0, 0, true};
    o.lists = {.firstVariable = 19019, .firstDecimals = 19042, .secondVariable = 19044, .secondDecimals = 19045};
    o.factoryReset = DampingDisplayOptions::FactoryResetDamping{};
    return o;
}

WriteProtectOptions ProtectForm() {
    WriteProtectOptions o;
    o.readCommands = {15};
    o.alarmCurrent = false;
    o.alarmLimits = AlarmLimitGroup{.upperEdit = kUpperLimitEdit, .lowerEdit = kLowerLimitEdit, .lowerUnitForBoth = true};
    o.protectedControls = std::vector<int>{kUpperLimitEdit, kLowerLimitEdit};
    return o;
}

// Uses the same four slots as DampingForm for other contents: the first decimals slot holds a
// two-way choice and the second one a variable code.
DampingDisplayOptions FlowDisplayDampingForm() {
    DampingDisplayOptions o;
    o.hasCharacteristic = false;
    o.characteristicWritable = false;
    const CodedList variables{{2, 1, 5, 4}, -1, 0, true};
    o.firstVariable = variables;
    o.secondVariable = variables;
    o.firstDecimals = {{1, 0}, -1, 0, true};   // the alternating display
    o.secondDecimals = variables;              // its content
    // 19042 and 19044 have swapped roles compared with DampingForm.
    o.lists = {.firstVariable = 19019, .firstDecimals = 19044, .secondVariable = 19042, .secondDecimals = 19045};
    o.factoryReset = DampingDisplayOptions::FactoryResetDamping{};
    return o;
}

// The alarm current output is added unconditionally, the contact alarm only when its getter is
// set; an empty getter leaves that row out.
WriteProtectOptions FlowOutputsProtectForm(OutputRead alarmCurrent, OutputRead contactAlarm, std::size_t requestLength) {
    constexpr int kAlarmCurrentList = 19032, kAlarmCurrentCaption = 19021;
    constexpr int kContactList = 19042, kContactCaption = 19023, kOutputsCaption = 19029;
    constexpr int kReadFlowConfig = 148;
    WriteProtectOptions o = ProtectForm();
    o.reads = {PageRead::Command(15), PageRead::Command(138), PageRead::Command(kReadFlowConfig)};
    o.outputs.push_back({kAlarmCurrentList, kAlarmCurrentCaption, std::move(alarmCurrent), kAlarmCurrentParameter});
    if (contactAlarm) o.outputs.push_back({kContactList, kContactCaption, std::move(contactAlarm), kContactAlarmParameter});
    o.outputsCaption = kOutputsCaption;
    // Captures the length by value, because the callback is called after this function has
    // returned.
    o.writeOutput = [requestLength](std::uint8_t parameter, std::uint8_t value) {
        return ParameterWrite(parameter, value, requestLength);
    };
    o.limitSides = LimitSides{};
    std::vector<int> locked = {kUpperLimitEdit, kLowerLimitEdit};
    // Built from the outputs actually added, so a new output is locked as well: four controls with
    // the contact alarm, three without. The result replaces the two-entry list from ProtectForm.
    for (const AlarmOutput& output : o.outputs) locked.push_back(output.list);
    o.protectedControls = locked;
    return o;
}

void SetFloatConfigurePages(plugin::PluginProfile& p) {
    constexpr std::size_t kFloatRequestLength = 8;
    using R = hart::DeviceRecord;
    // The getter spells out its reference return type; without it the lambda would return a copy
    // of fullRange.
    plugin::PageEntry range{0, 0, CFlowRangeSetupDlg::kDialogId, "CRangeSetupDlg", &plugin::MakePage<CFlowRangeSetupDlg>,
                            plugin::HideRule::WhenVisible,
                            plugin::PageOptions::Of(HostraneRangeForm([](const R& r) -> const float& { return r.fullRange; }))};
    p.ReplacePage(2, 1, std::move(range));
    p.SetOptions(2, 2, FlowDisplayDampingForm());
    p.SetOptions(2, 3, FlowOutputsProtectForm([](const R& r) { return r.alarmCurrentOutput; },
                                              [](const R& r) { return r.contactAlarmOutput; }, kFloatRequestLength));
}

void SetLineConfigurePages(plugin::PluginProfile& p, std::string_view rangeTemplateModule) {
    constexpr std::size_t kLineRequestLength = 14;
    using R = hart::DeviceRecord;
    plugin::PageEntry range{0, 0, CFlowRangeSetupDlg::kDialogId, "CRangeSetupDlg", &plugin::MakePage<CFlowRangeSetupDlg>,
                            plugin::HideRule::WhenVisible,
                            plugin::PageOptions::Of(IlvarinRangeForm([](const R& r) -> const float& { return r.fullRange; }))};
    // Copies the viewed text into a string, and must come before the entry is moved into the
    // profile.
    range.templateModule = std::string(rangeTemplateModule);
    p.ReplacePage(2, 1, std::move(range));
    p.SetOptions(2, 2, FlowDisplayDampingForm());
    // The empty braces make an empty contact getter, so this page gets the alarm current output
    // alone.
    p.SetOptions(2, 3, FlowOutputsProtectForm([](const R& r) { return r.alarmCurrentOutput; }, {}, kLineRequestLength));
}

}  // namespace tvx::pages::vortex
