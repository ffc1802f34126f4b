/*
 * Puts together the profile of the target room: its pages, menu, captions, unit names and decoder.
 * The form functions mostly take the level room's options and change the fields that differ here.
 * Profile starts from the level profile, moves some pages, sets the menu and then fills the
 * resulting places with this room's pages and forms. BrevantProfile builds on that result and puts
 * the settings page first in main entry 9. Places are written as main entry and sub entry, and
 * later calls use the numbers that hold after the moves.
 */
#include "tvx/pages/target/target_table.h"

#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "tvx/hart/codecs.h"
#include "tvx/hart/families/level_layouts.h"
#include "tvx/hart/families/target_layouts.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/cancel_trim_dlg.h"
#include "tvx/pages/damping_display_dlg.h"
#include "tvx/pages/explain_options.h"
#include "tvx/pages/key_test_dlg.h"
#include "tvx/pages/print_header.h"
#include "tvx/plugin/field_text.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/self_test_dlg.h"
#include "tvx/pages/target/target_production_info_dlg.h"
#include "tvx/pages/target/target_pv_monitor_dlg.h"
#include "tvx/pages/target/target_pv_zero_dlg.h"
#include "tvx/pages/target/target_report_pages.h"
#include "tvx/pages/target/target_sensor_config_dlg.h"
#include "tvx/pages/target/target_settings_dlg.h"
#include "tvx/pages/target/target_units.h"
#include "tvx/pages/target/target_user_trim_dlg.h"
#include "tvx/pages/user_explain_dlg.h"

namespace tvx::pages::target {

namespace {

using R = hart::DeviceRecord;

}  // namespace

DeviceInfoListOptions DeviceListForm() {
    DeviceInfoListOptions o = level::DeviceListForm();
    using plugin::PageText;
    using Source = DeviceListSource;
    // The last two rows are replaced, counted from the end, so rows added at the front of the
    // level list do not disturb this. A list of fewer than two rows is left as it is.
    if (o.rows.size() >= 2) {
        o.rows[o.rows.size() - 2] = {PageText::Literal("靶号"), [](const Source& s) {
                                         return plugin::RecordText(s.record.nameplate.displacerNo);
                                     }};
        o.rows.back() = {PageText::Literal("密度"),
                         [](const Source& s) { return hart::FormatFloat(s.record.targetData.density, 3); }};
    }
    return o;
}

RangeUnitOptions RangeUnitForm() {
    RangeUnitOptions o = level::RangeUnitForm();
    // The flow units this room offers in place of the level units; the two volume units among them
    // are the ones FlowUnitConvert needs a density for.
    o.units = {kUnitKilogramPerHour, kUnitTonnePerHour, kUnitCubicMetrePerHour, kUnitLitrePerHour, kUnitSpecial};
    return o;
}

MaterialsOptions MaterialsForm() {
    MaterialsOptions o;
    o.lists = {{19018, 0, {0, 1}},    {19019, 1, {0, 1, 2}}, {19032, 2, {0, 1}}, {19042, 3, {0, 1}},
               {19043, 4, {0, 1}},    {19044, 5, {0, 1}},    {19045, 6, {0, 1, 2}}};
    o.fixedBytes = {0xFF, 0xFF, 0xFF, 0xFF};
    return o;
}

DampingDisplayOptions DampingDisplayForm() {
    // Positions are codes but for the totalized flow; any other byte shows
    // no selection and goes back as read.
    const auto list = [](std::vector<std::uint8_t> codes) {
        CodedList l{std::move(codes), -1, 0, true};
        l.focusAfterChoice = 0;
        return l;
    };
    DampingDisplayOptions o;
    o.characteristic = {{0, 1}, -1, 0, true};
    o.characteristic.focusAfterChoice = -1;
    // The fourth entry carries code 5, so choosing position 3 gives 5 and not 3. In the decimals
    // lists below, position and code are the same.
    o.firstVariable = list({0, 1, 2, 5});
    o.secondVariable = list({0, 1, 2, 5});
    o.firstDecimals = list({0, 1, 2, 3});
    o.secondDecimals = list({0, 1, 2, 3});
    return o;
}

CancelTrimOptions CancelTrimForm() {
    CancelTrimOptions o = level::CancelTrimForm();
    // The zero trim (bit 0x20) and the temperature calibration (bit 0x02) of
    // the level rows; no limit rows, so no box ticks another.
    o.rowBoxes = {kCancelZeroTrimBox, kCancelTemperatureBox};
    o.linkedTick.reset();
    o.unprotectedBoxes = {kCancelTemperatureBox};
    o.fillFromStateBlock = true;
    return o;
}

UserTrimOptions UserTrimForm() {
    UserTrimOptions o = level::UserTrimForm();
    // The capture options and the mode belong together: CaptureForm builds options for a poll of
    // variables, and the mode names that same kind of capture.
    o.capture = CaptureForm();
    o.captureMode = popups::CValueCaptureDlg::kVariablesMode;
    // The page converts the read-back itself and sends what stands.
    o.conversion = {};
    o.pointText = [](double value) { return std::isfinite(value) ? hart::FormatFloat(value, 3) : std::string(); };
    return o;
}

PvMonitorOptions PvMonitorForm() {
    PvMonitorOptions o = level::PvMonitorForm();
    o.pause = std::chrono::milliseconds(kMonitorPauseMs);
    // The codes stand in the order of the four texts that rowItems gives below, so both lists must
    // change together: position 1, the sensor value, has code 4.
    o.positionCodes = {1, 4, 3, 5};
    o.otherPositionCode = 4;
    o.startCodes = {1, 5};
    o.rowItems = [](int row, const hart::DeviceRecord&) -> std::vector<plugin::PageText> {
        using plugin::PageText;
        // Rows 0 and 1 have one fixed text each; every later row offers the four choices.
        switch (row) {
            case 0: return {PageText::Literal("主变量值")};
            case 1: return {PageText::Literal("电流值")};
            default:
                return {PageText::Literal("百分比"), PageText::Literal("传感器值"), PageText::Literal("温度值"),
                        PageText::Literal("累积流量")};
        }
    };
    return o;
}

popups::CaptureOptions CaptureForm(std::array<std::uint8_t, 4> variablesPoll) {
    return popups::VariablesCaptureOptions(variablesPoll);
}

// Base of two further forms, ShownDensityCompForm and SensorTempCompForm, so a change here reaches
// them unless they override the field. The sensor form replaces the medium, and both turn
// resetOnShow on.
DensityCompOptions DensityCompForm() {
    DensityCompOptions o;
    o.columns = 2;
    o.firstMask = 0xDD;
    o.medium = &TargetDensityMedium;
    o.resetOnShow = false;
    return o;
}

DensityCompOptions ShownDensityCompForm() {
    DensityCompOptions o = DensityCompForm();
    // This form names the data command to run when the page is shown, and the failure box is
    // turned off with it.
    o.showCommands = {kTargetDataCommand};
    o.showFailureBox = false;
    o.resetOnShow = true;
    return o;
}

// Number of pages under each of the nine main entries. It has to match the places Profile fills:
// entry 2 holds three pages after its moves, entry 7 two, and entry 9 runs up to 9.3.
std::vector<int> MenuSizes() { return {4, 3, 1, 3, 2, 3, 2, 1, 3}; }

plugin::MenuCaptions Captions() {
    // Keys of the map are main and sub entry. The pages Profile moves up one place keep the button
    // key of their old place: the one now at 2.2 came from 2.3 and uses IDC_BUTTON3.
    plugin::MenuCaptions c = level::Captions();
    c.entries[{2, 2}] = {.key = "IDC_BUTTON3"};
    c.entries[{2, 3}] = {.key = "IDC_BUTTON4"};
    c.entries[{4, 2}] = {.key = "IDC_BUTTON3"};
    c.entries[{4, 3}] = {.key = "IDC_BUTTON4"};
    c.entries[{7, 2}] = {.key = "IDC_BUTTON3"};
    return c;
}

const hart::ResponseDecoder<R>& Decoder() {
    // Built on the first call from a copy of the level decoder with this room's commands added,
    // then kept for the life of the program, so the pointer Profile stores stays valid.
    static const hart::ResponseDecoder<R> decoder = [] {
        hart::ResponseDecoder<R> d = level::Decoder();
        d.Add(hart::TargetLayouts<R>::kCommands);
        return d;
    }();
    return decoder;
}

// The order matters: the moves come first, and the calls after them address pages by their new
// places. SetOptions keeps the page class already there and changes its options, while ReplacePage
// puts in a whole new entry.
plugin::PluginProfile Profile(std::string_view modelWord, std::string printSection) {
    auto p = level::Profile(modelWord);
    p.AddResourceModule(std::string(kResourceModule));
    // The pages that move up one place, with their language sections.
    p.MovePage(2, 3, 2, 2);
    // 2.3 has just been vacated by the move above. In the opposite order the page from 2.4 would
    // be the one carried on to 2.2.
    p.MovePage(2, 4, 2, 3);
    p.MovePage(7, 3, 7, 2);
    p.SetMenu(MenuSizes());
    // Pages of the room's own, or the room's forms of the level pages.
    p.SetOptions(1, 4, DeviceListForm());
    p.SetOptions(2, 1, RangeUnitForm());
    p.ReplacePage(2, 2, {0, 0, CDampingDisplayDlg::kDialogId, "CDampingDlg", &plugin::MakePage<CDampingDisplayDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(DampingDisplayForm())});
    p.ReplacePage(3, 1, {0, 0, CPvMonitorDlg::kDialogId, "CPvMonitorDlg", &plugin::MakePage<CPvMonitorDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(PvMonitorForm())});
    p.ReplacePage(4, 2, {0, 0, CZeroTrimDlg::kDialogId, "CZeroTrimDlg", &plugin::MakePage<CZeroTrimDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(PvZeroOptions{})});
    p.ReplacePage(4, 3, {0, 0, CCancelTrimDlg::kDialogId, "CCancelTrimDlg", &plugin::MakePage<CCancelTrimDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(CancelTrimForm())});
    p.ReplacePage(6, 1, {0, 0, CMaterialsDlg::kDialogId, "CMaterialsDlg", &plugin::MakePage<CMaterialsDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(MaterialsForm())});
    p.ReplacePage(6, 2, {0, 0, CSelfTestDlg::kDialogId, "CSelfTestDlg", &plugin::MakePage<CSelfTestDlg>,
                         plugin::HideRule::WhenVisible});
    // The level room's three keys as its template lays them out (SPAN, MODE, ZERO).
    p.ReplacePage(6, 3, {0, 0, CKeyTestDlg::kDialogId, "CKeyTestDlg", &plugin::MakePage<CKeyTestDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(level::KeyTestForm())});
    p.ReplacePage(7, 1, {0, 0, CUserTrimDlg::kDialogId, "CUserTrimDlg", &plugin::MakePage<CUserTrimDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(UserTrimForm())});
    p.ReplacePage(7, 2, {0, 0, CUserExplainDlg::kDialogId, "CUserExplainDlg", &plugin::MakePage<CUserExplainDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(ExplainOptions{"USEREXPLAIN", 8})});
    p.ReplacePage(8, 1, {0, 0, CProductionInfoDlg::kDialogId, "CProductionInfoDlg",
                         &plugin::MakePage<CProductionInfoDlg>, plugin::HideRule::WhenVisible});
    // The print section is needed again for 5.2 just below, so it is not moved away here.
    p.ReplacePage(5, 1, {0, 0, CLinearityTestDlg::kDialogId, "CLinearityTestDlg", &plugin::MakePage<CLinearityTestDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(PrintHeaderForm(printSection))});
    p.SetOptions(5, 2, PrintHeaderForm(printSection));
    p.ReplacePage(9, 2, {0, 0, CSettingsDlg::kDialogId, "CSettingsDlg", &plugin::MakePage<CSettingsDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(SettingsForm())});
    // The sensor pages on the room's templates: 9.1 without the sensor part
    // on the 4700 mV drive, 9.3 for constant-current and constant-voltage
    // bridges.
    p.ReplacePage(9, 1, {0, 0, CSensorConfigDlg::kDialogId, "CSensorConfigDlg", &plugin::MakePage<CSensorConfigDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(SensorConfigForm())});
    p.SetOptions(9, 3, AutoConfigForm());
    p.captions = Captions();
    // Units and decoder are held as pointers to function statics, which outlive every profile.
    p.units = &UnitNames();
    p.decoder = &Decoder();
    return p;
}

// Differs from MenuSizes only in the last number: main entry 9 keeps a single page.
std::vector<int> SettingsFirstMenuSizes() { return {4, 3, 1, 3, 2, 3, 2, 1, 1}; }

SettingsOptions SettingsFirstSettingsForm() {
    SettingsOptions o = SettingsForm();
    // Makes CSettingsDlg leave AdcConfigSection out of the report, and with it the block and ADC
    // reads of that section.
    o.recordAdcSection = false;
    return o;
}

plugin::MenuCaptions SettingsFirstCaptions() {
    plugin::MenuCaptions c = Captions();
    c.entries.erase({9, 3});
    // The settings page takes the caption key of 9.2, the place it comes from; the entry for 9.3
    // goes because the menu no longer reaches it.
    c.entries[{9, 1}] = {.key = "IDC_BUTTON2"};
    c.noMainCaption = {"Not Found", true};
    c.noSubCaption = {"Not found", true};
    return c;
}

plugin::PluginProfile BrevantProfile(std::string_view modelWord, std::string printSection) {
    auto p = Profile(modelWord, std::move(printSection));
    // The settings in place of the sensor configuration; 9.3 leaves with the menu.
    p.MovePage(9, 2, 9, 1);
    // Must follow the move, since 9.1 held the sensor configuration page until then. Captions and
    // menu likewise replace what Profile set.
    p.SetOptions(9, 1, SettingsFirstSettingsForm());
    p.SetMenu(SettingsFirstMenuSizes());
    p.captions = SettingsFirstCaptions();
    return p;
}

}  // namespace tvx::pages::target
