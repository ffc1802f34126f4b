// Page 9.2 of the level family: the small-signal cut-off (0 to 20 % of the
// span, bit 0x10 of block 0's second flag byte, the threshold in block 10),
// the data backup into the instrument (240) and the device data report saved
// as a text file (the shared record of CSettingsDlg with the family's
// sections).
//
// The show reads blocks 0 and 10, the displacer (144) and the output block
// (239); after a failed read of blocks 0 and 10 no choice and no threshold
// show, nor a user unit 239 did not bring. The cut-off writes only when its
// text or its choice changed: on
// with blocks 0 (the flags, the cut-off bit set), 10 and 255; off with
// blocks 0 and 255. The user-unit group stays hidden (238 of the five codes,
// factor 0 and a 0 behind it); there is no temperature trim, sensitivity,
// flow cut-off or print.
//
// The report, section by section, each with the reads it needs: the product
// number, the time, the sensor, the transmitter with its alarm limits, the
// calibration parameters, the fixed-point trim, the upper and lower limits,
// the user calibration (at most 16 points) and the temperature compensation
// (at most 10, by the measurement type). The first section that fails ends
// the report with "数据保存失败!"; the file keeps what was written before,
// without the product number or the alarm limits of a read that failed.
// A form may leave out the calibration parameters and the compensation's
// table and convert the lengths with its own pair (SettingsOptions).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/number_edit.h"
#include "tvx/pages/settings_dlg.h"
#include "tvx/pages/level/level_units.h"

namespace tvx::pages::level {

// The entry's options: thresholds 0 to 20, the record's lines behind eight
// blanks, its headings of 11 and 42 dashes.
SettingsOptions SettingsForm();

class CSettingsDlg : public pages::CSettingsDlg {
public:
    static constexpr int kUserUnit = 19008, kWriteUserUnit = 19003;
    static constexpr int kSave = 19001;
    static constexpr std::uint8_t kCutoffOn = 0x10;
    static constexpr const char* kSaveFailedText = "数据保存失败!";
    // The record keeps at most this many points.
    static constexpr int kMaxUserPoints = 16, kMaxCompPoints = 10;

    explicit CSettingsDlg(const plugin::PageEntry& entry);

    // Handlers (also called by tests).
    void OnCutoffModeChanged();
    void OnWriteCutoff();
    virtual void OnBackup();
    virtual void OnWriteUserUnit();

    // Block 0's first flag byte as the last show read it (the report's
    // calibration state).
    std::uint8_t CalFlags() const { return calFlags_; }

protected:
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;
    // The family's sections of the text record, in their order; the first
    // reads blocks 0, 3 and 4 and announces the record's progress.
    std::vector<RecordSection> RecordSections() override;

    // The form of another family on its own template (the flow family's)
    // takes these over.
    const SettingsOptions& LevelOptions() const { return Entry().options.Get<SettingsOptions>(); }
    virtual void EnableWriteControls();
    // The cut-off list, the backup question, the threshold's edit and the
    // handlers of the cut-off, the backup and the report.
    void InitCutoffAndStorage();
    // Blocks 0 (the flags and the cut-off state) and 10 (the threshold);
    // 0 at the first failure, without a box.
    int ReadCutoffState();
    // A section of the record that ends it with "数据保存失败!" when it fails.
    RecordSection UntilFailed(int (CSettingsDlg::*section)(std::string&));
    // The cut-off's choice, threshold and state as the record holds them.
    void FillCutoff();
    // The user unit of the output block, trailing blanks removed.
    std::string UserUnitOfRecord() const;
    // The codes of a typed user unit (at most five characters, blanks
    // behind it); false for a text the instrument cannot show.
    bool UserUnitCodes(const std::string& unit, std::array<std::uint8_t, 5>& codes) const;
    // The typed threshold within the options' bounds into `value`; false
    // after the box of each check that failed.
    bool CheckCutoffValue(float& value) const;
    int EnableCutoff();
    int DisableCutoff();
    void SaveFailed() const;
    // The unit the record names the calibrated values in.
    std::string RecordUnit() const;

    int DeviceNoSection(std::string& out);
    // The shared section with the alarm limits (138) after a good range read.
    int TransmitterSection(std::string& out);
    int DisplacerParamSection(std::string& out);
    int FixedPointTrimSection(std::string& out);
    int UpperLowerTrimSection(std::string& out);
    int UserCalSection(std::string& out);
    int TempCompSection(std::string& out);
    // A length of the calibration blocks (mm) in the PV unit; a unit the
    // family does not convert is told once per report.
    double InPvUnit(float mm);

    UnitNoticeOnce reportUnitNotice_;
    std::uint8_t calFlags_ = 0;
    std::uint8_t secondFlags_ = 0;
    std::uint8_t cutoffOn_ = 0;
    float cutoffValue_ = 0.0f;
    // Whether the last read brought blocks 0 and 10.
    bool cutoffRead_ = false;
    // The cut-off text, its choice and the user unit as the last fill left them.
    std::string shownCutoff_, shownUnit_;
    int shownChoice_ = -1;
    std::string backupQuestion_;
    controls::CNumberEdit cutoffNumber_;
};

}  // namespace tvx::pages::level
