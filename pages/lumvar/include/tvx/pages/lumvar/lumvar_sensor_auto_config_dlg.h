// Lumvar's page 9.4: the automatic sensor configuration with four sensor
// kinds. Diffused silicon runs the shared step chain in mode 0, the
// magnetic-flap float gauge in mode 1; ceramic capacitance runs the shared
// ceramic run on the 4100 mV reference (CeramicOn4100Numbers); a
// constant-voltage sensor works against a 4750 mV reference.
//
// The instrument reports the sensor signal (device variable 4) in ADC
// counts, 262140 of them across the window in force, so the steps that size
// the window from a reading (0060, 0320, 0370) convert counts to mV.
// The fitted pattern goes out as encoded.
//
// Read on showing: 15, block 14, 141. With an odd software revision
// (`sensorConfigPageFlag` 0) the start button, the polarity list and the
// first three kinds are disabled.
#pragma once

#include <cstdint>
#include <memory>

#include "tvx/pages/sensor_auto_config_dlg.h"

namespace tvx::pages::lumvar {

struct SensorAutoConfigOptions {
    std::shared_ptr<const std::uint8_t> sensorConfigPageFlag = nullptr;
};

class CSensorAutoConfigDlg : public tvx::pages::CSensorAutoConfigDlg {
public:
    static constexpr int kFloat = 19103, kConstantVoltage = 19104;
    static constexpr int kVoltageCaption = 19031, kVoltage = 19108;
    // Counts of the ADC across its window.
    static constexpr double kFullCount = 262140.0;

    explicit CSensorAutoConfigDlg(const tvx::plugin::PageEntry& entry);

    // The radio handlers (also called by tests).
    void OnSelectKind(int radio);
    void OnAutoConfig();

    int RunFloatAdaptive();
    int ConfigureConstantVoltage();
    int ConfigureConstantVoltageBipolar();
    int ConfigureConstantVoltageUnipolar();

    int AutoConfigStep0060(int mode) override;
    int AutoConfigStep0320(int mode) override;
    int AutoConfigStep0370(int mode) override;

protected:
    // The instrument reports counts across the window in force.
    double CeramicMillivolts(double reading, float windowTop) const override;
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;

private:
    int CheckedKind() const;
    int ConfigureConstantVoltageWindows(bool bipolar);

    // Whether the last show read the range, the excitation and the window.
    bool showRead_ = false;
};

}  // namespace tvx::pages::lumvar
