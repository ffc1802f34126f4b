// Page 9.1 of the vortex room: the level family's cut-off and data storage
// page on the room's template (dialog 19054 of module "vortex"), with the
// instrument record of the vortex flowmeters and of the float flowmeter of
// their line.
//
// The show reads blocks 0 (the calibration state, the option byte and the
// cut-off state, bit 0x10) and 10 (the value), two steps, one box after a
// failure. The value is shown as "%.03f" whatever the state; the list
// selects start with the cut-off on (the value editable) and cancel with it
// off; choosing in the list opens or closes the value and keeps its text.
// After a failed read the value is empty and closed, the list has no
// selection, a start or cancel chosen is refused with the read-failure box
// and nothing is sent until a read brings them, and the record's cut-off
// line has no value.
// Under write protection the list, "写入", "数据备份" and the value are
// closed; "数据保存" reads only and stays open.
//
// The cut-off (0 to 20 %) writes only when the choice or the text changed:
// on with blocks 0 (bit 0x10 set), 10 [57, value] and 255; off in the
// order of the entry's options (SettingsOptions::cutoffCancel). The page
// then shows the state and value the echoes left.
//
// The record, section by section (VortexRecordForm): the product number,
// the time, the sensor, the transmitter, the vortex or float data with the
// cut-off, and the user calibration. A line whose value a command of this
// save failed to read is written without it; the first section that fails
// ends the record with "数据保存失败!", and the file keeps what was written
// up to and including that section. A file that cannot be created is told
// with the same box before anything is sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tvx/pages/level/level_settings_dlg.h"

namespace tvx::pages::vortex {

// What sets the three plug-ins' records apart (SettingsOptions::roomForm).
struct VortexRecordForm {
    // The save's progress with a user calibration (bit 0x04 of block 0's
    // calibration state as the show read it) and without.
    int progressCalibrated = 12;
    int progressPlain = 9;
    // The transmitter section's reads in order, all sent; each failure fails it.
    std::vector<int> transmitterReads = {1, 15, 138, 150};
    // The range unit line names DeviceRecord::rangeUnit (else the PV unit).
    bool rangeUnitApart = false;
    // The lines of the flow configuration (148): the full range, and the
    // alarm current and contact alarm outputs.
    bool fullRangeLine = false;
    bool outputLines = false;
    // The float section (144 alone, with the float density) in place of the
    // vortex section (144, blocks 11 and 12, 150).
    bool floatSection = false;
    // The flow modes' names by code; the first two are the liquids, the
    // rest gases. Another code is "未知".
    std::vector<std::string> flowModes = {"Liquid Qv", "Liquid Qm", "Gas Qv", "Gas Qm"};
    // The vortex section's medium, bore and pulse lines, or its discount
    // factor line.
    bool mediumBorePulses = true;
    bool discountLine = false;
    // The user calibration: at most this many points, under this head.
    int userPoints = 5;
    std::string userTableHead = "        上限校准值:     频率值        "
                                "          K系数\n";
};

// The entries' options: Galvent's, Hostrane's and Ilvarin's.
SettingsOptions SettingsForm();
SettingsOptions FloatSettingsForm();
SettingsOptions LineSettingsForm();

class CSettingsDlg : public level::CSettingsDlg {
public:
    static constexpr int kRangeHint = 19021, kFactoryHint = 19139;
    // The nominal bores of the codes 0 to 18.
    static constexpr int kBores[] = {15, 20, 25, 32, 40, 50, 65, 80, 100, 125, 150, 200, 250, 300, 350, 400, 450, 500, 600};

    explicit CSettingsDlg(const plugin::PageEntry& entry);

    // Handlers (also called by tests).
    void OnChoiceChanged();
    // "写入" of the cut-off: the level family's, refused with the
    // read-failure box while the show's read has not brought the state and
    // the value.
    void OnWriteCutoffChoice();

    // The record's line builders: the eight blanks, the text and an empty
    // line; "%.03f" left in 23 columns and one blank.
    static std::string IndentLine(const std::string& text);
    static std::string PadValue(double value);

    std::uint8_t CutoffState() const { return cutoffOn_; }
    float CutoffValue() const { return cutoffValue_; }

protected:
    void InitPage() override;
    int ReadDevice() override;
    void FillControls() override;
    void EnableWriteControls() override;
    std::vector<RecordSection> RecordSections() override;

private:
    const VortexRecordForm& Form() const;
    // The commands of this save that failed (the lines of their values are
    // written without them).
    bool Failed(int command) const;
    int Run(int command);
    int RunMediumPage(std::uint8_t page);

    int NumberSection(std::string& out);
    int TimeLines(std::string& out);
    int SensorLines(std::string& out);
    int TransmitterLines(std::string& out);
    // The flow mode line and the medium lines of 144's two pages; 1 when
    // both succeeded.
    int MediumLines(std::string& out);
    int VortexLines(std::string& out);
    int FloatLines(std::string& out);
    void CutoffLines(std::string& out) const;
    int UserCalLines(std::string& out);

    std::vector<int> failed_;
    // The show's read brought the cut-off's state, its value.
    bool stateRead_ = false, valueRead_ = false;
};

}  // namespace tvx::pages::vortex
