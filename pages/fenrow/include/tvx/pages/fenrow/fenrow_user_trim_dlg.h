// Page 7.1 of the Fenrow transmitter: the guided user calibration. The user
// chooses three positive points, or three positive and two negative ones;
// the page names the pressure to apply at each, sends the standard pressure
// typed for it with command 133, reads back with 220 what the instrument
// acquired, and finally has the instrument store the run in its EEPROM.
//
//   step 0  start: 133 code 0, then 138; step 2 when both answered
//   steps 2 to 6  one point each (UserCalPoints); the step advances on success
//   step 7  store: 133 code 6; step 0 again on success
//
// A failed transaction keeps the step, so the next press repeats it. A PV
// unit or sensor limit the show's read (15, 14) did not bring shows
// nothing, and a step waits for a read that brings them (the read-failure
// box, nothing sent).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages::fenrow {

// The pressure a point's prompt names, from the record's sensor limits.
enum class PromptPressure { SensorLower, HalfUpper, Upper, MinusHalfUpper, MinusUpper };

// One point of the guided run.
struct UserCalPoint {
    int pageStep;
    std::uint8_t code;    // 133's step code
    std::uint8_t index;   // 220 kind 2's index
    int acquired;         // the field of the value the instrument acquired
    int standard;         // the field of the standard pressure typed
    PromptPressure pressure;
};

class CUserTrimDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19045;
    static constexpr int kTypeList = 19018, kStepButton = 19001, kReadButton = 19000, kSpreadButton = 19002;
    static constexpr int kInfo = 19055, kPrompt = 19132, kTitle = 19030;
    static constexpr int kSensorUpper = 19009, kSensorLower = 19010;
    static constexpr std::array<int, 3> kUnitFields{19007, 19008, 19056};
    static constexpr int kStartStep = 0, kStoreStep = 7;
    static constexpr std::uint8_t kStartCode = 0, kStoreCode = 6;
    // Type list positions.
    static constexpr int kPositiveOnly = 0, kPositiveAndNegative = 1;

    static constexpr std::array<UserCalPoint, 5> kPoints{{
        {2, 1, 2, 19011, 19016, PromptPressure::SensorLower},
        {3, 2, 3, 19012, 19017, PromptPressure::HalfUpper},
        {4, 3, 4, 19013, 19050, PromptPressure::Upper},
        {5, 4, 1, 19014, 19051, PromptPressure::MinusHalfUpper},
        {6, 5, 0, 19015, 19052, PromptPressure::MinusUpper},
    }};
    // The order the read-back asks for the points in (220 kind 2 indexes).
    static constexpr std::array<std::uint8_t, 5> kReadBackIndexes{2, 3, 4, 1, 0};

    static constexpr const char* kStartPrompt = "点击“开始校准”按钮，进行用户校准操作！";
    static constexpr const char* kStorePrompt = "请点击“保存校准数据”按钮，把数据保存到EEPROM，完成用户校准！";
    static constexpr const char* kStartText = "开始校准";
    static constexpr const char* kSendText = "发送校准数据";
    static constexpr const char* kStoreText = "保存校准数据";
    static constexpr const char* kNoTypeText = "请先选择用户校准类型!";
    static constexpr const char* kCalSendFailedText = "   校准命令发送失败！  ";
    static constexpr const char* kReadSendFailedText = "   读取命令发送失败！  ";
    static constexpr const char* kStoreFailedText = "  命令发送失败！   ";
    static constexpr const char* kStoredText = "  用户校准成功！   ";
    static constexpr const char* kReadBackFailedText = "    读取用户校准数据失败！  ";
    static constexpr const char* kUnreasonableText = "数据不合理 !";

    explicit CUserTrimDlg(const plugin::PageEntry& entry);

    // The prompt naming `pressure` (in the PV unit's name `unit`).
    static std::string PointPrompt(float pressure, const std::string& unit);
    static float PromptValue(PromptPressure pressure, const hart::DeviceRecord& record);
    // The point of a page step; null for the start, the store and step 1.
    static const UserCalPoint* PointOfStep(int step);

    int Step() const { return step_; }

    void OnCalTypeChange();
    void OnSpreadPressures();
    void OnCalStep();
    void OnReadCalData();

protected:
    void InitPage() override;
    // The reset of the page: nothing chosen, the fields empty, the units and
    // the sensor limits shown, the start prompt, step 0.
    void FillControls() override;

private:
    void StartCalibration();
    void SendCalPoint(const UserCalPoint& point);
    void SaveCalibration();
    void ShowPointValues(std::uint8_t index);
    void PromptFor(const UserCalPoint& point);
    void EnablePointFields(bool enable);

    int step_ = kStartStep;
};

}  // namespace tvx::pages::fenrow
