// Page 9.2 of the target flowmeters: the level family's cut-off (0 to 20 %),
// backup and data storage page, with the room's show and report.
//
// The show reads blocks 0 and 10 and the target data (144), three steps; no
// output block. The range hint 19021 keeps its template text in both
// languages.
//
// The report ("数据保存"): blocks 0, 3 and 4 are read first (the calibration
// state of this save and the point counts of its progress: 7, plus the user
// points with bit 0x04, plus the compensation points with bit 0x02), then
// the sections in order, the first that fails ending it with "数据保存失败!"
// (a warning captioned "警告"), the file keeping what was written: the
// product number, the time, the sensor, the transmitter with its alarm
// limits, the calibration parameters (record 2 and the target data), the
// zero trim, the user calibration (at most 16 points, the calibration flows
// converted into the PV unit), the ADC configuration (record 14 and 141) and
// the medium temperature compensation (at most 10 points, g/cm3 for a
// liquid). A value that is not a number leaves its cell empty.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tvx/pages/level/level_settings_dlg.h"

namespace tvx::pages::target {

// The entry's options: the level form, with the report's file refusal
// "数据保存失败!" (caption "警告").
SettingsOptions SettingsForm();

class CSettingsDlg : public level::CSettingsDlg {
public:
    static constexpr int kRangeHint = 19021;
    static constexpr const char* kWarningCaption = "警告";
    // Excitation code 0xFE: the constant current is off.
    static constexpr std::uint8_t kExcitationOff = 0xFE;

    explicit CSettingsDlg(const plugin::PageEntry& entry);

    // A value of the report's tables: "%.05f" left in a cell of 24 columns
    // (23 and a blank); 24 blanks for a value that is not a number.
    static std::string PadText(double value);
    // Block 0's first flag byte as the last save read it.
    std::uint8_t ReportFlags() const { return reportFlags_; }

protected:
    int ReadDevice() override;
    void LoadPageTexts() override;
    std::vector<RecordSection> RecordSections() override;

private:
    // A table of the report kept by count: its heading, the "未校准" line
    // without `flag` in the save's flags, else the count read from
    // `countBlock`, its line, the header and at most `most` rows, each read
    // from `pointBlock` at its index (a failed read ends it with 0).
    struct CountedTableForm {
        std::string title;
        std::uint8_t flag = 0;
        std::uint8_t countBlock = 0, pointBlock = 0;
        int most = 0;
        std::function<int()> count;
        std::string header;
        std::function<std::string(int)> row;
    };
    int CountedTable(std::string& out, const CountedTableForm& form);
    void ReportFailed() const;
    RecordSection UntilReportFailed(int (CSettingsDlg::*section)(std::string&));
    int FirstReportSection(std::string& out);
    int CalParamsSection(std::string& out);
    int ZeroTrimSection(std::string& out);
    int UserCalSection(std::string& out);
    int AdcConfigSection(std::string& out);
    int TempCompSection(std::string& out);
    // The level room's sections as members of this form.
    int TimeReport(std::string& out) { return TimeSection(out); }
    int SensorReport(std::string& out) { return SensorSection(out); }
    int TransmitterReport(std::string& out) { return TransmitterSection(out); }

    std::uint8_t reportFlags_ = 0;
    bool reportCountsRead_ = false;
};

}  // namespace tvx::pages::target
