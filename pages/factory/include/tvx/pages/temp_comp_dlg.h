// Page 8.2, the factory temperature compensation of a pressure transmitter.
// At 2 to 5 calibration temperatures the page reads the instrument's
// temperature-sensor output and captures the uncompensated pressure at 1 to
// 3 calibration pressures; the finished table goes into the instrument as
// calibration blocks. Each instrument's unfinished table is kept in
// TrimData.ini (TrimRecordFile), so a calibration can be continued later.
//
//   row r = 1..5:  calTemp[r]  sensorOut[r]  rowPressure[r][1..3]  acquire
//   above:         calPressure[1..3]
//
// A row takes P presses of its acquire button: the first reads the sensor
// (command 200, byte 4) and captures pressure 1 in the popup (mode 0), each
// further press the next pressure; the record file is written after every
// accepted capture and before every confirmed download.
//
// A family's form of the page derives from this class: the device read
// (ReadDevice), how a read-back row is shown (ShowCompRow), the popup
// (CapturePressure), and the texts of TempCompOptions on its entry.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controls/number_edit.h"
#include "tvx/hart/device_record.h"
#include "tvx/pages/trim_record_file.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/point_memory.h"
#include "tvx/popups/value_capture_dlg.h"

namespace tvx::pages {

// The standard wording of a finished download in 19008.
std::string TempCompDoneText(int temperatures, int pressures);

// The options of page 8.2 on its entry: the popup's form and the texts a
// family words otherwise.
struct TempCompOptions {
    popups::CaptureOptions capture;
    std::string specialUnitText = "校准单位不能是Specal,建议更改主变量单位为KPa";
    std::string sensorRangeText = "温度感器值不合理 ! ! !";
    std::string (*doneText)(int temperatures, int pressures) = &TempCompDoneText;
    // A read-back row enables or disables its acquire button with its fields.
    bool readBackEnablesAcquire = true;
    // The read-back also takes the temperature channel (block 8, after the
    // counts) and shows each row's calibration temperature from its sensor
    // output: slope × output + offset.
    bool readChannelTemperatures = false;
};

class CTempCompDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19050;
    static constexpr int kRows = TrimRecord::kTemperatures;
    static constexpr int kColumns = TrimRecord::kPressures;
    static constexpr std::array<int, kRows> kCalTemp{19067, 19068, 19069, 19070, 19071};
    static constexpr std::array<int, kRows> kSensorOut{19012, 19016, 19052, 19058, 19062};
    static constexpr std::array<std::array<int, kColumns>, kRows> kRowPressure{{
        {19013, 19014, 19015},
        {19017, 19050, 19051},
        {19055, 19056, 19057},
        {19059, 19060, 19061},
        {19063, 19064, 19065},
    }};
    static constexpr std::array<int, kColumns> kCalPressure{19009, 19010, 19011};
    static constexpr std::array<int, kRows> kAcquire{19001, 19002, 19003, 19039, 19040};
    static constexpr int kTempCount = 19018, kPressureCount = 19019, kInfo = 19008;
    static constexpr int kPressureUnitLabel = 19021, kColumnUnitLabel = 19022;
    static constexpr int kReadSettingsButton = 19000, kReadBackButton = 19053, kDownloadButton = 19054;
    static constexpr int kClearButton = 19074, kContinueButton = 19075;

    static constexpr const char* kReadFailedText = "读取数据失败 ! ! !";
    static constexpr const char* kNotCompensatedText = "没有经过温度补偿校准!";
    static constexpr const char* kCalTempMissingText = "标定温度不能为空 ! ! !";
    static constexpr const char* kSensorReadFailedText = "温度传感器值采集失败!";
    static constexpr const char* kSensorReadFailedCaption = "警告";
    static constexpr const char* kNoRecordText = "未找到记录";
    static constexpr const char* kRepeatedSensorText = "温度传感器输出值不合理!!!";
    static constexpr const char* kFailedText = "温度校准失败 ! ! !";
    static constexpr const char* kChannelFailedText = "写温度通道失败 ! ! !";
    // Rows 1 and T at one calibration temperature give the channel no slope.
    static constexpr const char* kEqualTemperaturesText = "温度值不合理 ! ! !";
    static constexpr const char* kRecordWriteFailedText = "温度补偿记录文件TrimData.ini写入失败, 记录未保存 ! ! !";

    explicit CTempCompDlg(const plugin::PageEntry& entry);

    // The handlers of the page's controls.
    void OnTempCountChange();
    void OnPressureCountChange();
    void OnAcquireTemp(int row);   // 0..4
    void ReadTempCompensation();
    void OnClear();
    void OnContinue();
    void OnReadSettings();
    void DownloadTempCompensation();

protected:
    // ReadDevice (commands 1, 0, 13), then ResetPage.
    void Refresh() override;
    void InitPage() override;
    // Shows the pressures of one read-back row (block 13, `count` columns)
    // and enables its fields and its acquire button by `enable`.
    virtual void ShowCompRow(int row, int count, bool enable);
    // The popup in mode 0: the captured pressure in the PV unit, nothing
    // when cancelled.
    virtual std::optional<double> CapturePressure();

    // T = selection + 2 (1 without one) and P = selection + 1 (0 without one).
    int TempCount() const;
    int PressureCount() const;
    void ResetPage();
    void ApplyCounts();
    // Shows one read-back pressure in its field and remembers it.
    void ShowReadPressure(int field, float kpa, bool enable);
    const TempCompOptions& Options() const { return Entry().options.Get<TempCompOptions>(); }

private:
    void DisablePointFields();
    void Refuse(const std::string& text);
    void ShowSensorOutput(int row, float value, bool enable);
    // "%.3f" of a calibration temperature in row 0..4 (nothing for a value
    // that is no number); the field's enabled state stays.
    void ShowCalTemperature(int row, float value);
    void ShowCalPressure(int count, bool enable);
    bool CalTemperatureMissing() const;
    bool CalPressureMissing() const;
    // The record file and its operations.
    TrimRecord PageRecord() const;
    void SaveTrimRecord();
    void AdvanceRecordCount();
    void ReportRecordFailure(ini::IniStatus status);
    void LoadLatestSettings();
    void LoadTrimRecord(const std::string& section);
    // The download's checks and values.
    bool HasIncompleteTable(int t, int p);
    bool HasRepeatedSensorOutput(int t) const;
    bool AreSensorOutputsRising(int t) const;
    bool AreSensorOutputsFalling(int t) const;
    bool ArePressuresRising(int t, int p) const;
    bool ArePressuresFalling(int t, int p) const;
    bool CheckSensorOutputs() const;
    bool ChannelTemperaturesEqual(int t) const;
    void SavePointTexts();
    std::optional<float> SensorOutputValue(int row) const;
    std::optional<float> PressureKpa(int field, bool inUse) const;
    bool DownloadSequence(int t, int p, const std::vector<hart::CalBlock>& data, bool pressuresFall,
                          bool sensorsFall);
    int WriteTemperatureChannel(int t);
    double FieldNumber(int id) const;

    std::array<std::string, 4> trimWarnings_;
    plugin::PointMemory memory_;   // read-back values and texts, the texts taken for a download
    std::array<int, kRows> acquireStep_{-1, -1, -1, -1, -1};
    int hasCalTemperatures_ = 0;
    std::array<controls::CNumberEdit, 2 * kRows + kRows * kColumns + kColumns> numberEdits_;
};

}  // namespace tvx::pages
