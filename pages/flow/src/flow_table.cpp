/*
 * Builds the flow family's plug-in profile: which page sits at a menu position, and with what
 * options, captions, units and decoder. Profile starts from the level family's profile and
 * overrides it step by step, taking the options from the form functions. Where a page needs the
 * medium, its option callbacks share one object through a shared pointer: the read callbacks fill
 * it, and the rows or conversions use it later. Profile sets the hide rules for all pages at its
 * end, so that loop has to stay behind the last page change.
 */
#include "tvx/pages/flow/flow_table.h"

#include <chrono>
#include <limits>
#include <optional>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "tvx/hart/families/flow_layouts.h"
#include "tvx/pages/flow/flow_conversion.h"
#include "tvx/pages/flow/flow_linearity_test_dlg.h"
#include "tvx/pages/flow/flow_pv_monitor_dlg.h"
#include "tvx/pages/flow/flow_settings_dlg.h"
#include "tvx/pages/flow/flow_user_trim_dlg.h"
#include "tvx/pages/flow/production_info_dlg.h"
#include "tvx/pages/level/level_report_pages.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/loop_current_dlg.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/print_info_dlg.h"
#include "tvx/pages/range_setup_dlg.h"
#include "tvx/pages/self_test_dlg.h"
#include "tvx/pages/three_key_test_dlg.h"
#include "tvx/pages/zero_trim_dlg.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/pages/user_explain_dlg.h"
#include "ui/app.h"
#include "tvx/plugin/field_text.h"
#include "tvx/popups/transfer_dlg.h"
#include "tvx/popups/value_capture_dlg.h"

namespace tvx::pages::flow {

using plugin::HideRule;

namespace {

// Hidden by placing them at the page position: 1.3 to 4.2.
bool HiddenByPlacing(int button, int sub) {
    // Button and sub-entry become one number: 1.4 gives 14 and 4.2 gives 42, both inside, while
    // 5.1 gives 51, outside. The order holds only while `sub` stays below 10.
    const int position = button * 10 + sub;
    return position >= 13 && position <= 42;
}

}  // namespace

// One number for each button: the sixth, 3, stands for 6.1 to 6.3. It has to stay in step with the
// positions Profile sets up.
std::vector<int> MenuSizes() { return {4, 4, 1, 2, 2, 3, 2, 1, 1}; }

plugin::MenuCaptions Captions() {
    // Works on a copy of the level captions: 9.3 goes, since button 9 has one entry here, and 4.2
    // and 9.1 get other text keys.
    plugin::MenuCaptions c = level::Captions();
    c.entries.erase({9, 3});
    c.entries[{4, 2}] = {.key = "IDC_BUTTON3"};
    c.entries[{9, 1}] = {.key = "IDC_BUTTON2"};
    return c;
}

const hart::ResponseDecoder<hart::DeviceRecord>& Decoder() {
    // Built on the first call and kept until the program ends, since Profile stores its address.
    static const hart::ResponseDecoder<hart::DeviceRecord> decoder = [] {
        hart::ResponseDecoder<hart::DeviceRecord> d{hart::StandardDecodedCommands()};
        for (const auto& c : hart::FlowLayouts<hart::DeviceRecord>::kCommands) d.Add(c);
        return d;
    }();
    return decoder;
}

// The year byte counts from 1900: {100, 1, 9} gives 2000-01-09, and three zero bytes show as
// 1900-00-00.
std::string NameplateDateText(const std::array<std::uint8_t, 3>& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%d-%02d-%02d", date[0] + 1900, date[1], date[2]);
    return text;
}

namespace {

std::string MediumValueText(float value, const char* unit) { return flow::MediumValueText(value) + " " + unit; }

// A row listed only for medium `medium`.
DeviceListRow MediumRow(const char* title, std::shared_ptr<const ListedMedium> listed, std::uint8_t medium,
                        float ListedMedium::*value, const char* unit) {
    using plugin::PageText;
    // The value and the condition are looked up when the callbacks run, not here, so they see what
    // the read chain has put into `listed`. The member pointer picks the field, which lets liquid
    // and gas rows share value1 and value2.
    return {PageText::Literal(title),
            [listed, value, unit](const DeviceListSource&) { return MediumValueText((*listed).*value, unit); },
            [listed, medium](const DeviceListSource&) { return listed->medium == medium; }};
}

}  // namespace

std::vector<DeviceListRow> DeviceListRows(const std::shared_ptr<const ListedMedium>& listed) {
    using plugin::PageText;
    using Source = DeviceListSource;
    constexpr std::size_t kLevelRowsKept = 26;   // the standard rows and the inspector
    std::vector<DeviceListRow> rows = level::DeviceListRows();
    // level::DeviceListRows must give at least 26 rows: resize cuts a longer list but would fill a
    // shorter one with empty rows. A row inserted there before the cut shifts what is kept.
    rows.resize(kLevelRowsKept);
    rows.push_back({PageText::Literal("出厂日期"),
                    [](const Source& s) { return NameplateDateText(s.record.nameplate.manufactureDate); }});
    rows.push_back({PageText::Literal("安装日期"),
                    [](const Source& s) { return NameplateDateText(s.record.nameplate.installDate); }});
    rows.push_back({PageText::Literal("浮子号"),
                    [](const Source& s) { return plugin::RecordText(s.record.nameplate.displacerNo); }});
    rows.push_back({PageText::Literal("被测介质类型"), [listed](const Source&) -> std::string {
                        switch (listed->medium) {
                            case hart::kMediumLiquid: return "液体";
                            case hart::kMediumGas: return "气体";
                            default: return "未知";
                        }
                    }});
    // A liquid lists the first two of these five rows, a gas the last three, and an unknown type
    // none. value1 is a density in both cases, but in different units.
    rows.push_back(MediumRow("被测液体密度：", listed, hart::kMediumLiquid, &ListedMedium::value1, "g/cm3"));
    rows.push_back(MediumRow("浮子密度：", listed, hart::kMediumLiquid, &ListedMedium::value2, "g/cm3"));
    rows.push_back(MediumRow("被测气体密度：", listed, hart::kMediumGas, &ListedMedium::value1, "kg/m3"));
    rows.push_back(MediumRow("被测气体压力：", listed, hart::kMediumGas, &ListedMedium::value2, "MPA"));
    rows.push_back(MediumRow("被测气体温度：", listed, hart::kMediumGas, &ListedMedium::value3, "Kelvin"));
    return rows;
}

DeviceInfoListOptions DeviceListForm() {
    // Kept with the page's options, so a failed read lists what the last
    // good one found.
    const auto listed = std::make_shared<ListedMedium>();
    DeviceInfoListOptions o;
    for (int command : {0, 12, 13, 14, 15, 16, 162, 172}) o.chain.push_back(DeviceListRead::Command(command));
    DeviceListRead first = DeviceListRead::Command(hart::FlowLayouts<hart::DeviceRecord>::kReadMedium);
    // The selector only serves to get a reply: this read's `taken` keeps the type and leaves the
    // values alone.
    first.request = [](const hart::DeviceRecord&) { return std::vector<std::uint8_t>{hart::kMediumLiquid}; };
    first.taken = [listed](const hart::DeviceRecord& r) { listed->medium = r.mediumRecord.mediumType; };
    DeviceListRead second = DeviceListRead::Command(hart::FlowLayouts<hart::DeviceRecord>::kReadMedium);
    // Built when the read is due, after the first read has stored the type; a byte fixed here
    // would carry whatever `listed` held when the form was made.
    second.request = [listed](const hart::DeviceRecord&) { return std::vector<std::uint8_t>{listed->medium}; };
    second.taken = [listed](const hart::DeviceRecord& r) {
        listed->value1 = r.mediumRecord.value1;
        listed->value2 = r.mediumRecord.value2;
        listed->value3 = r.mediumRecord.value3;
    };
    // Order matters: the second medium read asks for the type that the first one stored.
    o.chain.push_back(std::move(first));
    o.chain.push_back(std::move(second));
    o.blocksAfter = {CDeviceInfoListDlg::kFirmwareBlock};
    o.blocksAfterFailure = true;
    o.rows = DeviceListRows(listed);
    return o;
}

RangeUnitOptions RangeUnitForm() {
    RangeUnitOptions o;
    // kUnitNormalCubicMetrePerHour and kUnitSpecial have no row of their own in
    // flow_conversion.cpp, so flows in them pass unconverted.
    o.units = {kUnitCubicMetrePerHour, kUnitTonPerHour, kUnitLitrePerHour, kUnitKgPerHour,
               kUnitNormalCubicMetrePerHour, kUnitStandardFlow, kUnitGramPerHour, kUnitKgPerMinute,
               kUnitCubicMetrePerMinute, kUnitLitrePerMinute, kUnitSpecial};
    o.firstItemKey = 4001;
    o.lowerLimitKeepsSign = true;
    // The level family's refusal: "更新失败" as a warning, and no reads
    // after a refused unit change.
    o.unitChangeFailure = {plugin::PageText::Literal(CRangeSetupDlg::kUnitChangeFailedText),
                           plugin::PageText::Literal(level::kWarningCaption), ui::kMbIconWarning};
    o.readsAfterRefusedUnit = false;
    return o;
}

DampingDisplayOptions DampingDisplayForm() {
    // Builds the list for one variable. A code is also the offset from the first key: codes 0, 1,
    // 2 and 5 from 1001 use IDC_LIST1001, 1002, 1003 and 1006, so codes and keys have to change
    // together.
    const auto variables = [](int firstKey) {
        CodedList l{{0, 1, 2, 5}, -1, 0, true};
        for (int key : {firstKey, firstKey + 1, firstKey + 2, firstKey + 5})
            l.itemKeys.push_back("IDC_LIST" + std::to_string(key));
        return l;
    };
    DampingDisplayOptions o;
    o.characteristic = {{0, 1}, -1, 0};
    o.characteristic.itemKeys = {"IDC_LIST2001", "IDC_LIST2002"};
    o.characteristicWritable = false;
    o.firstVariable = variables(1001);
    o.secondVariable = variables(3001);
    o.firstDecimals = {{0, 1, 2, 3}, 0, 0};
    o.secondDecimals = {{0, 1, 2, 3}, 0, 0};
    return o;
}

WriteProtectOptions WriteProtectForm() {
    constexpr int kAlarmList = 19019;
    WriteProtectOptions o;
    o.alarmLimits = AlarmLimitGroup{.lowerUnitForBoth = true};
    // The braces make a list holding this one id; parentheses would make 19019 zeros.
    o.protectedControls = std::vector<int>{kAlarmList};
    return o;
}

PvMonitorOptions PvMonitorForm() {
    PvMonitorOptions o;
    o.pause = std::chrono::milliseconds(kMonitorPauseMs);
    o.primaryGraphStatic = 19137;
    o.currentGraphStatic = 19136;
    // Codes go with the keys in rowItems: code 4 with IDC_LIST1005 and code 7 with IDC_LIST1008,
    // while 3 and IDC_LIST1004 are left out of both. An item added to one needs its partner at the
    // same position in the other.
    o.positionCodes = {0, 1, 2, 4, 5, 6, 7};
    o.startCodes = {1, 4};
    o.rowItems = [](int row, const hart::DeviceRecord&) {
        std::vector<plugin::PageText> items;
        // The first two rows offer four items, the same as the first four of the longer list, so
        // one set of position codes fits both lengths.
        const std::vector<int> keys = row < 2 ? std::vector<int>{1001, 1002, 1003, 1005}
                                              : std::vector<int>{1001, 1002, 1003, 1005, 1006, 1007, 1008};
        for (int key : keys) items.push_back(plugin::PageText::Key("", "IDC_LIST" + std::to_string(key)));
        return items;
    };
    o.refillEachShow = true;
    o.fixedRowPositions = std::array<int, 2>{2, 0};
    return o;
}

// Changes `inputs` only after all three exchanges worked. A failure at any step leaves the earlier
// inputs whole, which ZeroTrimForm relies on.
bool ReadMediumInputs(FlowInputs& inputs) {
    constexpr int kSteps = 3;
    constexpr int kReadMedium = hart::FlowLayouts<hart::DeviceRecord>::kReadMedium;
    hart::StartProgress(kSteps);
    // HART command 1 reads the primary variable with its unit and takes no data, hence the length
    // of 0.
    hart::SetRequestLength(0);
    if (!hart::RunHartCommand(1)) return false;
    hart::SetRequestLength(1);
    hart::SetRequestByte(0, hart::kMediumLiquid);
    if (!hart::RunHartCommand(kReadMedium)) return false;
    hart::SetRequestLength(1);
    // The type comes from the reply just received, so it has to be put into the request before the
    // next command replaces the record.
    hart::SetRequestByte(0, hart::PluginTransport().Record().mediumRecord.mediumType);
    if (!hart::RunHartCommand(kReadMedium)) return false;
    inputs.Take(hart::PluginTransport().Record().mediumRecord);
    return true;
}

namespace {

// A flow without a conversion, as the calibration pages' steps carry it.
double FlowOrNan(std::optional<float> flow) {
    // The conversion callbacks return a plain double, so a missing flow travels as NaN; a 0 would
    // look like a real flow.
    return flow ? static_cast<double>(*flow) : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

ZeroTrimOptions ZeroTrimForm() {
    // Held with the page's options: a failed read keeps the last good inputs.
    const auto inputs = std::make_shared<FlowInputs>();
    ZeroTrimOptions o;
    // The three callbacks share one FlowInputs: readOnShow fills it and both conversions use it,
    // so a flow shown and then stored goes by the same medium.
    o.conversion.toShown = [inputs](int unit, double flow, const plugin::ConversionInputs&) {
        return FlowOrNan(FromCalibrationFlow(unit, static_cast<float>(flow), *inputs));
    };
    o.conversion.toStored = [inputs](int unit, double flow, const plugin::ConversionInputs&) {
        return FlowOrNan(ToCalibrationFlow(unit, static_cast<float>(flow), *inputs));
    };
    o.specialUnitRule = false;
    o.specialUnitRefusesZero = false;
    // This page closes with block 254, unlike the key mode of the settings page, which closes with
    // 255.
    o.closingBlocks = {254};
    o.unitLabel = [](const hart::DeviceRecord& r) { return std::string(UnitName(r.pvUnit)); };
    o.readOnShow = [inputs] {
        if (ReadMediumInputs(*inputs)) return 1;
        plugin::ShowReadFailure();
        return 0;
    };
    o.unconvertedText = kInvalidMediumText;
    return o;
}

MaterialsOptions MaterialsForm() {
    MaterialsOptions o;
    // An entry holds the list's control, its position in the record and the codes it offers.
    // Positions 0, 1, 2 and 5 to 8 are here and fixedRecordBytes names 3, 4, 9 and 10, so together
    // they cover 0 to 10 without overlap; moving one means checking both.
    o.lists = {
        {19043, 0, {12, 13}},                                   // measuring-tube material
        {19044, 1, {0, 2, 3, 4, 251, 252}},                     // measuring-tube type
        {19045, 2, {10, 11, 12, 13, 251}},                      // explosion protection
        {19018, 5, {2, 3, 4, 5, 6, 7, 8}},                      // mounting style
        {19019, 6, {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                    13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},   // nominal pressure
        {19032, 7, {2, 3, 5}},                                  // medium temperature
        {19042, 8, {1, 2, 251, 252, 253}},                      // connection
    };
    o.fixedRecordBytes = {{3, 1}, {4, 2}, {9, 1}, {10, 2}};
    o.writeFailure = plugin::PageBox{plugin::PageText::Key("WARING", "IDW_WARING1"),
                                     plugin::PageText::Key("WARING", "IDW_WARNTITLE"), 0, plugin::BoxForm::Plugin};
    return o;
}

PrintHeaderOptions PrintHeaderForm() {
    PrintHeaderOptions o = level::PrintHeaderForm("");
    o.section = "PRINT";
    std::vector<int> edits;
    // Two runs of control ids, 19007 to 19016 and 19055 to 19059, make fifteen edits. A control
    // renumbered out of its run would drop out of the list unnoticed.
    for (int id = 19007; id <= 19016; ++id) edits.push_back(id);
    for (int id = 19055; id <= 19059; ++id) edits.push_back(id);
    o.editCursorControls = std::move(edits);
    return o;
}

KeyTestOptions KeyTestForm() {
    KeyTestOptions o;
    o.releaseLampsOnShow = true;
    return o;
}

popups::CaptureOptions CaptureForm() { return popups::OneAfterAnotherCaptureOptions(); }

UserTrimOptions UserTrimForm() {
    // The level form's first eleven rows and five more.
    constexpr std::array<UserTrimRow, 5> kMoreRows{{{19064, 19085, 19080},
                                                   {19065, 19086, 19081},
                                                   {19066, 19087, 19082},
                                                   {19067, 19088, 19083},
                                                   {19068, 19089, 19133}}};
    UserTrimOptions o = level::UserTrimForm();
    o.capture = CaptureForm();
    // Appended behind the level rows, so points 12 to 16 use them. The last row's third id, 19133,
    // lies outside the run 19080 to 19083, so the ids cannot be worked out by counting up.
    o.rows.insert(o.rows.end(), kMoreRows.begin(), kMoreRows.end());
    // The standard flows go through the page's medium factor, not a unit pair.
    o.conversion = {};
    o.mostReadPoints = kMostUserTrimPoints;
    o.pointFile = UserTrimPointFile{"DEMARCATEFLUX", kMostUserTrimPoints};
    // The limits start at the range.
    o.spreadPreset.reset();
    o.specialUnitText = kUserTrimSpecialUnitText;
    // A read-back only disables the point fields: the count, the count field
    // and the limits keep what they showed; a count leaves the focus.
    o.readStart = UserTrimReadStart::PointFields;
    o.countFocusesFirstStandard = false;
    // A flow without a medium factor shows as an empty field.
    o.pointText = [](double value) { return std::isfinite(value) ? hart::FormatFloat(value, 3) : std::string(); };
    return o;
}

// SetOptions keeps the level family's page and gives it other options; ReplacePage puts in an
// entry with its own dialog, factory and options. Positions named in neither, such as 1.1 to 1.3,
// come from level::Profile.
plugin::PluginProfile Profile(std::string_view modelWord) {
    auto p = level::Profile(modelWord);
    p.AddResourceModule(std::string(kResourceModule));
    p.SetMenu(MenuSizes());
    p.captions = Captions();
    // The address of a function-local static, which lives until the program ends, so the profile
    // can be passed around without losing its table.
    p.units = &UnitNames();
    p.decoder = &Decoder();

    // A call to DeviceListForm makes a new ListedMedium, so two profiles do not share the medium
    // they list.
    p.SetOptions(1, 4, DeviceListForm());
    p.SetOptions(2, 1, RangeUnitForm());
    p.SetOptions(2, 2, popups::OneAfterAnotherTransferOptions());
    p.SetOptions(2, 3, DampingDisplayForm());
    p.SetOptions(2, 4, WriteProtectForm());
    // The hide rules given here and in the entries below are overwritten by the loop at the end.
    p.ReplacePage(3, 1, {0, 0, CPvMonitorDlg::kDialogId, "CPvMonitorDlg", &plugin::MakePage<flow::CPvMonitorDlg>,
                         HideRule::ByPlacing, plugin::PageOptions::Of(PvMonitorForm())});
    // 4.1: the standard page on its own template with its own messages.
    plugin::PageEntry loop{0, 0, CLoopCurrentDlg::kDialogId, "CLoopCurrentDlg", &plugin::MakePage<CLoopCurrentDlg>};
    loop.templateModule = std::string(plugin::kPagesResourceModule);
    p.ReplacePage(4, 1, std::move(loop));
    // 4.2: the Lumvar family's zero trim in flow units, with the texts of its 4.3.
    plugin::PageEntry zero{0, 0, CZeroTrimDlg::kDialogId, "CZeroTrimDlg", &plugin::MakePage<CZeroTrimDlg>,
                           HideRule::ByPlacing, plugin::PageOptions::Of(ZeroTrimForm())};
    zero.templateModule = std::string(plugin::kLumvarResourceModule);
    zero.section = "IDD_DIALOG4_3";
    p.ReplacePage(4, 2, std::move(zero));
    // The family's own pages, where the level family has others.
    p.ReplacePage(5, 1, {0, 0, CLinearityTestDlg::kDialogId, "CLinearityTestDlg", &plugin::MakePage<CLinearityTestDlg>,
                         HideRule::WhenVisible, plugin::PageOptions::Of(PrintHeaderForm())});
    p.ReplacePage(5, 2, {0, 0, CPrintInfoDlg::kDialogId, "CPrintInfoDlg", &plugin::MakePage<CPrintInfoDlg>,
                         HideRule::WhenVisible, plugin::PageOptions::Of(PrintHeaderForm())});
    p.ReplacePage(6, 1, {0, 0, CMaterialsDlg::kDialogId, "CMaterialsDlg", &plugin::MakePage<CMaterialsDlg>,
                         HideRule::WhenVisible, plugin::PageOptions::Of(MaterialsForm())});
    plugin::PageEntry selfTest{0, 0, CSelfTestDlg::kDialogId, "CSelfTestDlg", &plugin::MakePage<CSelfTestDlg>};
    selfTest.section = "IDD_DIALOG6_2_001";
    p.ReplacePage(6, 2, std::move(selfTest));
    plugin::PageEntry keys{0, 0, CThreeKeyTestDlg::kDialogId, "CThreeKeyTestDlg", &plugin::MakePage<CThreeKeyTestDlg>,
                           HideRule::WhenVisible, plugin::PageOptions::Of(KeyTestForm())};
    keys.templateModule = std::string(plugin::kLumvarResourceModule);
    p.ReplacePage(6, 3, std::move(keys));
    plugin::PageEntry userTrim{0, 0, CUserTrimDlg::kDialogId, "CUserTrimDlg", &plugin::MakePage<flow::CUserTrimDlg>,
                               HideRule::WhenVisible, plugin::PageOptions::Of(UserTrimForm())};
    userTrim.section = "IDD_DIALOG7_1_001";
    p.ReplacePage(7, 1, std::move(userTrim));
    // Has to be in place before Find(7, 2) below takes the entry to clear its section.
    p.ReplacePage(7, 2, {0, 0, CUserExplainDlg::kDialogId, "CUserExplainDlg", &plugin::MakePage<CUserExplainDlg>});
    p.ReplacePage(8, 1, {0, 0, CProductionInfoDlg::kDialogId, "CProductionInfoDlg", &plugin::MakePage<CProductionInfoDlg>,
                         HideRule::WhenVisible, plugin::PageOptions::Of(ProductionInfoOptions{})});
    // CSettingsDlg means the flow class here, since the nearer namespace hides
    // pages::CSettingsDlg; SettingsForm is likewise this family's, with the cut-off limits 3 and
    // 20.
    plugin::PageEntry settings{0, 0, CSettingsDlg::kDialogId, "CSettingsDlg", &plugin::MakePage<CSettingsDlg>,
                               HideRule::WhenVisible, plugin::PageOptions::Of(SettingsForm())};
    settings.templateModule = std::string(kResourceModule);
    settings.section = "IDD_DIALOG9_2_001";
    p.ReplacePage(9, 1, std::move(settings));
    // Not the level family's 7.2: it reads its position's section, not the
    // one the level entry names.
    p.Find(7, 2)->section.clear();

    // Goes by position alone: 3.1 gives 31 and ends with ByPlacing, 6.1 gives 61 and ends with
    // WhenVisible, whatever the entry said before.
    for (plugin::PageEntry& e : p.pages)
        e.hide = HiddenByPlacing(e.button, e.sub) ? HideRule::ByPlacing : HideRule::WhenVisible;
    return p;
}

}  // namespace tvx::pages::flow
