// Page 9.3, the resistance-thermometer (Pt100) calibration: one button runs
// the whole calibration. It sets the ADC for the chosen temperature range
// (142), writes the sensor limits (132), measures the input with a
// calibration resistor through the excitation selector (block 16, readings of
// device variable 4) or takes the nominal slope, computes the reading
// expected at fifteen points of the Pt100 curve, switches the PV unit to °C
// (44) with the user unit of the output settings (238), and writes the point
// table (blocks 0, 2, 4, 250, 255).
//
// Read on showing: command 239 (the user-unit flag the run writes back);
// after a failed 239 the start sends nothing and shows the read-failure
// box.
// Which controls may be used is a hook: write protection here, a plug-in's
// own rule through RtdTrimOptions.
#pragma once

#include <array>
#include <functional>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

// What a plug-in's page 9.3 does otherwise, on its entry.
struct RtdTrimOptions {
    // Whether the calibration controls are usable, in place of write
    // protection; empty: unless the instrument is write-protected.
    std::function<bool(const hart::DeviceRecord&)> controlsEnabled;
};

class CRtdTrimDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19055;
    static constexpr int kTypeEdit = 19007, kWiringEdit = 19008, kResistorEdit = 19009;
    static constexpr int kRangeList = 19018, kResistorChoice = 19019;
    static constexpr int kStartButton = 19000;
    static constexpr int kPoints = 15;
    // The resistor values the run accepts (Ω, both ends included).
    static constexpr double kLowestResistor = 50.0, kHighestResistor = 260.0;
    static constexpr const char* kQuestion = "是否要进行温度设置校准？";

    explicit CRtdTrimDlg(const plugin::PageEntry& entry);

    void OnStartCalibration();
    void OnResistorChoice();

    // After a run: the readings expected and the temperatures of the points.
    const std::array<double, kPoints>& ExpectedReadings() const { return expected_; }
    const std::array<double, kPoints>& PointTemperatures() const { return temperatures_; }

protected:
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;

private:
    // Without a plug-in rule: the four controls follow write protection.
    void EnableWriteControls();
    // With one (the plug-in's software-revision rule): the four controls are
    // disabled when it says no, else left as they are.
    void EnableForRevision();
    int ConfigureAdc();
    int WriteSensorLimits();
    int MeasureInput();
    int WriteTemperatureUnit();
    int DownloadPointTable();
    int Range() const;
    bool UsesResistor() const;

    double resistor_ = 0.0;
    std::array<double, kPoints> expected_{};
    std::array<double, kPoints> temperatures_{};
};

}  // namespace tvx::pages
