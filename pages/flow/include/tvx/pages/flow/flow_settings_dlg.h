// Page 9.1 of the float flowmeters: the level family's cut-off and data
// storage page on the family's own template. The cut-off is the low-flow
// cut-off ("小流量切除", 3 to 20 % of the span), the user unit is shown and
// written (238 of 12 bytes with the instrument's user-unit flag, no refill
// after it), and the key mode ("数据设置模式" / "电流微调模式", bit 0x80 of
// block 0's first flag byte) is written only behind the access word.
//
// The show reads blocks 0 and 10 and the output block (239); the two-group
// form (TwoGroupSettingsForm) has neither the key mode nor the user unit and
// reads blocks 0 and 10 alone. After a failed read the cut-off, the key
// mode and the user unit show nothing (no selection, neither radio, an
// empty unit), and a cut-off or key mode write waits for a read with the
// read-failure box; the user unit's flag goes back only as a read brought
// it. The backup
// announces no progress. The report has the float flowmeter's sections:
// the product number, the time, the sensor, the transmitter (15 alone),
// the float and medium data (144, 172), the zero trim and the user
// calibration, its values converted by the medium of the last float
// section the page wrote.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/pages/flow/flow_conversion.h"
#include "tvx/pages/level/level_settings_dlg.h"

namespace tvx::pages::flow {

// The entry's options: thresholds 3 to 20, the level family's record lines.
SettingsOptions SettingsForm();
// The same in the two-group form (the cut-off and the data storage alone,
// on the template of kTwoGroupSettingsModule or a plug-in's own); with
// `thresholdOpen` the threshold's field opens after every show.
SettingsOptions TwoGroupSettingsForm(bool thresholdOpen);
// The resource module of the two-group template.
inline constexpr std::string_view kTwoGroupSettingsModule = "flow_settings";

class CSettingsDlg : public level::CSettingsDlg {
public:
    static constexpr int kFlowUserUnit = 19009, kFlowWriteUserUnit = 19039;
    static constexpr int kDataSetMode = 19097, kCurrentTrimMode = 19102, kKeyModeLabel = 19108;
    static constexpr int kWriteKeyMode = 19003;
    static constexpr std::uint8_t kCurrentTrimFlag = 0x80;
    static constexpr const char* kSendFailedText = "命令发送失败!";

    explicit CSettingsDlg(const plugin::PageEntry& entry);

    // Handlers (also called by tests).
    void OnDataSetMode();
    void OnCurrentTrimMode();
    void OnWriteKeyMode();
    // "写入" of the cut-off: the level family's, refused with the
    // read-failure box while the show's read has not brought the state.
    void OnWriteCutoffAfterRead();
    void OnBackup() override;
    void OnWriteUserUnit() override;

    // The medium of the last float section of a report (all 0 before one).
    const FlowInputs& ReportMedium() const { return reportMedium_; }

protected:
    void InitPage() override;
    int ReadDevice() override;
    void FillControls() override;
    void EnableWriteControls() override;
    std::vector<RecordSection> RecordSections() override;

private:
    bool TwoGroups() const { return LevelOptions().twoGroups.has_value(); }
    // The radios from bit 0x80 of `flags`.
    void ShowKeyMode(std::uint8_t flags);
    int KeyModeSequence();
    int TransmitterSection(std::string& out);
    int FloatSection(std::string& out);
    int ZeroTrimSection(std::string& out);
    int UserCalSection(std::string& out);
    // A calibration flow in the PV unit by the report's medium ("" without a value).
    std::string ReportFlow(float value, int decimals) const;

    std::string shownFlowUnit_;
    // The show's read brought the cut-off's state and threshold.
    bool cutoffRead_ = false;
    FlowInputs reportMedium_;
};

}  // namespace tvx::pages::flow
