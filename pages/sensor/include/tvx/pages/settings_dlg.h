// Page 9.2, settings and data backup: the small-pressure cut-off (blocks 0
// and 10), the temperature-reading trim (command 200, blocks 0 and 8), the
// user unit, the output sensitivity and the flow cut-off (the output block,
// commands 239 and 238), the data backup into the instrument (240), and the
// transmitter data record, printed through the preview or saved as a text
// file (data_record.cpp).
//
// Read (the page's read sequence, made from its form in the constructor):
// blocks 0, 10, 3, 2, 1, then 239, each after the one before; the counts of
// the calibration summaries give the printed record's progress estimate.
// The temperature trim, user unit, sensitivity and flow cut-off write only
// when their edit changed since the last fill; the cut-off and the backup
// write whenever pressed.
//
// The read (what the page keeps of each block is the step's own), the
// fills of the output block's fields (and the family's cut-off value) and
// the edit groups, each on its own button (there is no update button; a
// written group counts as shown without a fill), are declared. The rest
// stays code because it departs from the pattern: the standard cut-off
// shows its value only while it is on, its start and cancel and the trim
// read and rewrite blocks between their writes, the output block goes back
// with what the instrument holds, the forms change the controls' states by
// the data version and fill again after some writes and not others, and
// the backup asks first. The ReadDevice override only forgets what the
// page kept of the last read first.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <functional>

#include "controls/number_edit.h"
#include "tvx/hart/request_writer.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_text.h"
#include "tvx/plugin/value_conversion.h"
#include "ui/canvas.h"
#include "ui/print.h"

namespace tvx::pages {

// The Lumvar family's form of the page, on its own template: no flow
// cut-off and no printed record. The cut-off takes a mode (block 10's first
// parameter, kept in the record's cut-off fields), the temperature button
// also writes the display temperature (bit 0x80 of block 0's option flags),
// the sensitivity is written from 19040 and the record saved from 19001.
// The read is blocks 0 and 10, 239 and block 255, whose first parameter is
// the instrument's data version (0x24: 2.4). What sets the family's
// plug-ins apart is the data below.
struct SettingsFamilyForm {
    // From this data version on the sensitivity can be written; below it the
    // fill empties its field when `emptySensitivityBelow`.
    std::uint8_t sensitivityFromVersion = 0x24;
    bool emptySensitivityBelow = false;
    // From this version on the mode list and its label are shown.
    std::uint8_t modeListFromVersion = 0x24;
    // From that version on a start needs the start entry and a mode chosen.
    bool modeRequired = true;
    // The start's progress, and its last read of block 10.
    int startProgress = 5;
    bool startReadsBack = true;
    // From this version on the user unit goes out with the sensitivity just
    // read (239, then 238 of 16 bytes); none: 238 of 12 bytes always.
    std::optional<std::uint8_t> longUserUnitFromVersion;
    // The page is filled again after a user-unit write.
    bool refillAfterUserUnit = true;
    // The sensitivity's second 239 also after a failed write.
    bool rereadSensitivityAlways = true;
    // The sensitivity's edit takes only what a number is typed with.
    bool sensitivityNumberEdit = false;
};

// The Ostrel frame's form of the standard page, on the frame's template:
// the sensitivity written from 19040 and the flow cut-off from 19053. The
// show's read ends with block 255, the instrument's data version; from
// `sensitivityFromVersion` on the sensitivity can be written (below it its
// field is empty and both are disabled) and the user unit goes out with the
// sensitivity and flow cut-off the instrument holds (239, then 238 of 20
// bytes; below it 238 of 12 bytes). The flow cut-off goes out with the
// output block the page holds from this showing, read first only when it
// holds none. Every write of the output block fills the page again.
struct SettingsFrameForm {
    int sensitivityButton = 19040;
    int flowCutoffButton = 19053;
    std::uint8_t sensitivityFromVersion = 0x20;
    // Without the printed record (a template whose 19001 saves and that has
    // no 19054): the show reads blocks 0 and 10, 239 and block 255, no
    // summaries and no point counts, and there is no preview.
    bool printedRecord = true;

    // The reduced page of three groups (cut-off, flow cut-off, data storage)
    // leaves these out of the show's read: blocks 3, 2 and 1 (then the
    // printed record announces no points of its own), and block 255 (then
    // the sensitivity is never offered).
    bool readsCalSummaries = true;
    bool readsDataVersion = true;
    // The flow cut-off's button is disabled under write protection.
    bool flowCutoffFollowsProtection = false;
};

// The small-signal cut-off a start takes: its bounds (the percent of the
// span, both included) and the texts of an empty and of an unreasonable entry.
struct CutoffBounds {
    double lowest = 0.0;
    double highest = 3.0;
    std::string emptyText = "请输入数据 ！！！";
    std::string unreasonableText = "输入数据不合理 ！！！";
};

// The headings of the text record: dashes before and after the title, the
// line cut to 68 columns.
struct RecordHeading {
    int before = 22;
    int after = 58;
};

// What a plug-in's page 9.2 does otherwise, on its entry.
struct SettingsOptions {
    // The cut-off's bounds and texts.
    CutoffBounds cutoff{};
    // The backup's question (a key of the page's section, or a literal text).
    plugin::PageText backupQuestion = plugin::PageText::Key("", "IDC_PROMPT");
    RecordHeading heading{};
    // Commands read (without data) before the text record's sections, and
    // the progress announced for the record (none: no announcement).
    std::vector<int> recordPreReads = {};
    std::optional<int> recordProgress = std::nullopt;
    // Buttons and groups of the template the form hides when the page is made.
    std::vector<int> hiddenControls = {};
    // Texts the form puts on the template's controls when the page is made
    // (a caption that is the plug-in's own).
    std::vector<std::pair<int, std::string>> controlTexts = {};
    // The decoder keeps the maker's calibration blocks apart, in the
    // record's maker slots (the record reads their values there).
    bool factoryBlocksApart = false;
    // The decoder keeps the compensation points of record 11 apart, in the
    // record's compensation table (the record reads their values there).
    bool compTableApart = false;
    // Stands in front of the device-number line, every item and the status
    // texts of the text record.
    std::string linePrefix;
    // The user-unit characters beyond A-Z and blank, with their codes.
    std::vector<std::pair<char, std::uint8_t>> unitCharacters{{'/', 27}, {'2', 28}, {'4', 29}};
    std::string unitCharactersText = "说明：设置单位只能输入A～Z,/,的字符和2,4两个数字";
    // The sensitivity's upper bound (µA), its hint and its refusal.
    float sensitivityMax = 60.0f;
    std::string sensitivityHint = "输出灵敏度值范围：0.0～60.0";
    std::string sensitivityRefusal = "灵敏度系数范围在 0 ~ 60 !";
    // Request length of 238 for the sensitivity (guard and block up to it).
    unsigned sensitivityWriteLength = 20;
    // The control 19120 shows the hint (0: the template's text stays).
    int sensitivityHintId = 19120;
    // The temperature-reading trim: the slope of a channel never trimmed
    // (none: by the reference bit of the configuration, read with 141 for
    // it), and the texts of a failed reading and of a failed read of the
    // channel's data.
    std::optional<float> trimSlope;
    std::string rawFailedText = "读取当前温度传感器值失败!";
    std::string trimReadFailedText = "读温度通道校准数据失败!";
    // The Lumvar family's form (none: the standard page).
    std::optional<SettingsFamilyForm> family;
    // The printed record's user-calibration status in front of its count,
    // and the second header of its temperature table around the unit name.
    std::string printUserCalLead = "用户校准：      已经过";
    std::string printTempHeaderLead = "      温度传感器输出值       各温度下，补偿前压力值(";
    std::string printTempHeaderTail = ")\n";
    // The Ostrel frame's form (none: the standard page).
    std::optional<SettingsFrameForm> frame;
    // The compensation temperatures the record keeps (at most
    // CSettingsDlg::kMaxTemperatures).
    int recordTemperatures = 5;
    // The box of a record file that cannot be created, with its caption
    // (a warning); empty: "无法创建文件：" and the path, plain.
    std::string recordFileFailedText;
    std::string recordFileFailedCaption;
    // Switching the cut-off off also writes the threshold 0 (block 10, after
    // the closing block and outside the announced steps).
    bool cutoffOffClearsThreshold = false;
    // The order of the writes that switch the cut-off off, after block 0 is
    // read: the flags (block 0) and the closing block, three steps; the
    // threshold 0 (block 10) before the flags, or after them, each closed
    // by block 255, four steps.
    enum class CutoffCancel { FlagsOnly, ThresholdThenFlags, FlagsThenThreshold };
    CutoffCancel cutoffCancel = CutoffCancel::FlagsOnly;
    // A derived form's own data, read by that form's page (empty for the
    // others).
    std::any roomForm;
    // The flow family's report: its ADC configuration section, and the
    // coefficient K1 (record 20) closing the calibration parameters.
    bool recordAdcSection = true;
    bool recordCoefficientK1 = false;
    // The level family's report: its calibration-parameter section, the
    // table of its temperature compensation (without it the section ends
    // at the count line), and the conversion of its calibrated lengths from
    // millimetres (none: the family's own; a unit it does not take is told
    // once per report and its values stand unconverted).
    bool recordCalibrationParameters = true;
    bool recordCompTable = true;
    std::optional<plugin::ValueConversion> recordLengths = std::nullopt;
    // The float flowmeters' two-group form of the flow family's page (none:
    // its four groups): the cut-off and the data storage alone, on a
    // template without the key mode and the user unit, and a show that
    // reads blocks 0 and 10 only. With `thresholdOpen` the threshold's
    // field opens with the other writable controls after every show; else
    // it follows the cut-off's state until a choice is made.
    struct TwoGroupForm {
        bool thresholdOpen = false;
    };
    std::optional<TwoGroupForm> twoGroups = std::nullopt;
    // The level family's record in a room's own words: the fixed-point
    // section's title, the head of the user calibration's calibrated values,
    // and the unit both name the calibrated values in (none: the PV unit).
    std::string recordFixedPointTitle = "定点微调";
    std::string recordUserCalValueHead = "标定值";
    std::optional<std::string> recordValueUnit = std::nullopt;
    // A failed read of block 0 in the limits section ends the record after
    // its heading (otherwise the section goes on with the flags held).
    bool recordLimitsNeedState = false;
    // The level family's backup announces this many steps (0: none).
    int backupProgress = 1;
};
// Lumvar's record and output block: the record's lines behind eight blanks,
// the digit 3 in a user unit (code 30), the sensitivity written without a
// flow cut-off (16 bytes); with `family` its own form of the page.
SettingsOptions LumvarSettingsOptions();
// Morvane's form: Lumvar's, with the sensitivity from data version 2.0 and
// the user unit written with it from there, no mode needed for a start and
// no block 10 read after it, and a trim without 141 on one built-in slope.
SettingsOptions MorvaneSettingsOptions();

class CSettingsDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19054;
    static constexpr int kCutoffChoice = 19018, kCutoffValue = 19007, kWriteCutoff = 19002;
    static constexpr int kTrueTemperature = 19008, kWriteTempTrim = 19003;
    static constexpr int kUserUnit = 19009, kUserFactor = 19010, kWriteUserUnit = 19039;
    static constexpr int kSensitivityHint = 19120, kSensitivity = 19011, kWriteSensitivity = 19053;
    static constexpr int kFlowCutoff = 19012, kWriteFlowCutoff = 19040;
    static constexpr int kBackup = 19000, kPrint = 19001, kSave = 19054;
    // The family's form: the mode list and its label, the display
    // temperature, the sensitivity's button, the save button.
    static constexpr int kCutoffMode = 19032, kCutoffModeLabel = 19125, kDisplayTemperature = 19019;
    static constexpr int kFamilyWriteSensitivity = 19040, kFamilySave = 19001;
    static constexpr std::uint8_t kDisplayTemperatureFlag = 0x80;
    static constexpr const char* kChooseStartText = "请选择启动或取消!";
    static constexpr const char* kChooseModeText = "请选择切除模式!";
    static constexpr const char* kEnterSensitivityText = "请填写输出灵敏度系数 !";

    static constexpr const char* kEnterDataText = "请输入数据 ！！！";
    static constexpr const char* kUnreasonableText = "输入数据不合理 ！！！";
    static constexpr const char* kEnterTrimText = "请填入校准数据";
    static constexpr const char* kRawFailedText = "读取当前温度传感器值失败!";
    static constexpr const char* kTrimReadFailedText = "读温度通道校准数据失败!";
    static constexpr const char* kConfigFailedText = "写入温度值失败!";
    static constexpr const char* kTrimWriteFailedText = "读温度通道校准数据失败 ! ! !";
    static constexpr const char* kFlowRefusalText = "输入数据不合理!";
    static constexpr const char* kSensitivityFailedText = "写入灵敏度系数失败!";
    static constexpr const char* kFlowFailedText = "写入流量切除值失败!";
    static constexpr const char* kFileFailedText = "无法创建文件：";
    // The text record's item whose read failed, in place of its values.
    static constexpr const char* kReadFailedText = "读取失败";
    static constexpr const char* kWarningCaption = "警告";
    static constexpr const char* kErrorCaption = "错误";

    // The record keeps at most this many points of each table (of the
    // temperatures, as many as the options say).
    static constexpr int kMaxUserPoints = 5, kMaxLinearPoints = 20, kMaxTemperatures = 6, kMaxPressures = 3;

    explicit CSettingsDlg(const plugin::PageEntry& entry);

    // Handlers (also called by tests).
    void OnCutoffChoice();
    void OnWriteCutoff();
    void OnWriteTempTrim();
    void OnWriteUserUnit();
    void OnWriteSensitivity();
    void OnWriteFlowCutoff();
    void OnBackup();
    void OnDataPrint();
    void SaveDataRecord();

    // The code of one user-unit character: A-Z 0..25, blank or none 26,
    // then the page's own characters; nothing for any other character.
    std::optional<std::uint8_t> UserUnitCharCode(std::optional<char> c) const;
    // The character of a code, blank for an unknown code.
    char UserUnitChar(std::uint8_t code) const;
    // The text of a user unit's codes, trailing blanks removed.
    std::string UserUnitText(const std::array<std::uint8_t, 5>& codes) const;
    // The codes of a user unit's five characters; false for an empty text
    // or a character the page does not take.
    bool IsUserUnitValid(const std::string& unit, std::array<std::uint8_t, 5>& codes) const;
    // The factor 238 stores for a typed factor (kPa per user unit).
    static float UserUnitFactor(double typed);

    // ---- The data record ----
    // Text builders (UTF-8, widths counted as the record counts them: a
    // wide character two).
    static std::string FormatReportField(double value);
    static std::string PadText(double value);
    static std::string SectionHeader(std::string_view title);
    std::string LineItem(std::string_view text) const;
    // Rows of 24-byte columns: 8 blanks and 4, 3 or 2 values; 32 blanks and
    // 3, 2 or 1 value.
    static std::string FourValueRow(double a, double b, double c, double d);
    static std::string TempCompTableRow(double a, double b, double c);
    static std::string TwoValueRow(double a, double b);
    static std::string ThreeValueRow(double a, double b, double c);
    static std::string TwoValueRowWide(double a, double b);
    static std::string OneValueRow(double a);
    static std::string PointRow(double collected, double calibrated);

    // What the print readers gathered.
    struct PrintRecord {
        float zero = 0.0f;
        std::array<float, 2> upper{}, lower{};
        std::string userState, linearState, linearHeader, tempState, tempHeader1, tempHeader2;
        int userCount = 0, linearCount = 0, temperatures = 0, pressures = 0;
        std::array<std::array<float, 2>, kMaxUserPoints> userPoints{};
        std::array<std::array<float, 2>, kMaxLinearPoints> linearPoints{};
        std::array<float, kMaxPressures> compPressures{};
        struct Temperature {
            float sensorOutput = 0.0f;
            std::array<float, kMaxPressures> pressures{};
        };
        std::array<Temperature, kMaxTemperatures> temps{};
    };
    const PrintRecord& Printed() const { return print_; }
    // The rows of the printed record, row 1 first.
    std::vector<std::string> PrintRows() const;
    void PrintDataRecord(ui::Canvas& canvas);
    static void PrintRecordCallback(ui::Canvas& canvas, const ui::PrintInfo& info, void* page);

    // The record's text as the section writers build it (the save writes it):
    // the options' pre-reads, then the sections in order until one says
    // the record stops there.
    std::string BuildTextRecord();
    // One section of the text record: appends its text to `out`; false when
    // the record ends after it.
    using RecordSection = std::function<bool(std::string& out)>;
    // A heading of the record by the options' dashes.
    std::string Heading(std::string_view title) const;
    static std::string SectionHeader(std::string_view title, RecordHeading heading);

    std::uint8_t CalFlags() const { return calFlags_; }
    // The points of the calibration summaries the show's read flagged (the
    // printed record's progress), 0 past the limit.
    int PointEstimate() const;
    // The family's form: block 255's first parameter as last read, and the
    // mode code of a mode list entry (1, 6, 7; 0 for none) and back.
    std::uint8_t DataVersion() const { return dataVersion_; }
    static std::uint8_t CutoffModeCode(int entry);
    static int CutoffModeEntry(std::uint8_t code);
    // `options` (block 0's option flags) with the display temperature of the
    // present choice: set for entry 0, clear for any other.
    std::uint8_t DisplayTemperatureOption(std::uint8_t options) const;

protected:
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;
    // The text record's sensor section (command 14 and the sensor limits);
    // a plug-in with a sensor record of its own writes its own.
    virtual int SensorSection(std::string& out);
    // The sections of the text record in order (the standard nine, each
    // going on whatever its reads gave); a form gives its own list.
    virtual std::vector<RecordSection> RecordSections();
    // Sections a form's list takes as they are: the time, and the
    // transmitter's unit, range, damping and output (command 15).
    int TimeSection(std::string& out);
    int TransmitterSection(std::string& out);

private:
    const SettingsOptions& Options() const;
    int RecordTemperatures() const;
    // The owner of the page's boxes and of the preview: the host's main window.
    static ui::Window BoxOwnerWindow();
    // The page's groups, each on its own button (the family's form: the
    // cut-off, the display temperature and the trim on one button, the user
    // unit, the sensitivity; else the cut-off, the trim, the user unit, the
    // sensitivity and the flow cut-off).
    std::vector<plugin::EditGroup> Groups();
    // The cut-off's write: a start of the checked value, a cancel, or
    // nothing without a choice.
    bool WriteCutoff();
    bool StartCutoff(float value);
    bool CancelCutoff();
    bool TrimTemperatureReading(double typed);
    // The checks (each with its own box) and writes of the output block's groups.
    bool CheckUserUnit(const plugin::Entries& e) const;
    bool WriteUserUnit(const plugin::Entries& e);
    bool CheckSensitivity(const plugin::Entries& e) const;
    bool WriteSensitivity(const plugin::Entries& e);
    // The typed flow cut-off as the fraction the instrument keeps; none
    // outside its range.
    std::optional<float> TypedFlowCutoff(const plugin::Entries& e) const;
    bool CheckFlowCutoff(const plugin::Entries& e) const;
    bool WriteFlowCutoff(const plugin::Entries& e);
    // 239, then 238 with the fields read and `sensitivity` or `flowCutoff`;
    // without `readFirst` the fields the page holds, without a read.
    bool WriteOutputBlock(const std::optional<float>& sensitivity, const std::optional<float>& flowCutoff,
                          bool readFirst = true);
    void EnableWriteControls();
    void Plain(const std::string& text) const;
    void Warn(const std::string& text, const std::string& caption, unsigned icon) const;
    double ToUnit(float kpa) const;
    std::string Unit() const;
    // The text record's PV unit: the failure in its place when this save's
    // read of it (command 15) failed; and a row of values in it so.
    std::string RecordUnit() const;
    static std::string UnreadRow();

    // The typed cut-off (0 to 3 %) into `value`; false after the boxes of
    // every check that failed.
    bool ValidateCutoffInput(float& value);
    bool ReadTempSensorRaw(float& raw);
    bool ReadTempCalibration(bool& trimDone, float& slope);
    bool WriteTempCalibration(float slope, float offset);
    // The sensitivity in µA as read; empty when no read brought it.
    static std::string SensitivityText();

    // The Ostrel frame's form (settings_frame.cpp).
    const SettingsFrameForm* Frame() const;
    int SensitivityButton() const;
    // Whether the page prints its record (the frame's form without the
    // printed record saves it from 19001).
    bool PrintsRecord() const;
    int FlowCutoffButton() const;
    // The sensitivity can be written: always on the standard page, from the
    // frame's data version on.
    bool SensitivityOffered() const;
    // Whether the fill shows the sensitivity: as offered; the family's form
    // leaves it empty below its version when `emptySensitivityBelow`.
    bool SensitivityShown() const;
    // Command 239, and 238 with `request`; both note that the page holds
    // the instrument's whole output block when they fill it.
    int ReadOutputSettings();
    int WriteOutputSettings(const hart::RequestWriter& request);
    bool WriteFrameUserUnit(const std::array<std::uint8_t, 5>& codes, float factor);
    bool WriteFrameFlowCutoff(float fraction);

    // The family's form (settings_family.cpp).
    const SettingsFamilyForm* Family() const;
    void InitFamilyPage();
    void FillFamilyControls();
    void EnableFamilyWriteControls();
    // Block 0's display temperature as chosen; a failure puts the list back.
    bool WriteDisplayTemperature(const plugin::Entries& e);
    bool WriteFamilyUserUnit(const std::array<std::uint8_t, 5>& codes, float factor);
    // 239, 238 with `milliamps`, 239 again (the box of a failure is its own).
    bool WriteFamilySensitivity(float milliamps);

    int ReadZeroTrimForPrint();
    int ReadUpperLowerTrimForPrint();
    int ReadUserCalForPrint();
    int ReadLinearizationForPrint();
    int ReadTempCompForPrint();

    int DeviceNoSection(std::string& out);
    // This save's command 15 brought the PV unit the values are shown in.
    bool recordUnitRead_ = true;
    int ZeroTrimSection(std::string& out);
    int UpperLowerTrimSection(std::string& out);
    int UserCalSection(std::string& out);
    int LinearizationSection(std::string& out);
    int TempCompSection(std::string& out);

    std::uint8_t calFlags_ = 0;
    std::uint8_t optionFlags_ = 0;
    std::uint8_t cutoffState_ = 0;
    float cutoffValue_ = 0.0f;
    float typedCutoff_ = 0.0f;   // what the start's check took of the typed value
    int estimate_ = 0;
    std::uint8_t dataVersion_ = 0;
    bool familyRead_ = false;         // the family's read is this page's (a form may read its own)
    bool versionRead_ = false;        // the family read brought dataVersion_
    bool sensitivityUnread_ = false;  // the fill found the sensitivity unread
    // The output block of the record came whole from the instrument since
    // the page was last shown.
    bool outputHeld_ = false;
    PrintRecord print_;
    std::string recordPath_;
    controls::CNumberEdit cutoffEdit_, temperatureEdit_, factorEdit_, sensitivityEdit_;
};

}   // namespace tvx::pages
