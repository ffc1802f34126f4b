// Page 9.3 of the level family: the automatic sensor configuration for a
// diffused-silicon sensor (the excitation and ADC window search of the
// shared step chain, mode 0) or a ceramic capacitance sensor (constant
// voltage on the 4100 mV reference, one of five windows from one reading).
// The readings are used as the instrument reports them (mV); the fitted
// pattern goes out as encoded. The family's numbers of the chain: a first
// half-width below 10 is raised to 25, the rescale takes 1.1 × R without
// the reading at zero excitation, the window check accepts up to 95 %.
//
// The Quellan layer's form (LevelAutoConfigOptions::constantVoltage) adds a
// sensor driven by a constant voltage of 4.75 V (19104): the shared
// constant-voltage run with the reading in mV as it comes (1.2 × it for a
// bipolar input). The target flowmeters' form offers the constant-current
// bridge (the diffused-silicon chain) and the constant-voltage one alone,
// with their own captions, the bipolar reading taken as it comes.
//
// Read on showing: 15, block 14, 141 (progress 3). After a failed read of
// the excitation or the window the start button sends nothing and shows
// the read-failure box.
#pragma once

#include <string>

#include "tvx/pages/sensor_auto_config_dlg.h"

namespace tvx::pages::level {

// The family's numbers of the runs.
AutoConfigNumbers LevelAutoConfigNumbers();

// The entry's options: whether the constant-voltage sensor is offered (its
// template has radio 19104 and the drive voltage 19031, 19108), and the
// forms that carry it otherwise (the target flowmeters': a constant-current
// and a constant-voltage bridge, TargetAutoConfigForm).
struct LevelAutoConfigOptions {
    bool constantVoltage = false;
    // Whether the ceramic sensor (19102) is offered.
    bool ceramic = true;
    // The start button's caption for the diffused-silicon (constant-current)
    // and the constant-voltage radio, and the latter's text colour (COLORREF).
    std::string siliconCaption = "扩散硅自动配置";
    std::string voltageCaption = "恒压自动配置";
    ui::Color voltageColour = 0xFF0000;
    // The prompt and caption from the page's creation until the first click
    // on a radio; empty: those of the diffused-silicon radio.
    std::string firstPrompt = {};
    std::string firstCaption = {};
    // The drive voltage 19031, 19108 in the prompt's font and blue.
    bool voltageLabelsAsPrompt = true;
    // The bipolar signal of the constant-voltage search: the reading × this.
    double bipolarFactor = 1.2;
    // The excitation shows "OFF" while the instrument drives a constant
    // voltage (bit 0 of configuration byte 5), whatever block 14 holds.
    bool offUnderVoltageDrive = false;
};

class CSensorAutoConfigDlg : public pages::CSensorAutoConfigDlg {
public:
    static constexpr int kFlap = 19103, kConstantVoltage = 19104;
    static constexpr int kVoltageCaption = 19031, kVoltage = 19108;
    static constexpr const char* kSignalHint = "提示：请给仪表加入满量程(实际应用量程)信号!";
    static constexpr const char* kPressureHint = "提示：请给仪表加入满量程(实际应用量程)压力!";

    explicit CSensorAutoConfigDlg(const plugin::PageEntry& entry);

    static constexpr const char* kNoPolarityText = "错误: 请选择\"ADC极性\"!";

    // The radio handlers and the start (also called by tests).
    void OnSelectKind(int radio);
    void OnAutoConfig();
    // The constant-voltage sensor: refused without a polarity ("错误", error
    // icon, nothing sent); else, under the wait cursor, the bipolar (item 0)
    // or the unipolar (item 1) search.
    int RunConstantVoltageAdaptive();
    int RunBipolarAdaptive();
    int RunUnipolarAdaptive();

protected:
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;

private:
    int CheckedKind() const;
    bool OffersConstantVoltage() const;
    const LevelAutoConfigOptions& Form() const;
};

}  // namespace tvx::pages::level
