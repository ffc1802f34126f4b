// Page 8.1 of the vibration transmitter: the family's settings page on
// Kalvent's template with
//  - the read 202 block 0, 202 block 10 and 239 (the first failure ends it
//    with the read-failure box);
//  - the small-signal cut-off switched by bit 0x10 of the further state
//    bits of block 0: on with a value of 0 to 20 % (block 10, code 57),
//    off without block 10; written whenever "写入" is pressed;
//  - the sensitivity and the backup as the family writes them;
//  - the device data report: the device number, the time, the transmitter
//    with its measurement type, the output settings, the zero trim and the
//    amplitude calibrations of the four types. A report whose reads failed
//    is written all the same, then the read-failure box says so.
#pragma once

#include <string>
#include <vector>

#include "tvx/pages/settings_dlg.h"

namespace tvx::pages::vibration {

// The entry's options: Morvane's, with the cut-off's bounds and texts and
// the report's progress.
tvx::pages::SettingsOptions VibrationSettingsForm();

class CVibrationSettingsDlg : public tvx::pages::CSettingsDlg {
public:
    static constexpr std::uint8_t kCutoffFlag = 0x10;
    static constexpr std::uint8_t kZeroTrimFlag = 0x20;
    static constexpr float kCutoffHighest = 20.0f;
    static constexpr const char* kCutoffRefusal = "输入数据不合理 ！";
    static constexpr int kReportProgress = 32;

    explicit CVibrationSettingsDlg(const tvx::plugin::PageEntry& entry);

    // "写入" of the cut-off and "数据保存" (also called by tests).
    void OnWriteVibrationCutoff();
    void OnSaveToPc();

protected:
    void InitPage() override;
    int ReadDevice() override;
    void FillControls() override;
    std::vector<RecordSection> RecordSections() override;

private:
    bool CheckCutoffValue(float& value) const;
    void EnableCutoff();
    void DisableCutoff();
    void EnableVibrationWriteControls();

    // The report's sections; each gives 0 when one of its reads failed.
    int DeviceNoSection(std::string& out);
    int TimeSection(std::string& out);
    int TransmitterSection(std::string& out);
    int OutputSettingsSection(std::string& out);
    int ZeroTrimSection(std::string& out);
    int LinearizationSection(std::string& out);

    bool reportReadFailed_ = false;
};

}  // namespace tvx::pages::vibration
