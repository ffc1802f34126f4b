// Page 9.2, settings and data backup: the small-pressure cut-off (blocks 0
// and 10), the temperature-reading trim (command 200, blocks 0 and 8), the
// user unit, the output sensitivity and the flow cut-off (the output block,
// commands 239 and 238), the data backup into the instrument (240), and the
// transmitter data record, printed through the preview or saved as a text
// file (data_record.cpp).
//
// Read: blocks 0, 10, 3, 2, 1, then 239 only when they all succeeded; the
// counts of the calibration summaries give the printed record's progress
// estimate. The temperature trim, user unit, sensitivity and flow cut-off
// write only when their edit changed since the last fill; the cut-off and
// the backup write whenever pressed.
//
// Every part of the page departs from the pattern and is code.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/number_edit.h"
#include "tvx/plugin/menu_page.h"
#include "ui/canvas.h"
#include "ui/print.h"

namespace tvx::pages {

// What a plug-in's page 9.2 does otherwise, on its entry.
struct SettingsOptions {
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
};
// Lumvar's record and output block: the record's lines behind eight blanks,
// the digit 3 in a user unit (code 30), the sensitivity written without a
// flow cut-off (16 bytes).
SettingsOptions LumvarSettingsOptions();

class CSettingsDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19054;
    static constexpr int kCutoffChoice = 19018, kCutoffValue = 19007, kWriteCutoff = 19002;
    static constexpr int kTrueTemperature = 19008, kWriteTempTrim = 19003;
    static constexpr int kUserUnit = 19009, kUserFactor = 19010, kWriteUserUnit = 19039;
    static constexpr int kSensitivityHint = 19120, kSensitivity = 19011, kWriteSensitivity = 19053;
    static constexpr int kFlowCutoff = 19012, kWriteFlowCutoff = 19040;
    static constexpr int kBackup = 19000, kPrint = 19001, kSave = 19054;
    static constexpr std::array<int, 5> kSavedEdits{kTrueTemperature, kUserUnit, kUserFactor, kSensitivity,
                                                    kFlowCutoff};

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
    static constexpr const char* kWarningCaption = "警告";
    static constexpr const char* kErrorCaption = "错误";

    // The record keeps at most this many points of each table.
    static constexpr int kMaxUserPoints = 5, kMaxLinearPoints = 20, kMaxTemperatures = 5, kMaxPressures = 3;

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
    // The factor 238 stores for a typed factor (kPa per user unit).
    static float UserUnitFactor(double typed);

    // ---- The data record ----
    // Text builders (UTF-8, widths counted as the record counts them: a
    // wide character two).
    static std::string FormatReportField(double value);
    static std::string PadText(double value);
    static std::string SectionHeader(std::string_view title);
    std::string LineItem(std::string_view text) const;
    static std::string Row(int indent, std::initializer_list<double> values);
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

    // The record's text as the section writers build it (the save writes it).
    std::string BuildTextRecord();

    std::uint8_t CalFlags() const { return calFlags_; }
    int PointEstimate() const { return estimate_; }

protected:
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;
    void SaveSettings() override;
    void GetSettings() override;

private:
    const SettingsOptions& Options() const;
    // The owner of the page's boxes and of the preview: the host's main window.
    static ui::Window BoxOwnerWindow();
    bool StartCutoff();
    bool CancelCutoff();
    bool TrimTemperatureReading();
    bool WriteOutputBlock(const std::optional<float>& sensitivity, const std::optional<float>& flowCutoff);
    void EnableWriteControls();
    bool Changed(int id) const;
    void Plain(const std::string& text) const;
    void Warn(const std::string& text, const std::string& caption, unsigned icon) const;
    double ToUnit(float kpa) const;
    std::string Unit() const;

    int ReadZeroTrimForPrint();
    int ReadUpperLowerTrimForPrint();
    int ReadUserCalForPrint();
    int ReadLinearizationForPrint();
    int ReadTempCompForPrint();

    int DeviceNoSection(std::string& out);
    int TimeSection(std::string& out);
    int SensorSection(std::string& out);
    int TransmitterSection(std::string& out);
    int ZeroTrimSection(std::string& out);
    int UpperLowerTrimSection(std::string& out);
    int UserCalSection(std::string& out);
    int LinearizationSection(std::string& out);
    int TempCompSection(std::string& out);

    std::uint8_t calFlags_ = 0;
    std::uint8_t optionFlags_ = 0;
    std::uint8_t cutoffState_ = 0;
    float cutoffValue_ = 0.0f;
    int estimate_ = 0;
    std::map<int, std::string> saved_, present_;
    std::string backupPrompt_;
    PrintRecord print_;
    std::string recordPath_;
    controls::CNumberEdit cutoffEdit_, temperatureEdit_, factorEdit_;
};

}   // namespace tvx::pages
