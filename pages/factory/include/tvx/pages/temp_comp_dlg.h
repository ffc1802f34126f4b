// Page 8.2, the factory temperature compensation of a pressure transmitter.
// At 2 to 5 calibration temperatures (6 on the six-row form) the page reads
// the instrument's temperature-sensor output and captures the uncompensated
// pressure at 1 to 3 calibration pressures; the finished table goes into the
// instrument as calibration blocks. Each instrument's unfinished table is
// kept in TrimData.ini (TrimRecordFile), so a calibration can be continued
// later.
//
//   row r = 1..R:  calTemp[r]  sensorOut[r]  rowPressure[r][1..3]  acquire
//   above:         calPressure[1..3]
//
// The rows are data (TempCompOptions::rows): the standard template's five,
// or the six of a template with a sixth row. Everything the page does goes
// over the rows it has; its record holds as many.
//
// A row takes P presses of its acquire button: the first reads the sensor
// (command 200, byte 4) and captures pressure 1 in the popup (mode 0), each
// further press the next pressure; the record file is written after every
// accepted capture and before every confirmed download.
//
// The show read is declared (commands 1, 0 and 13, then the entry's show
// blocks: ShowRead); the page shows no field of the record and writes
// nothing through an update button, so it declares no fills and no edit
// groups. What stays as code is what no declaration gives: the show resets the page
// instead of filling it (Refresh); the read-back, whose rows are counted by
// the instrument's block 1 with a progress run of its own, reads every row's
// block even after one failed and answers with the page's own failure text;
// the acquisition with its popup; the record file TrimData.ini; and the
// download, whose checks of the whole table, question box, record save,
// conversion into kPa and block sequence with the temperature channel are
// one transaction of the page.
//
// A family's form of the page derives from this class: the device read
// (ShowRead of its commands, ReadDevice), how a read-back row is shown
// (ShowRowPressures), the popup (CapturePressure), and the options of
// TempCompOptions on its entry.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "controls/number_edit.h"
#include "tvx/hart/device_record.h"
#include "tvx/pages/trim_record_file.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/point_memory.h"
#include "tvx/plugin/value_conversion.h"
#include "tvx/popups/value_capture_dlg.h"

namespace tvx::pages {

// The standard wording of a finished download in 19008.
std::string TempCompDoneText(int temperatures, int pressures);
// The standard wording of a compensated instrument's read-back in 19008.
std::string TempCompReadBackText(int temperatures, int pressures);

// One row of the table: the controls of one calibration temperature.
struct TempCompRow {
    int calTemp = 0;                                      // calibration temperature (°C)
    int sensorOut = 0;                                    // temperature-sensor output
    std::array<int, TrimRecord::kPressures> pressure{};   // uncompensated pressures 1..3
    int acquire = 0;                                      // its acquire button
};
using TempCompRows = std::vector<TempCompRow>;

// The standard template's five rows.
const TempCompRows& StandardTempCompRows();
// The six-row form: the five and row 6 (19007, 19066, 19072, 19073, 19084,
// button 19076 "采集 6").
const TempCompRows& SixTempCompRows();

// The download's form: what it reads and writes around the table.
struct TempCompDownloadForm {
    // Progress: 2 × T + steps, and 5 more with the temperature channel.
    int steps = 8;
    // The sensor check before the table: this block is read (0: no check)
    // and, when `noSensor` holds for the record afterwards (also after a
    // failed read, on what an earlier read left), the download ends with
    // the error box `noSensorText` / `noSensorCaption`, nothing written.
    std::uint8_t sensorBlock = 0;
    bool (*noSensor)(const hart::DeviceRecord&) = nullptr;
    std::string noSensorText = "错误: 未连接传感器!";
    std::string noSensorCaption = "错误";
    // A pause after the table's closing block 249, before block 255; it
    // also follows a failed download that got past the sensor check.
    std::chrono::milliseconds pauseAfterTable{0};
    // The blocks that close the temperature channel, in order.
    std::vector<std::uint8_t> channelClosing{254, 255};
};

// The options of page 8.2 on its entry: the table's rows, the popup's form,
// the texts a family words otherwise, the show read and the download.
struct TempCompOptions {
    popups::CaptureOptions capture;
    std::string specialUnitText = "校准单位不能是Specal,建议更改主变量单位为KPa";
    std::string sensorRangeText = "温度感器值不合理 ! ! !";
    std::string (*doneText)(int temperatures, int pressures) = &TempCompDoneText;
    std::string (*readBackText)(int temperatures, int pressures) = &TempCompReadBackText;
    // The flags of block 0 kept when a download clears them first.
    std::uint8_t firstMask = 0xC1;
    // The rows a read-back of an uncompensated instrument reads (none: all
    // the table's; never more than it has).
    std::optional<int> uncompensatedRows = std::nullopt;
    // The pressures between the stored unit and the PV unit (the kPa pair).
    plugin::ValueConversion conversion{};
    // A read-back row enables or disables its acquire button with its fields.
    bool readBackEnablesAcquire = true;
    // The read-back also takes the temperature channel (block 8, after the
    // counts) and shows each row's calibration temperature from its sensor
    // output: slope × output + offset.
    bool readChannelTemperatures = false;
    // The read's progress counts the channel block (2 x T + 2); false: it
    // announces 2 x T + 1 whatever it reads.
    bool channelInReadProgress = true;
    TempCompRows rows = StandardTempCompRows();
    // The temperature-count list rebuilt at every reset: "2" up to the row
    // count from this software revision on, "2" and "3" below it. Without
    // it the template's list stays.
    std::optional<int> fullCountListRevision = std::nullopt;
    // Blocks read (command 202) after the commands of the show read; each
    // is one more progress step.
    std::vector<std::uint8_t> showBlocks = {};
    TempCompDownloadForm download = {};
    // The calibration pressures of the pressure count are enabled also
    // without a temperature count (else nothing is, then).
    bool calPressuresWithoutRows = false;
    // Counts outside the table (temperatures 2 to its rows, pressures 1 to
    // 3) are refused: from the instrument with the read-failure text and no
    // row read, from a record with `badRecordText` and nothing loaded. Else
    // an instrument's count is read as it stands.
    bool countsWithinTable = false;
    std::string badRecordText = "记录数据不合理!";
    // The download's refusal of a PV unit the conversion does not take, and
    // the notice of a read-back that shows its values unconverted, once
    // (none: such a unit goes out and shows unconverted without a word).
    std::optional<std::string> unconvertibleUnitText = std::nullopt;
};

class CTempCompDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19050;
    // The most rows a page can have (its record's).
    static constexpr int kMostRows = TrimRecord::kMostTemperatures;
    static constexpr int kColumns = TrimRecord::kPressures;
    static constexpr std::array<int, kColumns> kCalPressure{19009, 19010, 19011};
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
    void OnAcquireTemp(int row);   // 0..RowCount() - 1
    void ReadTempCompensation();
    void OnClear();
    void OnContinue();
    void OnReadSettings();
    void DownloadTempCompensation();

    // The table's rows (at most kMostRows of the options' rows).
    int RowCount() const { return static_cast<int>(rows_.size()); }
    const TempCompRow& TableRow(int row) const { return rows_[static_cast<std::size_t>(row)]; }

protected:
    // The show read, then ResetPage (also after a failed read).
    void Refresh() override;
    void InitPage() override;
    // The show read of `commands` and then the entry's show blocks, each
    // after the one before, one progress run over them all.
    plugin::ReadSequence ShowRead(std::initializer_list<int> commands) const;
    // Shows the pressures of one read-back row (block 13, `count` columns)
    // and enables its fields and its acquire button by `enable`.
    virtual void ShowRowPressures(int row, int count, bool enable);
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
    // "%.3f" of a calibration temperature in row 0..RowCount() - 1 (nothing
    // for a value that is no number); the field's enabled state stays.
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
    // Whether t temperatures and p pressures fit the table, and a record's
    // refusal (its keys, then with countsWithinTable its counts).
    bool CountsWithinTable(int t, int p) const;
    std::string RecordRefusal(const TrimRecord& r, TrimRecord::Use use) const;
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
    // The pressures to send, in kPa: calibration pressure `column` (0..2)
    // and pressure `column` of `row`; nothing for a field of the pressure
    // count that holds no number (a field beyond it gives 0).
    std::optional<float> CalPressureKpa(int column) const;
    std::optional<float> RowPressureKpa(int column, int row) const;
    // A field's value, in the PV unit, converted into kPa.
    std::optional<float> ValueKpa(std::optional<float> value, bool inUse) const;
    // The table's blocks up to block 249 (true when all were taken).
    bool DownloadSequence(int t, int p, const std::vector<hart::CalBlock>& data, bool pressuresFall,
                          bool sensorsFall);
    // The sensor check of the download form: false when it ends the download.
    bool SensorConnected(bool& failed);
    int WriteTemperatureChannel(int t);
    double FieldNumber(int id) const;

    void RebuildCountList();
    // The table's edits: the calibration pressures and every row's.
    std::vector<int> TableFields() const;

    TempCompRows rows_;
    std::array<std::string, 4> trimWarnings_;
    plugin::PointMemory memory_;   // read-back values and texts, the texts taken for a download
    std::array<int, kMostRows> acquireStep_{-1, -1, -1, -1, -1, -1};
    int hasCalTemperatures_ = 0;
    // This read-back's notice of a PV unit the conversion does not take.
    bool unitNoticeShown_ = false;
    std::array<controls::CNumberEdit, kMostRows * (2 + kColumns) + kColumns> numberEdits_;
};

}  // namespace tvx::pages
