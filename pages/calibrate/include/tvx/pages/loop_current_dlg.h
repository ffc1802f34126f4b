// Page 4.1: loop-current calibration and loop test on the 4-20 mA output.
//
// Calibration: the instrument is put into fixed-current mode (command 40)
// at 4 or 20 mA, the technician reads the real loop current on an external
// meter (an ammeter, or the voltage over a standard resistor), and the
// measured current goes back as the zero (45, at 4 mA) or gain trim (46, at
// 20 mA). Loop test: command 40 at a chosen test current, as often as
// wanted. Both end with command 40 at 0.
//
// The page reads nothing on showing; it resets. It keeps two flags, one
// per mode; LeaveModes (every page switch and TerminalDll) leaves a mode
// still set, with its message, so a fixed current is never left behind
// another page. A family's form words its messages otherwise
// (LoopCurrentOptions, below).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "controls/number_edit.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_text.h"

namespace tvx::pages {

struct LoopCurrentOptions;

class CLoopCurrentDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19016;
    // Measure mode radios, the resistor and the calibration controls.
    static constexpr int kAmmeter = 19097, kStd250Ohm = 19102, kOtherResistor = 19103;
    static constexpr int kResistance = 19009, kPoint = 19018, kReading = 19007, kReadingUnit = 19026;
    static constexpr int kOhmLabel = 19030;
    static constexpr int kEnterCal = 19000, kSendCal = 19001, kExitCal = 19002;
    // Loop test.
    static constexpr int kTestPointCount = 7;
    static constexpr std::array<int, kTestPointCount> kTestPoints{19104, 19105, 19106, 19110, 19111, 19112, 19113};
    static constexpr std::array<const char*, kTestPointCount> kTestTexts{"3.8", "4.0", "8.0", "12.0",
                                                                         "16.0", "20.0", "22.8"};
    static constexpr int kManual = 19114, kTestCurrent = 19008;
    static constexpr int kEnterTest = 19003, kSendTest = 19039, kExitTest = 19040;

    // Limits: the other resistor, the test current and the special test
    // current accepted outside that range.
    static constexpr double kLowestOhms = 200.0, kHighestOhms = 600.0;
    static constexpr double kLowestTestCurrent = 3.8, kHighestTestCurrent = 22.8, kSpecialTestCurrent = 0.5807;

    static constexpr const char* kResistorText = "电阻值不合理,200 --- 600 欧姆";
    static constexpr const char* kUnreasonableText = "数据不合理 ! ! !";
    static constexpr const char* kTrimFailedText = "发送校准失败 ! ! !";
    static constexpr const char* kCalibrationLeftText = "回路电流校准未退出，系统将自动退出!!!";
    static constexpr const char* kTestLeftText = "回路电流测试未退出，系统将自动退出!!!";

    explicit CLoopCurrentDlg(const plugin::PageEntry& entry);

    void ResetPage();
    void OnEnterCalibration();
    void OnCalPointChanged();
    void OnSendCalibration();
    void OnExitCalibration();
    void OnEnterTest();
    void OnSendTest();
    void OnExitTest();
    void OnMilliampMode();
    void OnStd250OhmMode();
    void OnOtherResistorMode();
    void OnTestPoint(int index);   // 0..6
    void OnManualTestValue();

    // 1 while the instrument was left in the mode (read by LeaveModes).
    int CalibrationActive() const { return calibrationActive_; }
    int TestActive() const { return testActive_; }

    // 1 ammeter, 2 standard 250 ohm, 3 another resistor: the first selected.
    int GetMeasureMode() const;

protected:
    void Refresh() override { ResetPage(); }
    void InitPage() override;
    void LeaveModes() override;

private:
    // One of the entry's boxes.
    void ShowBox(const plugin::PageBox LoopCurrentOptions::*box) const;
    // The reading expected at `milliamps` in the present mode.
    std::string ExpectedReading(double milliamps) const;
    // The reading field shows the expected reading at 4 mA.
    void ShowLowReading();
    // The resistor of mode 3 when it lies within the limits (a box otherwise).
    std::optional<double> CheckedResistance() const;
    bool SendFixedCurrent(float milliamps);
    void SelectMode(int radio);
    void IdleControls();

    int calibrationActive_ = 0;
    int testActive_ = 0;
    int point_ = 0;
    std::string acceptedTest_;
    controls::CNumberEdit reading_;
    controls::CNumberEdit testCurrent_;
};

// The messages of page 4.1 a family's form words otherwise: each a box with
// its text and caption, literal or by language key.
struct LoopCurrentOptions {
    plugin::PageBox calibrationLeft{plugin::PageText::Literal(CLoopCurrentDlg::kCalibrationLeftText)};
    plugin::PageBox testLeft{plugin::PageText::Literal(CLoopCurrentDlg::kTestLeftText)};
    plugin::PageBox resistor{plugin::PageText::Literal(CLoopCurrentDlg::kResistorText)};
    // The plug-in's box with the failure caption of the language file.
    plugin::PageBox trimFailed{plugin::PageText::Literal(CLoopCurrentDlg::kTrimFailedText),
                               plugin::PageText::Key("WARING", "IDW_WARNTITLE"), 0, plugin::BoxForm::Plugin};
    plugin::PageBox testCurrent{plugin::PageText::Literal(CLoopCurrentDlg::kUnreasonableText)};
};

}  // namespace tvx::pages
