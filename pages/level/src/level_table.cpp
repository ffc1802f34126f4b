/*
 * Builds the description of the level plug-in that its host works from. Profile is the entry
 * point: it joins the menu sizes, the page table, the captions, the unit names and the response
 * decoder into one value. PageTable in turn calls the form functions below and packs each result
 * into the entry of its page, so shared dialogs from tvx::pages get their level behaviour from
 * data and callbacks. CaptureForm and LengthConversion feed both the user trim and the temperature
 * compensation page, which keeps their value handling alike. A page added or removed must be
 * changed in MenuSizes and PageTable together.
 */
#include "tvx/pages/level/level_table.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "tvx/hart/codecs.h"
#include "tvx/hart/families/level_layouts.h"
#include "tvx/pages/cancel_trim_dlg.h"
#include "tvx/pages/damping_display_dlg.h"
#include "tvx/pages/device_info_dlg.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/explain_options.h"
#include "tvx/pages/key_test_dlg.h"
#include "tvx/pages/level/displacer_param_dlg.h"
#include "tvx/pages/level/fixed_point_trim_dlg.h"
#include "tvx/pages/level/level_pv_monitor_dlg.h"
#include "tvx/pages/level/level_report_pages.h"
#include "tvx/pages/level/level_sensor_auto_config_dlg.h"
#include "tvx/pages/level/level_sensor_config_dlg.h"
#include "tvx/pages/level/level_sensor_trim_dlg.h"
#include "tvx/pages/level/level_settings_dlg.h"
#include "tvx/pages/level/level_user_trim_dlg.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/pages/poll_address_dlg.h"
#include "tvx/pages/print_info_dlg.h"
#include "tvx/pages/range_setup_dlg.h"
#include "tvx/pages/materials_dlg.h"
#include "tvx/pages/rerange_dlg.h"
#include "tvx/pages/self_test_dlg.h"
#include "tvx/pages/tag_date_dlg.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/pages/user_explain_dlg.h"
#include "tvx/pages/write_protect_dlg.h"
#include "tvx/plugin/field_text.h"
#include "ui/app.h"

namespace tvx::pages::level {

using plugin::HideRule;
using plugin::PageEntry;
using plugin::PageOptions;

namespace {

// An entry whose page reads a language section of its own name.
PageEntry InSection(PageEntry entry, const char* section) {
    // Set on the by-value copy, so the positional braces in PageTable can stop before this field
    // and the entries without an own section keep its default.
    entry.section = section;
    return entry;
}

}  // namespace

// One number per menu, giving how many pages it has. The numbers must match the entries of
// PageTable: menu 1 has 4 pages there, menu 3 has 1 and menu 9 has 3, and the nine together make
// 25 entries.
std::vector<int> MenuSizes() { return {4, 4, 1, 4, 2, 3, 3, 1, 3}; }

std::vector<PageEntry> PageTable(std::string_view modelWord) {
    constexpr HideRule kVisible = HideRule::WhenVisible;
    return {
        {1, 1, CDeviceInfoDlg::kDialogId, "CDeviceInfoDlg", &plugin::MakePage<CDeviceInfoDlg>, kVisible,
         PageOptions::Of(DeviceInfoOptions{kRevisionLimit})},
        {1, 2, CPollAddressDlg::kDialogId, "CPollAddressDlg", &plugin::MakePage<CPollAddressDlg>, kVisible,
         PageOptions::Of(PollAddressOptions{.focusUpdateAfterFill = false})},
        {1, 3, CTagDateDlg::kDialogId, "CTagDateDlg", &plugin::MakePage<CTagDateDlg>, kVisible,
         PageOptions::Of(TagDateForm())},
        {1, 4, CDeviceInfoListDlg::kDialogId, "CDeviceInfoListDlg", &plugin::MakePage<CDeviceInfoListDlg>, kVisible,
         PageOptions::Of(DeviceListForm())},
        {2, 1, CRangeSetupDlg::kDialogId, "CRangeSetupDlg", &plugin::MakePage<CRangeSetupDlg>, kVisible,
         PageOptions::Of(RangeUnitForm())},
        {2, 2, CRerangeDlg::kDialogId, "CRerangeDlg", &plugin::MakePage<CRerangeDlg>, kVisible},
        {2, 3, CDampingDisplayDlg::kDialogId, "CDampingDisplayDlg", &plugin::MakePage<CDampingDisplayDlg>, kVisible,
         PageOptions::Of(DampingDisplayForm())},
        {2, 4, CWriteProtectDlg::kDialogId, "CWriteProtectDlg", &plugin::MakePage<CWriteProtectDlg>, kVisible,
         PageOptions::Of(WriteProtectForm())},
        {3, 1, CPvMonitorDlg::kDialogId, "CPvMonitorDlg", &plugin::MakePage<CPvMonitorDlg>, kVisible,
         PageOptions::Of(PvMonitorForm())},
        {4, 1, CLoopCurrentDlg::kDialogId, "CLoopCurrentDlg", &plugin::MakePage<CLoopCurrentDlg>, kVisible,
         PageOptions::Of(LoopCurrentForm())},
        {4, 2, CSensorTrimDlg::kDialogId, "CSensorTrimDlg", &plugin::MakePage<CSensorTrimDlg>, kVisible},
        {4, 3, CFixedPointTrimDlg::kDialogId, "CFixedPointTrimDlg", &plugin::MakePage<CFixedPointTrimDlg>, kVisible},
        {4, 4, CCancelTrimDlg::kDialogId, "CCancelTrimDlg", &plugin::MakePage<CCancelTrimDlg>, kVisible,
         PageOptions::Of(CancelTrimForm())},
        InSection({5, 1, CLinearityTestDlg::kDialogId, "CLinearityTestDlg", &plugin::MakePage<CLinearityTestDlg>,
                   kVisible, PageOptions::Of(PrintHeaderForm(modelWord))},
                  "IDD_DIALOG5_1_001"),
        InSection({5, 2, CPrintInfoDlg::kDialogId, "CPrintInfoDlg", &plugin::MakePage<CPrintInfoDlg>, kVisible,
                   PageOptions::Of(PrintHeaderForm(modelWord))},
                  "IDD_DIALOG5_2_001"),
        {6, 1, CMaterialsDlg::kDialogId, "CMaterialsDlg", &plugin::MakePage<CMaterialsDlg>, kVisible,
         PageOptions::Of(MaterialsForm())},
        InSection({6, 2, CSelfTestDlg::kDialogId, "CSelfTestDlg", &plugin::MakePage<CSelfTestDlg>, kVisible},
                  "IDD_DIALOG6_2_001"),
        {6, 3, CKeyTestDlg::kDialogId, "CKeyTestDlg", &plugin::MakePage<CKeyTestDlg>, kVisible,
         PageOptions::Of(KeyTestForm())},
        InSection({7, 1, CUserTrimDlg::kDialogId, "CUserTrimDlg", &plugin::MakePage<CUserTrimDlg>, kVisible,
                   PageOptions::Of(UserTrimForm())},
                  "IDD_DIALOG7_1_001"),
        InSection({7, 2, CTempCompDlg::kDialogId, "CTempCompDlg", &plugin::MakePage<CTempCompDlg>, kVisible,
                   PageOptions::Of(TempCompForm())},
                  "IDD_DIALOG8_2_001"),
        // The caption "操作说明：" of the shared instructions page, whose
        // section is named after the page's place in the pressure menus.
        InSection({7, 3, CUserExplainDlg::kDialogId, "CUserExplainDlg", &plugin::MakePage<CUserExplainDlg>, kVisible,
                   PageOptions::Of(ExplainOptions{"USEREXPLAIN", 8})},
                  "IDD_DIALOG7_2"),
        {8, 1, CDisplacerParamDlg::kDialogId, "CDisplacerParamDlg", &plugin::MakePage<CDisplacerParamDlg>, kVisible},
        // The 4100 mV form without the sensor part.
        InSection({9, 1, CSensorConfigDlg::kDialogId, "CSensorConfigDlg", &plugin::MakePage<CSensorConfigDlg>, kVisible,
                   PageOptions::Of(LumvarSensorConfigOptions())},
                  "IDD_DIALOG9_1_001"),
        InSection({9, 2, CSettingsDlg::kDialogId, "CSettingsDlg", &plugin::MakePage<CSettingsDlg>, kVisible,
                   PageOptions::Of(SettingsForm())},
                  "IDD_DIALOG9_2_001"),
        {9, 3, CSensorAutoConfigDlg::kDialogId, "CSensorAutoConfigDlg", &plugin::MakePage<CSensorAutoConfigDlg>,
         kVisible},
    };
}

plugin::MenuCaptions Captions() {
    plugin::MenuCaptions c;
    c.buttons[8] = {"IDC_BUTTON10", "FRAME10"};
    // The key {9, 3} is the menu and page of CSensorAutoConfigDlg in PageTable, so moving that
    // page means changing this key too.
    c.entries[{9, 3}] = {.key = "IDC_BUTTON4"};
    c.noMainCaption = {"Not Found", false};
    return c;
}

// Sets what the tag and date page shows when it refuses a date: text, caption and icon. Options
// not named here keep the defaults of TagDateOptions, as in the other form functions.
TagDateOptions TagDateForm() {
    TagDateOptions o;
    o.dateRefusalText = kDateRefusalText;
    o.refusalCaption = plugin::PageText::Literal(kWarningCaption);
    o.refusalIcon = ui::kMbIconWarning;
    return o;
}

// Puts together the reads of the device list page and the rows that show their result. The rows
// take their values from the device record, so a row for a new record field also needs the read
// that brings this field in the chain.
DeviceInfoListOptions DeviceListForm() {
    constexpr std::uint8_t kListedBlock = 19;
    DeviceInfoListOptions o;
    // The chain keeps insertion order and duplicates: these nine commands, with 144 in it twice,
    // then block 19, then command 172, which makes eleven reads.
    for (int command : {0, 12, 13, 14, 15, 16, 162, 144, 144}) o.chain.push_back(DeviceListRead::Command(command));
    o.chain.push_back(DeviceListRead::Block(kListedBlock));
    o.chain.push_back(DeviceListRead::Command(172));
    o.blocksAfter = {CDeviceInfoListDlg::kFirmwareBlock};
    o.blocksAfterFailure = true;
    o.rows = DeviceListRows();
    return o;
}

// Turns the three stored date bytes into text. The year is stored as an offset from 2000, and
// month and day count from zero, so {24, 0, 14} becomes "2024-01-15".
std::string NameplateDateText(const std::array<std::uint8_t, 3>& date) {
    char text[32];
    // The bytes are not range-checked. Even three bytes of 255 give only the 12 characters
    // "2255-256-256", so the buffer cannot overflow.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date[0] + 2000, date[1] + 1, date[2] + 1);
    return text;
}

// Starts from the standard rows, replaces three of them and appends five level rows. The callbacks
// capture nothing and read the record they are handed, so the list can be built before any device
// has answered.
std::vector<DeviceListRow> DeviceListRows() {
    using plugin::PageText;
    using Source = DeviceListSource;
    // The standard list must have at least ten rows. With fewer, the at() calls below throw
    // std::out_of_range instead of writing past the end.
    std::vector<DeviceListRow> rows = CDeviceInfoListDlg::StandardRows();
    // Rows 8 to 10: the product number, the instrument model and the tag.
    rows.at(7) = {PageText::Literal("产品编号"), [](const Source& s) { return plugin::RecordText(s.record.message); }};
    rows.at(8) = {PageText::Literal("仪表型号"),
                  [](const Source& s) { return plugin::RecordText(s.record.descriptor); }};
    rows.at(9) = {PageText::Literal("工位号"), [](const Source& s) { return plugin::RecordText(s.record.tag); }};
    // From here on rows are appended, so the order of these calls is the order of the rows after
    // the standard ones.
    rows.push_back({PageText::Literal("检验员"),
                    [](const Source& s) { return plugin::RecordText(s.record.nameplate.inspector); }});
    rows.push_back({PageText::Literal("出厂日期"),
                    [](const Source& s) { return NameplateDateText(s.record.nameplate.manufactureDate); }});
    rows.push_back({PageText::Literal("安装日期"),
                    [](const Source& s) { return NameplateDateText(s.record.nameplate.installDate); }});
    rows.push_back({PageText::Literal("浮筒号"),
                    [](const Source& s) { return plugin::RecordText(s.record.nameplate.displacerNo); }});
    // The height comes out as a number with three decimals and no unit, straight from the record
    // and without LengthConversion.
    rows.push_back({PageText::Literal("浮筒高度"),
                    [](const Source& s) { return hart::FormatFloat(s.record.displacer.height, 3); }});
    return rows;
}

RangeUnitOptions RangeUnitForm() {
    RangeUnitOptions o;
    // These are the units AcceptsUnit takes, except percent, which can be converted but is not
    // offered for choice here. A unit added to this list must also be added to AcceptsUnit, or the
    // pages that use LengthConversion will refuse it.
    o.units = {kUnitMetre, kUnitCentimetre, kUnitMillimetre, kUnitGramPerCm3, kUnitSpecial};
    o.firstItemKey = 0;
    o.unitChangeFailure = {plugin::PageText::Literal(CRangeSetupDlg::kUnitChangeFailedText),
                           plugin::PageText::Literal(kWarningCaption), ui::kMbIconWarning};
    // 15 and 14 follow only a good unit change.
    o.readsAfterRefusedUnit = false;
    return o;
}

DampingDisplayOptions DampingDisplayForm() {
    constexpr int kReadButton = 19000;
    // Positions are codes; a larger byte shows no selection and goes back
    // as read.
    const auto list = [](std::vector<std::uint8_t> codes) {
        // Takes over the codes, which the lambda received by value. The other settings are the
        // same for all four lists built this way, so they are stated once.
        CodedList l{std::move(codes), -1, 0, true};
        l.focusAfterChoice = 0;
        return l;
    };
    DampingDisplayOptions o;
    // Built without the lambda because a choice here moves the focus to button 19000, while the
    // other lists set 0. With 0 as its only code, a byte of 1 or more shows no selection.
    o.characteristic = {{0}, -1, 0, true};
    o.characteristic.focusAfterChoice = kReadButton;
    o.firstVariable = list({0, 1, 2});
    o.secondVariable = list({0, 1, 2});
    // Four codes against the three of the variable lists: a byte of 3 selects the last entry here
    // but shows no selection in firstVariable.
    o.firstDecimals = list({0, 1, 2, 3});
    o.secondDecimals = list({0, 1, 2, 3});
    return o;
}

WriteProtectOptions WriteProtectForm() {
    WriteProtectOptions o;
    // Assigning the group switches this part of the options on as a whole. Only lowerUnitForBoth
    // differs from the defaults of AlarmLimitGroup.
    o.alarmLimits = AlarmLimitGroup{.lowerUnitForBoth = true};
    return o;
}

// Sets up the monitor page: its pause, its graph controls, the codes behind its choices and the
// focus moves. The row texts come from a callback that ignores the device record, so they are the
// same for every instrument.
PvMonitorOptions PvMonitorForm() {
    constexpr int kRowFourValue = 19031, kPrimaryValue = 19028;
    PvMonitorOptions o;
    o.pause = std::chrono::milliseconds(kMonitorPauseMs);
    o.primaryGraphStatic = 19137;
    o.currentGraphStatic = 19136;
    o.positionCodes = {1, 4, 3};
    o.otherPositionCode = 4;
    o.startCodes = {1, 4};
    o.rowItems = [](int row, const hart::DeviceRecord&) -> std::vector<plugin::PageText> {
        using plugin::PageText;
        // Rows 0 and 1 have a single fixed item each. Row 2 and whatever row number may follow
        // share the three-item list, so the callback has an answer for any index.
        switch (row) {
            case 0: return {PageText::Literal("主变量值")};
            case 1: return {PageText::Literal("电流值")};
            default: return {PageText::Literal("百分比"), PageText::Literal("传感器值"), PageText::Literal("温度值")};
        }
    };
    o.fillRowUnits = false;
    o.clearValueOnChoice = true;
    o.focusAfterChoice = {kPrimaryValue, kRowFourValue};
    o.focusAfterShow = kRowFourValue;
    return o;
}

LoopCurrentOptions LoopCurrentForm() {
    LoopCurrentOptions o;
    o.calibrationLeft = {plugin::PageText::Literal(kCalibrationLeftText)};
    o.testLeft = {plugin::PageText::Literal(kTestLeftText)};
    return o;
}

// Describes the four trims that can be cancelled, the steps of sending and the boxes for a failed
// read or send.
CancelTrimOptions CancelTrimForm() {
    using plugin::PageBox;
    using plugin::PageText;
    constexpr int kLevelSendButton = 19001;
    constexpr int kUpperBox = 19098, kFixedPointBox = 19099, kLowerBox = 19100;
    constexpr std::uint8_t kFixedPointBit = 0x20;
    CancelTrimOptions o;
    // The last byte of each row has the row's own bit at zero, and those of the other three rows
    // have kFixedPointBit at zero too. 0xD7 lacks 0x08 and 0x20, 0xCF lacks 0x10 and 0x20, and
    // 0xC5 lacks 0x02, 0x08, 0x10 and 0x20. Keep this pattern when a bit changes.
    o.rows = {
        {19007, kUpperBox, 0x08, 0xD7},
        {19008, kLowerBox, 0x10, 0xCF},
        {19009, kFixedPointBox, kFixedPointBit, 0xDF},
        {19010, 19101, 0x02, 0xC5},
    };
    o.sendButton = kLevelSendButton;
    // Read, write, close and read back.
    o.sendSteps = 4;
    // Belongs to sendSteps above, whose fourth step is this read-back. Change the two together.
    o.readBackInSend = true;
    o.readFailure = PageBox{PageText::Literal(kCancelReadFailedText), PageText::Literal(kWarningCaption),
                            ui::kMbIconWarning};
    o.sendFailure = PageBox{PageText::Literal(kCancelFailedText), PageText::Literal(kWarningCaption),
                            ui::kMbIconWarning};
    // Ties the upper and lower boxes to the fixed-point box, in line with the row bytes above,
    // where both rows lack the fixed-point bit as well.
    o.linkedTick = CancelTrimLinkedTick{{kUpperBox, kLowerBox}, kFixedPointBox, kFixedPointBit};
    return o;
}

// Extends the shared user trim page to eleven points. Each point has three controls: the collected
// value, the calibration value and the acquire button.
UserTrimOptions UserTrimForm() {
    constexpr std::size_t kLevelRows = 11;
    // The three arrays run in parallel, index i being one point: point 1 is 19011, 19016 and
    // 19003, point 11 is 19063, 19084 and 19079. The ids have gaps, so they are listed and not
    // computed. An array left too short would still compile and end in zeros.
    constexpr std::array<int, kLevelRows> kCollected{19011, 19012, 19013, 19014, 19015, 19058,
                                                     19059, 19060, 19061, 19062, 19063};
    constexpr std::array<int, kLevelRows> kCalibration{19016, 19017, 19050, 19051, 19052, 19069,
                                                       19070, 19071, 19072, 19073, 19084};
    constexpr std::array<int, kLevelRows> kAcquire{19003, 19039, 19040, 19053, 19054, 19074,
                                                   19075, 19076, 19077, 19078, 19079};
    UserTrimOptions o;
    o.capture = CaptureForm();
    o.captureMode = popups::CValueCaptureDlg::kVariablesMode;
    // The default rows must go first, or the eleven level rows would be added after them.
    o.rows.clear();
    for (std::size_t i = 0; i < kLevelRows; ++i) o.rows.push_back({kCollected[i], kCalibration[i], kAcquire[i]});
    o.conversion = LengthConversion();
    o.mostReadPoints = kMostReadUserPoints;
    o.tooManyPointsText = kTooManyPointsText;
    // The row count is taken from kLevelRows, so the point file and the table on the page cannot
    // drift apart.
    o.pointFile = UserTrimPointFile{"DEMARCATEFLUX", static_cast<int>(kLevelRows)};
    o.spreadPreset = std::array<float, 2>{100.0f, 0.0f};
    o.specialUnitText = kUserTrimSpecialUnitText;
    // The callback is handed a number but gives the same word for every point.
    o.calibratedInfo = [](int) { return std::string("是"); };
    o.notCalibratedInfo = "否";
    o.countField = CUserTrimDlg::kCountField;
    o.countText = [](int n) { return std::to_string(n) + "点"; };
    o.pointText = [](double value) { return hart::FormatFloat(value, 3); };
    o.readBackEnablesLimits = false;
    // A read-back empties the state, the count and the table, and leaves the
    // limits and the acquire buttons; a chosen count puts the focus on 19016.
    o.readStart = UserTrimReadStart::StateAndTable;
    o.countFocusesFirstStandard = true;
    return o;
}

// Both counts go in as plain decimal numbers: 3 temperatures and 5 levels give "经过3点温度,
// 5点液位补偿校准!".
std::string TempCompReadBackText(int temperatures, int levels) {
    return "经过" + std::to_string(temperatures) + "点温度, " + std::to_string(levels) + "点液位补偿校准!";
}

// Uses the same capture form and length conversion as UserTrimForm, so a reading is converted and
// written alike on both pages.
TempCompOptions TempCompForm() {
    TempCompOptions o;
    o.capture = CaptureForm();
    o.conversion = LengthConversion();
    o.readBackText = &TempCompReadBackText;
    o.firstMask = 0xC5;
    o.countsWithinTable = true;
    // The same text that level_units.cpp shows for a unit it does not take, so the user meets one
    // wording for this case.
    o.unconvertibleUnitText = kUnsupportedUnitText;
    return o;
}

// Each list pairs a control with its index, 0 to 6. The order follows the comment below, and
// swapping two indexes would attach a choice to the wrong property.
MaterialsOptions MaterialsForm() {
    using plugin::BoxForm;
    using plugin::PageBox;
    using plugin::PageText;
    MaterialsOptions o;
    // Mounting, nominal pressure, medium temperature, connection, wetted
    // material, heat tracing, heat-tracing area: a position is its code.
    o.lists = {{19018, 0, {}}, {19019, 1, {}}, {19032, 2, {}}, {19042, 3, {}},
               {19043, 4, {}}, {19044, 5, {}}, {19045, 6, {}}};
    o.fixedBytes = {255, 255, 255, 255};
    // The two failures use different boxes: a failed read shows the plug-in's own form without an
    // icon, a failed write the system box with the warning icon.
    o.readFailure = PageBox{PageText::Literal(kMaterialsReadFailedText), PageText::Literal(kWarningCaption), 0,
                            BoxForm::Plugin};
    o.writeFailure = PageBox{PageText::Literal(kCommandFailedText), PageText::Literal(kWarningCaption),
                             ui::kMbIconWarning, BoxForm::System};
    o.focusControl = plugin::kReadButtonId;
    return o;
}

// Describes the three keys the page watches, the timing of its polling, the fonts and the box
// shown on leaving.
PictureKeyTestOptions KeyTestForm() {
    constexpr int kTitleFont = 18, kStateFont = 18, kNameFont = 16;
    PictureKeyTestOptions o;
    // The ids 19020 to 19022 appear again in the font list below, where they get kStateFont.
    // Renumbering a control means changing both places.
    o.keys = {
        {"ZERO", 0, 0x02, 19020, 19029, 19120},
        {"SPAN", 0, 0x04, 19021, 19030, 19118},
        {"MODE", 0, 0x10, 19022, 19031, 19109},
    };
    // One poll after the other; the wait cursor before the start and after
    // the run flag is cleared.
    o.pollPause = std::chrono::milliseconds(0);
    o.changePause = std::chrono::milliseconds(0);
    o.buttonWait = std::chrono::milliseconds(kKeyButtonWaitMs);
    o.waitBeforeStart = true;
    o.clearBeforeStopWait = true;
    // A pair with the line below: the keys are put in their released state when the test stops,
    // not when the page is shown.
    o.releasedOnShow = false;
    o.releasedOnStop = true;
    o.fonts = {{19026, kTitleFont}, {19020, kStateFont}, {19021, kStateFont}, {19022, kStateFont},
               {19023, kNameFont},  {19024, kNameFont},  {19025, kNameFont}};
    o.leftBox = plugin::PageBox{plugin::PageText::Literal(kKeyTestLeftText)};
    return o;
}

// Shared by UserTrimForm and TempCompForm, so a change here reaches both pages.
popups::CaptureOptions CaptureForm() {
    popups::CaptureOptions form;
    form.pause = std::chrono::milliseconds(0);
    form.waitCursorOnClose = false;
    form.startUnit = "";
    form.conversion = LengthConversion();
    // Fixes three decimals, so 12.34567 reads "12.346". A value in float range needs at most 44
    // characters and fits the buffer; a far larger double is cut off by snprintf, not written past
    // the end.
    form.readingText = [](double value) {
        char text[64];
        const int n = std::snprintf(text, sizeof text, "%.03f", value);
        // A negative count means the formatting failed and the buffer may hold nothing usable, so
        // the text is left empty.
        return n < 0 ? std::string() : std::string(text);
    };
    form.unsupportedUnitBox = plugin::PageBox{plugin::PageText::Literal(kUnsupportedUnitText)};
    return form;
}

// Returns one decoder for the whole process. It is built on the first call, which C++ makes
// thread-safe for a local static, and the reference stays valid until the program's statics are
// destroyed.
const hart::ResponseDecoder<hart::DeviceRecord>& Decoder() {
    static const hart::ResponseDecoder<hart::DeviceRecord> decoder = [] {
        hart::ResponseDecoder<hart::DeviceRecord> d{hart::StandardDecodedCommands()};
        // The level family's own commands are added after the standard ones.
        for (const auto& c : hart::LevelLayouts<hart::DeviceRecord>::kCommands) d.Add(c);
        return d;
    }();
    return decoder;
}

// Gives a new profile on each call, with the model word as the only input that varies between
// plug-ins of the family.
plugin::PluginProfile Profile(std::string_view modelWord) {
    plugin::PluginProfile p;
    p.modelWord = modelWord;
    p.subButtons = MenuSizes();
    p.pages = PageTable(modelWord);
    p.resourceModules = {std::string(kResourceModule), std::string(plugin::kPagesResourceModule), "framework"};
    p.captions = Captions();
    // Units and decoder are handed over by address. Both functions return a reference to a static
    // object, so the pointers stay good after this function returns; a local object here would
    // leave them dangling.
    p.units = &UnitNames();
    p.decoder = &Decoder();
    return p;
}

}  // namespace tvx::pages::level
