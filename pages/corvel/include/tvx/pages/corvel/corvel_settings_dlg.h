// Page 9.1 of the torque-tube room: the small-signal cut-off (0 to 20 %),
// the data backup into the instrument (240) and the device data text file,
// on the room's template 19054 (no user-unit group).
//
// What differs from the level family's page: the show reads blocks 0 and
// 10 only; under write protection the list, the threshold and all three
// buttons are disabled, "数据保存" too; the backup announces no progress.
// The cut-off writes are the family's: an unchanged text and choice send
// nothing; on: blocks 0 (the cut-off bit set), 10 (57, the threshold) and
// 255; off: blocks 0 (the bit cleared) and 255.
//
// The text file, 12 steps announced once: the product number (block 0
// read first, the state the calibration sections decide from), the time,
// the sensor, the transmitter (without alarm limits), the design
// parameters of displacer and torque tube (144, blocks 17 to 21 and 23 to
// 25), the fixed-point calibration, the upper and lower limits and the
// user calibration (at most 16 points) with their values in percent as
// the instrument keeps them. The first section that fails ends the file
// with "数据保存失败!"; the file keeps what was written before.
//
// A plug-in of the room with another page 9.1 derives from this one and
// keeps the backup and the text file (RecordSections, DesignParamsSection).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/pages/level/level_settings_dlg.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::corvel {

// The entry's options: the level family's form with the room's record.
SettingsOptions SettingsForm();

class CSettingsDlg : public level::CSettingsDlg {
public:
    // The progress the text file announces at its start.
    static constexpr int kRecordProgress = 12;

    explicit CSettingsDlg(const plugin::PageEntry& entry);

protected:
    void InitPage() override;
    // Blocks 0 and 10; the warning box at the first failure.
    int ReadDevice() override;
    void FillControls() override;
    void EnableWriteControls() override;
    std::vector<RecordSection> RecordSections() override;

    // A section of the text file that ends it with "数据保存失败!" when it
    // gives 0.
    RecordSection EndsWhenFailed(std::function<int(std::string&)> section);
    // Block 0 (the calibration state of the file's later sections), then
    // the product number; 0 when either read failed.
    int StateAndDeviceNoSection(std::string& out);
    // The displacer and the torque tube: command 144 and blocks 17 to 21,
    // 23 to 25; the first failed read leaves the heading alone and gives 0.
    virtual int DesignParamsSection(std::string& out);
    // One line of the design section: the indent, the label with its
    // blanks, the value "%f" and what follows it.
    std::string DesignLine(std::string_view label, double value, std::string_view unit = {}) const;
};

// The room's entry of page 9.1 (the level family's language section).
plugin::PageEntry SettingsEntry();

}  // namespace tvx::pages::corvel
