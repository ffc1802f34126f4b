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
// constant-voltage run with the reading in mV as it comes.
//
// Read on showing: 15, block 14, 141 (progress 3).
#pragma once

#include "tvx/pages/sensor_auto_config_dlg.h"

namespace tvx::pages::level {

// The family's numbers of the runs.
AutoConfigNumbers LevelAutoConfigNumbers();

// The entry's options: whether the constant-voltage sensor is offered (its
// template has radio 19104 and the drive voltage 19031, 19108).
struct LevelAutoConfigOptions {
    bool constantVoltage = false;
};

class CSensorAutoConfigDlg : public pages::CSensorAutoConfigDlg {
public:
    static constexpr int kFlap = 19103, kConstantVoltage = 19104;
    static constexpr int kVoltageCaption = 19031, kVoltage = 19108;
    static constexpr const char* kSignalHint = "提示：请给仪表加入满量程(实际应用量程)信号!";
    static constexpr const char* kPressureHint = "提示：请给仪表加入满量程(实际应用量程)压力!";

    explicit CSensorAutoConfigDlg(const plugin::PageEntry& entry);

    // The radio handlers and the start (also called by tests).
    void OnSelectKind(int radio);
    void OnAutoConfig();

protected:
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;

private:
    int CheckedKind() const;
    bool OffersConstantVoltage() const;
};

}  // namespace tvx::pages::level
