/*
 * Builds the plug-in profile of a temperature instrument from one model word: menu sizes, page
 * table, captions, unit table and decoder. Small form functions fill the option struct of one page
 * at a time, PageTable sets them in place by button and sub-button, and Profile puts the parts
 * together. Pages 1.1 and 7.1 share one version byte through a shared pointer, which VersionByte
 * fetches back out of a finished profile. SetRevisionLimit and SetModelName rework options already
 * in the table, so they belong after Profile.
 */
#include "tvx/pages/temperature/temperature_table.h"

#include <utility>

#include "tvx/pages/configure_options.h"
#include "tvx/pages/damping_display_dlg.h"
#include "tvx/pages/device_info_dlg.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/explain_options.h"
#include "tvx/pages/loop_current_dlg.h"
#include "tvx/pages/poll_address_dlg.h"
#include "tvx/pages/print_info_dlg.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/range_setup_dlg.h"
#include "tvx/pages/self_test_dlg.h"
#include "tvx/pages/tag_date_dlg.h"
#include "tvx/pages/tag_date_options.h"
#include "tvx/pages/temperature/factory_trim_dlg.h"
#include "tvx/pages/temperature/sensor_config_dlg.h"
#include "tvx/pages/temperature/temperature_linearity_test_dlg.h"
#include "tvx/pages/temperature/temperature_pv_monitor_dlg.h"
#include "tvx/pages/temperature/temperature_settings_dlg.h"
#include "tvx/pages/temperature/temperature_user_trim_dlg.h"
#include "tvx/pages/three_key_test_dlg.h"
#include "tvx/pages/user_explain_dlg.h"
#include "tvx/pages/write_protect_dlg.h"

namespace tvx::pages::temperature {

using plugin::HideRule;
using plugin::PageEntry;
using plugin::PageOptions;
using plugin::PageText;

namespace {

// Message keys of the plug-in's warning section.
constexpr int kCaptionKey = 1;
constexpr int kErrorCaptionKey = 2;
constexpr int kDateRefusalKey = 14;
constexpr int kAssemblyRefusalKey = 15;
constexpr int kUnitChangeFailedKey = 16;
constexpr int kResistorRefusedKey = 17;
constexpr int kTrimFailedKey = 18;
constexpr int kTestCurrentRefusedKey = 19;
constexpr int kModesLeftKey = 20;

// Held as a literal, like its English partner in Captions, because the text has to be available
// when the language file is not.
constexpr const char* kNoLanguageFileChinese = "没有找到程序文本库文件，程序将无法正常显示!";

// The pages whose texts stand in a section of their own name.
struct NamedSection {
    // Matched against the fields of the same names in PageEntry; both have to agree for the
    // section to apply.
    int button, sub;
    const char* section;
};
// The section cannot be computed from button and sub-button: page 6.1 takes its texts from a
// section numbered 6_2, and page 2.2 from one numbered 2_3.
constexpr NamedSection kNamedSections[] = {
    {5, 1, "IDD_DIALOG5_1_001"}, {5, 2, "IDD_DIALOG5_2_001"}, {6, 1, "IDD_DIALOG6_2_001"},
    {7, 1, "IDD_DIALOG7_1_001"}, {9, 1, "IDD_DIALOG9_1_001"},
    // Menu 2 stands one entry before the sections of its texts.
    {2, 2, "IDD_DIALOG2_3"}, {2, 3, "IDD_DIALOG2_4"},
};

// The options the entry holds, changed by `change`.
template <class Options, class Change>
void ChangeOptions(plugin::PluginProfile& p, int button, int sub, Change change) {
    const PageEntry* entry = p.Find(button, sub);
    // A copy is changed and written back, so settings that `change` leaves alone keep their
    // values. If the profile has no such page, the change starts from default options.
    Options options = entry ? entry->options.Get<Options>() : Options{};
    change(options);
    p.SetOptions(button, sub, std::move(options));
}

// Page 1.4's rows: the standard ones with the model name and the two
// revisions by their nibbles.
std::vector<DeviceListRow> DeviceListRows(ModelNameFn name) {
    // Only the value functions of rows 1, 4 and 5 are replaced; the other rows stay standard. at()
    // throws if the standard list is ever too short, where plain indexing would write out of
    // bounds.
    std::vector<DeviceListRow> rows = CDeviceInfoListDlg::StandardRows();
    // Takes a pointer to a record field, so one lambda serves both revisions. The inner lambda
    // copies that pointer and can outlive this call.
    const auto revision = [](std::uint8_t hart::DeviceRecord::*field) {
        return [field](const DeviceListSource& s) { return CDeviceInfoListDlg::FirmwareText(s.record.*field); };
    };
    // The row owns the name function and calls it with the record being listed, so the name may
    // depend on what the instrument answered.
    rows.at(1).value = [name = std::move(name)](const DeviceListSource& s) { return name(s.record); };
    rows.at(4).value = revision(&hart::DeviceRecord::softwareRevision);
    rows.at(5).value = revision(&hart::DeviceRecord::hardwareRevision);
    return rows;
}

DeviceInfoListOptions DeviceListForm(ModelNameFn name) {
    DeviceInfoListOptions o;
    o.blocksAfter = {kVersionBlock};
    o.blocksAfterFailure = false;
    o.rows = DeviceListRows(std::move(name));
    return o;
}

// The two refusals have their own texts but share one caption, key 1.
TagDateOptions TagDateForm(std::string_view model) {
    TagDateOptions o;
    o.dateRefusal = WarnText(model, kDateRefusalKey);
    o.assemblyRefusal = WarnText(model, kAssemblyRefusalKey);
    o.refusalCaption = WarnText(model, kCaptionKey);
    o.refusalBox = plugin::BoxForm::Plugin;
    return o;
}

LoopCurrentOptions LoopCurrentForm(std::string_view model) {
    // The captured view is used only while this function runs, so the model word need not be
    // copied here.
    const auto box = [model](int text, int caption) {
        return plugin::PageBox{WarnText(model, text), WarnText(model, caption), 0, plugin::BoxForm::Plugin};
    };
    LoopCurrentOptions o;
    // Leaving calibration and leaving the current test share message 20; a new wording in the
    // language file changes both.
    o.calibrationLeft = box(kModesLeftKey, kCaptionKey);
    o.testLeft = box(kModesLeftKey, kCaptionKey);
    o.resistor = box(kResistorRefusedKey, kCaptionKey);
    // The trim failure and the test current carry the error caption, key 2, while the three boxes
    // above carry key 1.
    o.trimFailed = box(kTrimFailedKey, kErrorCaptionKey);
    o.testCurrent = box(kTestCurrentRefusedKey, kErrorCaptionKey);
    return o;
}

// Page 3.1: every 500 ms, 800 ms before a stop waits for the poll; the
// graphs over 19161 and 19162; rows 3 and 4 by code 0 to 6, their lists
// made at every show for the sensor read.
PvMonitorOptions PvMonitorForm() {
    constexpr int kRowThreeValue = 19030;
    PvMonitorOptions o;
    o.pause = kMonitorPause;
    o.stopPause = kMonitorStopPause;
    o.primaryGraphStatic = 19161;
    o.currentGraphStatic = 19162;
    o.positionCodes = {0, 1, 2, 3, 4, 5, 6};
    o.noSelectionCode = CPvMonitorDlg::kNoSelectionCode;
    o.startCodes = {1, 3};
    o.rowItems = &CPvMonitorDlg::RowItems;
    o.refillEachShow = true;
    o.rowUnits = {"%", "degC"};
    // A choice in either row puts the focus on the same control, the value of row 3, which also
    // gets it after a show.
    o.focusAfterChoice = {kRowThreeValue, kRowThreeValue};
    o.focusAfterShow = kRowThreeValue;
    return o;
}

// Page 2.1: the temperature units of the range (degC, degF, degR, K, mV,
// ohm), read with 14 and 15; a failed unit change in the plug-in's box.
RangeUnitOptions RangeForm(std::string_view model) {
    RangeUnitOptions o;
    o.units = {kDegC, kDegF, kDegR, kKelvin, kMillivolt, kOhm};
    o.firstItemKey = 2001;
    o.readCommands = {14, 15};
    o.unitChangeFailure = {WarnText(model, kUnitChangeFailedKey), WarnText(model, kCaptionKey), 0,
                           plugin::BoxForm::Plugin};
    // A sensor lower limit just below zero shows "-0.000".
    o.lowerLimitKeepsSign = true;
    return o;
}

// Page 2.2 with the local display: the one output characteristic (linear),
// the three display variables and the decimals 0 to 3.
DampingDisplayOptions DampingDisplayForm() {
    DampingDisplayOptions o;
    o.characteristic = {{0}, -1, 0, false, {"IDC_LIST2001"}};
    // Both display variables offer the codes 0 to 2, but each has its own list keys, 1001 to 1003
    // here and 3001 to 3003 below.
    o.firstVariable = {{0, 1, 2}, -1, 0, true, {"IDC_LIST1001", "IDC_LIST1002", "IDC_LIST1003"}};
    o.firstDecimals = {{0, 1, 2, 3}, 0, 0};
    o.secondVariable = {{0, 1, 2}, -1, 0, true, {"IDC_LIST3001", "IDC_LIST3002", "IDC_LIST3003"}};
    o.secondDecimals = {{0, 1, 2, 3}, 0, 0};
    return o;
}

// Page 2.3: the alarm-limit group with each limit's unit name.
WriteProtectOptions WriteProtectForm() {
    WriteProtectOptions o;
    o.alarmLimits = AlarmLimitGroup{19007, 19008, 19024, 19025};
    o.readCommands = {15, 162};
    return o;
}

// The keys of 2.2, 2.3 and 6.1 run one ahead of the sub-button, the same shift as in
// kNamedSections. If one of these pages moves in the menu, both places have to follow.
plugin::MenuCaptions Captions(std::string_view model) {
    plugin::MenuCaptions c;
    c.entries[{2, 2}] = {.key = "IDC_BUTTON3"};
    c.entries[{2, 3}] = {.key = "IDC_BUTTON4"};
    c.entries[{6, 1}] = {.key = "IDC_BUTTON2"};
    c.entries[{6, 2}] = {.key = "IDC_BUTTON3"};
    // This entry has a fixed caption instead of a key.
    c.entries[{8, 1}] = {.fixed = kFactoryCalCaption};
    c.noMainCaption.padded = true;
    c.noSubCaption.padded = true;
    c.missingLanguageFile[0] = {kNoLanguageFileChinese, "警告"};
    // The model word is copied into a string because a view cannot be joined with +. For "Lorvane"
    // the text names the file "Lorvane_EN.INI".
    c.missingLanguageFile[1] = {"Cannot find \"" + std::string(model) + "_EN.INI\" file.", "Warning"};
    return c;
}

}  // namespace

// One count for each main button, from button 1 on. The counts add up to 18 and must match the
// rows of PageTable: button 1 has pages 1.1 to 1.4, hence 4.
std::vector<int> MenuSizes() { return {4, 3, 1, 1, 2, 2, 2, 1, 2}; }

std::string WarnSection(std::string_view modelWord) { return std::string(modelWord) + "WARNSTRING"; }

// The model word stands in both the section and the key: "Lorvane" with n = 14 gives the key
// "LorvaneSTRING14" in the section "LorvaneWARNSTRING".
PageText WarnText(std::string_view modelWord, int n) {
    return PageText::Key(WarnSection(modelWord), std::string(modelWord) + "STRING" + std::to_string(n));
}

std::vector<PageEntry> PageTable(std::string_view modelWord, std::shared_ptr<std::uint8_t> versionByte) {
    DeviceInfoOptions info;
    // The starting limit; SetRevisionLimit can replace it later.
    info.softwareRevisionLimit = kRevisionLimit;
    info.blockAfterRead = kVersionBlock;
    // Copies the pointer, not the byte. The trim form below receives the same pointer, so a
    // version stored through page 1.1 is seen by the captures of page 7.1.
    info.blockByte = versionByte;
    // An owned string, because the lambda of page 1.4 captures it and lives on in the table after
    // the caller's view may have ended.
    const std::string model(modelWord);
    const HideRule hide = HideRule::WhenVisible;
    std::vector<PageEntry> table{
        {1, 1, CDeviceInfoDlg::kDialogId, "CDeviceInfoDlg", &plugin::MakePage<CDeviceInfoDlg>, hide,
         PageOptions::Of(std::move(info))},
        {1, 2, CPollAddressDlg::kDialogId, "CPollAddressDlg", &plugin::MakePage<CPollAddressDlg>, hide},
        {1, 3, CTagDateDlg::kDialogId, "CTagDateDlg", &plugin::MakePage<CTagDateDlg>, hide,
         PageOptions::Of(TagDateForm(modelWord))},
        {1, 4, CDeviceInfoListDlg::kDialogId, "CDeviceInfoListDlg", &plugin::MakePage<CDeviceInfoListDlg>, hide,
         PageOptions::Of(DeviceListForm([model](const hart::DeviceRecord&) { return model; }))},
        {2, 1, CRangeSetupDlg::kDialogId, "CRangeSetupDlg", &plugin::MakePage<CRangeSetupDlg>, hide,
         PageOptions::Of(RangeForm(modelWord))},
        {2, 2, CDampingDisplayDlg::kDialogId, "CDampingDisplayDlg", &plugin::MakePage<CDampingDisplayDlg>, hide,
         PageOptions::Of(DampingDisplayForm())},
        {2, 3, CWriteProtectDlg::kDialogId, "CWriteProtectDlg", &plugin::MakePage<CWriteProtectDlg>, hide,
         PageOptions::Of(WriteProtectForm())},
        {3, 1, CPvMonitorDlg::kDialogId, "CPvMonitorDlg", &plugin::MakePage<CPvMonitorDlg>, hide,
         PageOptions::Of(PvMonitorForm())},
        {4, 1, CLoopCurrentDlg::kDialogId, "CLoopCurrentDlg", &plugin::MakePage<CLoopCurrentDlg>, hide,
         PageOptions::Of(LoopCurrentForm(modelWord))},
        {5, 1, CLinearityTestDlg::kDialogId, "CLinearityTestDlg", &plugin::MakePage<CLinearityTestDlg>, hide,
         PageOptions::Of(PrintForm(modelWord))},
        {5, 2, CPrintInfoDlg::kDialogId, "CPrintInfoDlg", &plugin::MakePage<CPrintInfoDlg>, hide,
         PageOptions::Of(PrintForm(modelWord))},
        {6, 1, CSelfTestDlg::kDialogId, "CSelfTestDlg", &plugin::MakePage<CSelfTestDlg>, hide},
        {6, 2, CThreeKeyTestDlg::kDialogId, "CThreeKeyTestDlg", &plugin::MakePage<CThreeKeyTestDlg>, hide,
         PageOptions::Of(KeyTestOptions{})},
        {7, 1, CUserTrimDlg::kDialogId, "CUserTrimDlg", &plugin::MakePage<CUserTrimDlg>, hide,
         PageOptions::Of(UserTrimForm(versionByte))},
        {7, 2, CUserExplainDlg::kDialogId, "CUserExplainDlg", &plugin::MakePage<CUserExplainDlg>, hide,
         PageOptions::Of(ExplainOptions{"USEREXPLAIN", 8})},
        {8, 1, CFactoryTrimDlg::kDialogId, "CFactoryTrimDlg", &plugin::MakePage<CFactoryTrimDlg>, hide},
        {9, 1, CSensorConfigDlg::kDialogId, "CSensorConfigDlg", &plugin::MakePage<CSensorConfigDlg>, hide,
         PageOptions::Of(SensorConfigOptions{})},
        {9, 2, CSettingsDlg::kDialogId, "CSettingsDlg", &plugin::MakePage<CSettingsDlg>, hide,
         PageOptions::Of(SettingsForm())},
    };
    // A second pass sets the sections, which keeps the rows above free of them. Seven of the 18
    // pages match; the others keep the section they were built with.
    for (PageEntry& e : table)
        for (const NamedSection& n : kNamedSections)
            if (e.button == n.button && e.sub == n.sub) e.section = n.section;
    return table;
}

plugin::PluginProfile Profile(std::string_view modelWord) {
    plugin::PluginProfile p;
    p.modelWord = modelWord;
    p.subButtons = MenuSizes();
    // The byte starts at 0, which CaptureVariable takes as old firmware, so until a version is
    // stored a normal capture polls variable 2.
    p.pages = PageTable(modelWord, std::make_shared<std::uint8_t>(0));
    p.resourceModules = {std::string(kResourceModule), std::string(plugin::kPagesResourceModule), "framework"};
    p.captions = Captions(modelWord);
    // Units() returns a function-local static, so the pointer stays valid however long the profile
    // lives.
    p.units = &Units();
    // With Apart, a factory block such as 27 goes into the factory fields and changes only the
    // block number of the calibration block, leaving its flags and values as they were.
    p.decoder = &Decoder(FactoryBlocks::Apart);
    return p;
}

// The other options of page 1.1 survive, among them the shared version byte; replacing them with
// fresh options would cut the trim page off from it.
void SetRevisionLimit(plugin::PluginProfile& p, int limit) {
    ChangeOptions<DeviceInfoOptions>(p, 1, 1, [limit](DeviceInfoOptions& o) { o.softwareRevisionLimit = limit; });
}

// The rows are built anew from the standard ones, so any other change made to them before is lost,
// while the revision rows are set again. The name is moved out through the reference, which is
// sound because the change runs once, within this call.
void SetModelName(plugin::PluginProfile& p, ModelNameFn name) {
    ChangeOptions<DeviceInfoListOptions>(p, 1, 4,
                                         [&name](DeviceInfoListOptions& o) { o.rows = DeviceListRows(std::move(name)); });
}

// Returns the shared pointer itself, so the holder sees later changes of the byte. The result is
// null when the profile has no page 1.1, and callers must allow for that.
std::shared_ptr<std::uint8_t> VersionByte(const plugin::PluginProfile& p) {
    const PageEntry* info = p.Find(1, 1);
    return info ? info->options.Get<DeviceInfoOptions>().blockByte : nullptr;
}

}  // namespace tvx::pages::temperature
