// The data storage page of the temperature family (Jorvale 9.2, Lorvane
// 8.2): the shared settings page cut to two buttons. "数据保存" saves the
// instrument's data record as a text file, reading it section by section
// while it writes; "数据备份" asks the instrument to back its data up into
// its own memory (240, behind a question). Showing the page reads nothing.
//
// The record's sections: the device number (12), the time, the sensor
// (14), the transmitter (15), its alarm limits (138), the user calibration
// (block 0, then block 3 and a block 5 per point, at most five) and the
// linearisation (blocks 24 to 29, one line each). Every section sends its
// command and writes its lines whatever the command did, so a failed read
// never ends the record: a line whose read failed says so in place of its
// values (the device number, the sensor limits, each item of the
// transmitter and each alarm limit, a block line, a user point, the points'
// unit after a failed 15), and the user calibration says so when its state
// or its count could not be read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/pages/settings_dlg.h"

namespace tvx::pages::temperature {

// The entry's options: the backup question, the caption of the backup
// group and where the maker's blocks are read (Jorvale's: in the record's
// maker slots).
SettingsOptions SettingsForm();

class CSettingsDlg : public pages::CSettingsDlg {
public:
    static constexpr int kSaveToPc = 19000, kBackupButton = 19001, kBackupGroup = 19022;
    static constexpr const char* kBackupQuestion = "是否要数据备份到仪表?";
    static constexpr const char* kJorvaleBackupCaption = "数据备份：";
    static constexpr const char* kLorvaneBackupCaption = "数据存储：";
    static constexpr const char* kReadFailedText = "读取失败";
    // The record's user-calibration points.
    static constexpr int kMaxRecordPoints = 5;
    // The indent of a user point's line whose read failed.
    static constexpr std::size_t kPointFailedIndent = 24;

    explicit CSettingsDlg(const plugin::PageEntry& entry);

    // The line of linearisation block `block` (24 to 29) with its two values.
    static std::string LinearLine(int block, double first, double second);
    // That line's label with the failure in place of its values.
    static std::string LinearFailedLine(int block);

protected:
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;
    void SaveSettings() override {}
    void GetSettings() override {}
    std::vector<RecordSection> RecordSections() override;

private:
    const SettingsOptions& FormOptions() const { return Entry().options.Get<SettingsOptions>(); }
    std::string PvUnitName() const;
    // Whether this save's 15 brought the PV unit the points are shown in.
    bool unitRead_ = false;

    int DeviceNumberSection(std::string& out);
    int SensorLimitsSection(std::string& out);
    int RangeSection(std::string& out);
    int AlarmSection(std::string& out);
    int UserCalibrationSection(std::string& out);
    int LinearisationSection(std::string& out);
};

}  // namespace tvx::pages::temperature
