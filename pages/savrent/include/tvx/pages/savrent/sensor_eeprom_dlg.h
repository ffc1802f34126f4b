// Page 9.1 of the Savrent layer, the sensor EEPROM: which sensor is fitted
// (the sensor record, block 48), whether the calibration data in the
// sensor's EEPROM and on the main board are valid and agree, the sensor
// type and limits to set, and the copies of the calibration data between
// the two memories (records 49 and 50), each after two questions.
//
// Read (show and 19000): command 14, then block 48, two progress steps.
// Write (19001): the limits (command 128 for the sensor module, then 132
// with the limits in kPa from the unit they are shown in) and then the type
// (block 48 written), only what changed since
// the last fill, the first failure ending with the read-failure box; after
// a write that went through the instrument is given 1000 ms and read again.
// A copy writes its record with the copy guard of the program folder's
// Keys.ini, then reads the page again whatever the instrument answered.
//
// What the page shows of a type and of the two EEPROM flags is the data of
// SensorTypes() and EepromStates(); the rest of the fill is declared.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages::savrent {

// One sensor type code: its text, the item of the type list it selects
// (-1 none), and what the page offers for it.
struct SensorTypeRow {
    std::uint8_t code = 0;
    const char* text = "";
    int listItem = -1;
    bool listDisabled = false;      // the type list cannot be changed
    bool sensorLinesHidden = false; // the copies, their notes, the sensor-EEPROM and consistency lines
    bool copiesDisabled = false;
    bool limitsDisabled = false;    // the limits and the write button
};
// The known codes; any other is OtherSensorType().
std::span<const SensorTypeRow> SensorTypes();
const SensorTypeRow& OtherSensorType();
const SensorTypeRow& SensorTypeOf(std::uint8_t code);
// The code written for an item of the type list (-1: no selection).
std::uint8_t SensorTypeCodeOf(int listItem);

// One pair of EEPROM flags (sensor, main board): the texts of the two
// lines and of the consistency line (null: by the consistency byte), and
// the copy button offered (0: none).
struct EepromStateRow {
    std::uint8_t sensorValid = 0;
    std::uint8_t boardValid = 0;
    const char* sensorText = "";
    const char* boardText = "";
    const char* consistencyText = nullptr;
    int copyButton = 0;
};
std::span<const EepromStateRow> EepromStates();
// The row of a flag pair; none for a pair the table lacks.
const EepromStateRow* EepromStateOf(std::uint8_t sensorValid, std::uint8_t boardValid);

class CSensorEepromDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19053;
    static constexpr int kRead = 19000, kWrite = 19001, kCopyToBoard = 19002, kCopyToSensor = 19003;
    static constexpr int kTypeList = 19018, kTypeText = 19030, kLimitUnit = 19016, kUpper = 19007, kLower = 19008;
    static constexpr int kSensorState = 19021, kBoardState = 19022, kConsistency = 19122;
    static constexpr int kSensorCaption = 19023, kConsistencyCaption = 19121;
    static constexpr int kToBoardNote = 19119, kToSensorNote = 19120;

    static constexpr std::uint8_t kSensorRecordBlock = 48;
    static constexpr std::uint8_t kCopySensorToBoard = 49, kCopyBoardToSensor = 50;
    static constexpr int kLimitsCommand = 132, kLimitsReadCommand = 14, kModuleReadCommand = 128;
    static constexpr std::chrono::milliseconds kSettleTime{1000};

    static constexpr const char* kValidText = "有效";
    static constexpr const char* kInvalidText = "无效";
    static constexpr const char* kConsistentText = "一致";
    static constexpr const char* kInconsistentText = "不一致";
    static constexpr const char* kBoardToSensorWarning = "将主电路板的数据写入传感器EEPROM!";
    static constexpr const char* kConfirmText = "请确认是否要执行该操作？";
    static constexpr const char* kConfirmAgainText = "警告：请再次确认是否要执行该操作？";
    static constexpr const char* kCopyFailedText = "错误：该操作执行失败!";
    static constexpr const char* kLimitsRefusedText = "输入数据不合理!";
    static constexpr const char* kWarningCaption = "警告";
    static constexpr const char* kErrorCaption = "错误";

    explicit CSensorEepromDlg(const plugin::PageEntry& entry);

    // Handlers (also called by tests).
    void OnWrite();
    void OnCopySensorToBoard() { Copy(kCopySensorToBoard); }
    void OnCopyBoardToSensor() { Copy(kCopyBoardToSensor); }

protected:
    // Two progress steps, then the read.
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;
    void StyleLabels() override;
    // What changed since the fill (the limits, the type) and its progress
    // steps; true when anything did.
    bool CountChanges();
    // The changed limits (command 132), then the changed type (block 48);
    // after both the pause and the read, else the read-failure box.
    void WriteChanges() override;

private:
    // Command 14, then block 48, without a progress announcement; the
    // read-failure box on a failure.
    int ReadSensorRecord();
    void ShowEepromStates();
    void ApplyType();
    void EnableWriteControls();
    // Both questions answered yes.
    bool ConfirmTwice() const;
    void Copy(std::uint8_t record);
    // The entered limits in kPa from the unit they are shown in; an
    // unchanged one is the number it was filled from.
    std::optional<float> LimitKpa(int control) const;
    // Whether a changed limit group would carry a limit left as shown, or
    // the unit, that no read of this showing brought.
    bool LimitsCarryUnread() const;
    bool WriteLimits();
    bool WriteType();
};

}  // namespace tvx::pages::savrent
