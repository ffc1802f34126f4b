// Page 9.1 of the two-float level instruments, on Elvaro's template 19054:
// the temperature sensor, the user unit, the output mode of the primary
// variable and the room's data storage (the backup after its question, and
// the device data text file).
//
// Show: progress 2, block 0 (both flag bytes; the decoder sets the
// connection flags), block 255 (the version byte), then from version 0x36
// on 239; any failure the warning box, the page filled all the same.
//
// Sensor state (19003, no progress): 202/0, 201/0 with bit 0x80 of the
// second flag byte set for "连接" or cleared for "未连接", 201/255; no
// refill. Temperature correction (19040): only with the sensor connected in
// the record and a reference that is a number; the correction switched off
// (bit 0x40 of the first flag byte), a 2000 ms wait, 33 [03 03 03 03],
// block 8 with the offset reference − measured, the correction switched on,
// 201/255. A failure after the correction was switched off writes block 0
// back as it was read before the box.
//
// User unit (19039, progress 1): 1 to 5 of "A" to "Z", digits, blank, "-"
// and "/", and a factor that is a number; 238 of 12 bytes (guard, the five
// codes, the factor × 1000, 0); an untouched factor goes back as the
// instrument holds it. Output mode (19053): 202/0, 201/0 with bit 0x20 of
// the second flag byte, 201/255, 202/0, the list from the answer.
//
// The text file is the room's, its design section the probe parameters
// (144 [00], [01], [02], [04]).
//
// The read and the fills of the unit and its factor are declared (the
// room's page reads other blocks, hence the one override that takes the
// declared sequence). The rest stays code: the page has no update, only
// write buttons of its own, each a read of the flags before its write or a
// sequence with a wait (the correction); and the fill selects the lists
// from the flags the page kept of block 0 (the block's bytes are gone with
// block 255) and enables by the version and the write protection.
#pragma once

#include <cstdint>
#include <string>

#include "tvx/hart/device_record.h"
#include "tvx/pages/corvel/corvel_settings_dlg.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::corvel::elvaro {

class CSettingsDlg : public tvx::pages::corvel::CSettingsDlg {
public:
    static constexpr int kSensorState = 19019, kWriteSensorState = 19003;
    static constexpr int kReference = 19010, kCalibrateTemperature = 19040;
    static constexpr int kUnitText = 19008, kUnitFactor = 19009, kWriteUnit = 19039;
    static constexpr int kUnitLabels[] = {19024, 19025, 19026, 19027};
    static constexpr int kOutputMode = 19042, kWriteOutputMode = 19053;
    static constexpr int kConnectedItem = 0, kNotConnectedItem = 1;
    // The user unit is read and written from this version byte on.
    static constexpr std::uint8_t kUserUnitVersion = 0x36;
    // The pause between switching the correction off and measuring.
    static constexpr int kSettleMs = 2000;

    static constexpr const char* kInfoCaption = "提示";
    static constexpr const char* kErrorCaption = "错误";
    static constexpr const char* kSensorSetText = "提示: 温度传感器设置成功!";
    static constexpr const char* kSensorSetFailedText = "错误: 温度传感器设置失败!";
    static constexpr const char* kNotConnectedText = "错误: 当前温度传感器处于未连接状态, 必须先写入\"连接\"状态!";
    static constexpr const char* kCalibratedText = "提示: 温度传感器校准成功!";
    static constexpr const char* kCalibrationFailedText = "错误: 温度传感器校准失败!";
    static constexpr const char* kCorrectionMayBeOffText =
        "错误: 温度传感器校准失败! 温度修正可能已被关闭, 请重新校准.";
    static constexpr const char* kBadInputText = "错误: 数据输入不合理!";
    static constexpr const char* kChooseModeText = "错误: 请选择\"输出模式\"!";
    static constexpr const char* kModeFailedText = "错误: \"输出模式\"写入失败!";

    explicit CSettingsDlg(const tvx::plugin::PageEntry& entry);

    // Handlers (also called by tests).
    void OnTempSensorStateChanged();
    void OnWriteTempSensorState();
    void OnCalibrateTemperature();
    void OnWriteUserUnit() override;
    void OnWriteOutputMode();

    // The character a stored code shows as: the table's, else c + 65.
    char UnitCharOfCode(std::uint8_t code) const;

protected:
    void InitPage() override;
    int ReadDevice() override;
    void FillControls() override;
    void EnableWriteControls() override;
    int DesignParamsSection(std::string& out) override;

private:
    bool IsUserUnitValid(const std::string& unit) const;
    // The steps of the correction after it was switched off: the wait, the
    // measurement, block 8, the correction on and block 255; false at the
    // first failure.
    bool MeasureAndCorrect(float reference);
    void Box(const char* text, const char* caption) const;
    // Whether the last answer was block 0's with both flag bytes.
    bool FlagsAnswered() const;
    // Block 0 read with both flag bytes brought by its answer.
    bool ReadFlags();
    // The read's step of block 0: what the page keeps of its flags.
    bool KeepFlags();
    // Whether an answer of this connection brought the version byte.
    bool VersionRead() const;
    // The user unit of the record as the page shows it.
    std::string UnitShown(const tvx::hart::DeviceRecord& record) const;

    // Whether the last show read block 0: flags it did not read select
    // nothing in the sensor state and output mode lists.
    bool flagsRead_ = false;
};

// The entry of page 9.1: the room's form with Elvaro's unit characters.
tvx::plugin::PageEntry SettingsEntry();

}  // namespace tvx::pages::corvel::elvaro
