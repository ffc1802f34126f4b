// The maker's calibration of the measuring input (Jorvale 8.1): with a known
// resistor wired in three-wire connection, the input channel is read at the
// Pt100 and the Pt1000 setting and the readings are stored with the true
// values in blocks 14 and 26 to 29. Showing sends nothing; "读取校准数据"
// reads the five blocks back.
//
// The run puts the input at the Pt1000 setting for its second reading; once
// it has sent its first 145 it always ends with the Pt100 setting again,
// after a failure too (before the failure box), so an instrument is never
// left measuring the wrong sensor. Block 255 closes only a run that went
// through.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages::temperature {

class CFactoryTrimDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19049;
    static constexpr int kType = 19018, kResistance = 19007, kVoltage = 19008, kResistanceUnit = 19025;
    static constexpr int kWriteButton = 19000, kReadButton = 19001;
    static constexpr int kCurrentField = 19009;
    // Blocks 26 to 29, their two values each (19014 to 19017 hidden).
    static constexpr std::array<int, 8> kPairFields{19010, 19011, 19012, 19013, 19014, 19015, 19016, 19017};
    static constexpr const char* kResistanceOnly = "150";
    static constexpr const char* kResistanceAndThermocouple = "250";
    static constexpr const char* kDefaultVoltage = "51.2";
    static constexpr std::uint8_t kPt100 = 1, kPt1000 = 3, kThreeWires = 3;
    static constexpr float kUpperLimit = 850.0f, kLowerLimit = -200.0f;
    static constexpr std::chrono::milliseconds kSettle{2000};
    static constexpr int kWriteSteps = 13, kReadSteps = 5;

    static constexpr const char* kNoTypeText = "错误: 请选择校准类型!";
    static constexpr const char* kNoValueText = "错误: 请输入校准值!";
    static constexpr const char* kQuestionText = "提示: 确定要进行制造商校准吗?";
    static constexpr const char* kQuestionCaption = "提示";
    static constexpr const char* kFailedText = "错误: 校准失败!";
    static constexpr const char* kReadFailedText = "错误: 读取校准数据失败!";
    static constexpr const char* kErrorCaption = "错误";

    explicit CFactoryTrimDlg(const plugin::PageEntry& entry);

    void OnTypeChange();
    void OnWriteCalibration();
    void OnReadCalibration();

    // The excitation current and the voltage over the resistor a run writes:
    // type 0 the stored current and current × R, type 1 V / R and V.
    struct Excitation {
        float current = 0.0f;
        float voltage = 0.0f;
    };
    static Excitation ExcitationOf(int type, float storedCurrent, double ohms, double millivolts);

protected:
    // Nothing is read on showing.
    void Refresh() override {}
    void InitPage() override;

private:
    void ShowError(const char* text) const;
    // The run after the question; false at its first failure.
    bool RunCalibration(int type, double ohms, double millivolts, bool& inputChanged);
    bool SetInput(std::uint8_t sensorCode);
    // 33 with variables 8, 7, 8, 7: the readings of 8 and 7.
    std::optional<std::array<float, 2>> ReadInputChannel();
};

}  // namespace tvx::pages::temperature
