// Page 9.4, the automatic sensor configuration: finds the excitation current
// and the ADC window that suit the fitted sensor and writes them. The user
// picks the sensor kind and whether full-scale pressure is applied; one
// button runs one of five configurations:
//
//   diffused silicon, pressure applied   the adaptive step chain (below)
//   ceramic capacitance, pressure        one of five spans from one reading
//   diffused silicon / ceramic, none     fixed settings
//   metal capacitance                    the window chosen in the list
//
// The adaptive chain is built from numbered steps (auto_config_steps.cpp),
// each taking the chain's mode (0 here; a plug-in's variant runs mode 1) and
// showing its own "错误代号" text when it fails. A chain is a table of steps;
// a run stops at the first step that fails. The pauses are page waits.
//
// Read on showing: 15, block 14, 141, 244 (the sensor type in the key states).
// What no read of this showing brought is shown empty; a run starts only
// from the excitation and window this showing read: after a failed read of
// them the start button sends nothing and shows the read-failure box.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "controls/shaded_button.h"
#include "tvx/pages/sensor/adc_pattern.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

// The numbers a family's form of the runs changes; the defaults are the
// standard page's.
struct AutoConfigNumbers {
    // The ceramic run: a first reading above `ceramicTop` is too high; the
    // fixed constant-voltage window and the five window tops by reading.
    double ceramicTop = 4490.0;
    float ceramicFixedTop = 4500.0f;
    std::array<float, 5> ceramicTops{4500.0f, 2250.0f, 1500.0f, 1125.0f, 900.0f};
    // The adaptive chain (mode 0): the first half-width below this is
    // raised to the smallest span; whether the rescale subtracts the
    // reading at zero excitation; the window check's upper share.
    double firstSpanRaisedBelow = 25.0;
    bool rescaleLessZero = true;
    double checkHigh = 0.96;
};

// The ceramic run on the 4100 mV reference (top 4090; windows 4100, 2050,
// 1367, 1025 and 820 mV), the chain's numbers the standard's.
AutoConfigNumbers CeramicOn4100Numbers();

// The constant-voltage sensor on the 4750 mV reference: the excitation off,
// a first wide window, a reading after 2000 ms, then the narrowest window of
// `edges` that holds the signal strictly.
struct ConstantVoltageForm {
    double firstUpper = 0, firstLower = 0;
    bool bipolar = true;           // lower limits −edge, else 0
    // The signal from a reading: (reading × scale − centre) × factor.
    double scale = 1.0, centre = 0.0, factor = 1.0;
    // Kinds 2 (above tooHigh), 1 (below tooLow) and, with smallBand, 4
    // (−2 < v < 2).
    double tooHigh = 0, tooLow = 0;
    bool smallBand = false;
    std::array<double, 13> edges{};
};
// The two windows' forms for a reading in mV as it comes: bipolar 1.2 × the
// reading, unipolar the reading itself.
ConstantVoltageForm BipolarVoltageForm();
ConstantVoltageForm UnipolarVoltageForm();

class CSensorAutoConfigDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19056;
    static constexpr int kSensorType = 19033, kHint = 19030, kPolarityCaption = 19026, kPressureCaption = 19031;
    static constexpr int kSilicon = 19097, kCeramic = 19102, kMetal = 19103;
    static constexpr int kLowerLimit = 19010, kUpperLimit = 19011, kUnit = 19028;
    static constexpr int kExcitation = 19007, kWindowLower = 19008, kWindowUpper = 19009;
    static constexpr int kPolarity = 19018, kPressure = 19019, kCeramicSpan = 19032;
    static constexpr int kStartButton = 19001;

    // Run status.
    static constexpr int kUndecided = 0, kDecided = 30, kFailed = 32, kRewriteWindow = 33;

    explicit CSensorAutoConfigDlg(const plugin::PageEntry& entry);

    // Handlers (also called by tests).
    void OnSelectDiffusedSilicon();
    void OnSelectCeramic();
    void OnSelectMetal();
    void OnPressureChoice();
    void OnAutoConfig();

    // The five runs; 1 on success.
    int RunDiffusedSiliconAdaptive();
    int RunCeramicAdaptive();
    int ConfigureDiffusedSiliconFixed();
    int ConfigureCeramicFixed();
    int ConfigureMetalCapacitance();
    // The constant-voltage run of `form` (wait cursor, no progress); 1 when
    // no kind was set, else 0 after its coded box.
    int RunConstantVoltageWindows(const ConstantVoltageForm& form);

    // trunc(mA × 48.128), low byte (a current that is not a finite number,
    // or below 0, codes as 0).
    static std::uint8_t ExcitationCode(double mA);

    // ---- The steps of the adaptive chains; each 1 when it succeeded ----
    int AutoConfigStep0010(int mode);
    int InitExcitationCurrents(int mode);
    int AutoConfigStep0030(int mode);
    int AutoConfigWait(int mode);
    int AutoConfigStep0050(int mode);
    virtual int AutoConfigStep0060(int mode);
    int AutoConfigStep0070(int mode);
    int AutoConfigStep0080(int mode);
    int AutoConfigStep0090(int mode);
    int AutoConfigStep0110(int mode);
    int AutoConfigStep0120(int mode);
    int AutoConfigStep0140(int mode);
    int AutoConfigStep0150(int mode);
    int AutoConfigStep0160(int mode);
    int AutoConfigStep0180(int mode);
    int AutoConfigStep0190(int mode);
    int AutoConfigStep0210(int mode);
    int AutoConfigStep0220(int mode);
    int AutoConfigStep0230(int mode);
    int AutoConfigStep0250(int mode);
    int AutoConfigStep0260(int mode);
    int AutoConfigStep0280(int mode);
    int AutoConfigStep0290(int mode);
    int AutoConfigStep0300(int mode);
    int AutoConfigStep0310(int mode);
    virtual int AutoConfigStep0320(int mode);
    virtual int AutoConfigStep0330(int mode);
    int AutoConfigStep0350(int mode);
    int AutoConfigFinish(int mode);
    virtual int AutoConfigStep0370(int mode);

    using Step = int (CSensorAutoConfigDlg::*)(int mode);
    // Runs the steps in order in `mode`; false at the first that fails.
    bool RunSteps(std::span<const Step> steps, int mode);
    // The adaptive chain of either mode: the passes, the final steps and the
    // window check. 1 on success.
    int RunAdaptiveChain(int mode);

    // The run's state, kept between its steps (and for tests).
    struct RunState {
        float upper = 0.0f, lower = 0.0f;         // ADC window (mV)
        double exc1 = 0, exc2 = 0, ex1 = 0, ex2 = 0;
        double target = 0, finalExcitation = 0;
        double full = 0, zero = 0, atExc1 = 0, atExc2 = 0;   // F, Z, A, B (mV)
        double span = 0, ratio = 0;
        int status = kUndecided;
        int windowAdjusted = 0;
        int failureKind = 0;
        // The window check showed its error text: the run fails.
        bool checkFailed = false;
        double achievedLower = 0, achievedUpper = 0;   // mode 1
    };
    const RunState& State() const { return run_; }
    RunState& State() { return run_; }

protected:
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;

    RunState run_;
    AutoConfigNumbers numbers_;
    // How WriteAdcConfig sends the fitted pattern.
    sensor::AdcSendForm windowSend_ = sensor::AdcSendForm::BandBitSet;
    // The excitation code block 14 gave on this showing's read (none when
    // the read did not bring it), and whether 141 brought the window.
    std::optional<std::uint8_t> excitationCode_;
    bool windowRead_ = false;
    controls::CShadedButton start_;

    // A reading of the ceramic run in mV, taken on a window of top
    // `windowTop` (mV); the standard page's instruments report mV.
    virtual double CeramicMillivolts(double reading, float windowTop) const {
        (void)windowTop;
        return reading;
    }
    // The read of the forms without the sensor-type banner: 15, block 14,
    // 141 (progress 3), the read-failure box at the first failure; and
    // their fill: polarity item 0, the sensor limits and the PV unit, the
    // excitation ("OFF" for code 254) and the window.
    int ReadExcitationAndWindow();
    void ShowRangeExcitationAndWindow();
    // A run asked for after a read that did not bring the excitation and
    // the window: the read-failure box, and true (nothing is to be sent).
    bool StartUnread() const;
    int WriteAdcConfig();
    int WriteExcitation(double mA);
    // Writes a current and reads block 14 back into `readBack` (mA); 0 when
    // either fails, after the failure's text.
    int ExcitationStep(double mA, double& readBack, const char* writeText, const char* readText, int mode,
                       bool readAfterFailedWrite);
    // Command 33 (device variable 4 in every slot) into `value`.
    int Reading(double& value, const char* failText, int mode);
    int RatioCheck(int pass, int mode);
    void ShowError(const std::string& text);
    static std::string ModeText(const char* text, int mode);
    void WaitWithCursor(int ms);
    void SetStartButton(const char* caption, ui::Color colour);
    void FillPolarity(std::initializer_list<const char*> items, int selected);

private:
    void ShowSensorType();
    void EnableWriteControls();
    void SelectRadio(int id);
    void ShowReadBack();
    int CheckedKind() const;
};

}  // namespace tvx::pages
