/*
 * Offers a backup and saves a text record of the device to the PC. The record is put together from
 * sections in a fixed order; each one reads what it needs from the device and appends its lines,
 * or a failure text in place of values. The sections share the device record, whose calibration
 * block is overwritten by successive block reads, so values needed later are copied first. The
 * range section must run before the user calibration section, which relies on its note of whether
 * the PV unit was read.
 */
#include "tvx/pages/temperature/temperature_settings_dlg.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/temperature/temperature_units.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/page_text.h"

namespace tvx::pages::temperature {

namespace {

constexpr std::uint8_t kRecordStateBlock = 0, kRecordCountBlock = 3, kRecordPointBlock = 5;
constexpr std::uint8_t kRecordUserCalFlag = 0x04;
constexpr int kFirstLinearBlock = 24, kLastLinearBlock = 29, kFirstMakerBlock = 26;

// Reduces the command's result to 1 or 0; anything but 1 counts as a failed read.
int RecordRead(int command) {
    hart::SetRequestLength(0);
    return hart::RunHartCommand(command) == 1 ? 1 : 0;
}

std::string Fixed3(double v) { return hart::FormatFloat(v, 3); }

// The label of each linearisation block's line up to its first value, and
// what stands between the two values.
struct LinearLabel {
    const char* lead;
    const char* between;
};
constexpr std::array<LinearLabel, 6> kLinearLabels{{
    {"-75  ~  75mA:       fX0: ", "        fY0: "},
    {"                    fX1: ", "        fY1:"},
    {"-125  ~  125mA:     fX0: ", "        fY0: "},
    {"                    fX1: ", "        fY1:"},
    {"-1250  ~  1250mA:   fX0: ", "        fY0: "},
    {"                    fX1: ", "        fY1:"},
}};

// The clamp keeps the index within the six labels: block 24 gives 0, block 29 gives 5, and a
// number outside that range takes the nearest label.
const LinearLabel& LabelOf(int block) {
    return kLinearLabels[static_cast<std::size_t>(std::clamp(block, kFirstLinearBlock, kLastLinearBlock) -
                                                  kFirstLinearBlock)];
}

}  // namespace

SettingsOptions SettingsForm() {
    SettingsOptions o;
    o.backupQuestion = plugin::PageText::Literal(CSettingsDlg::kBackupQuestion);
    o.controlTexts = {{CSettingsDlg::kBackupGroup, CSettingsDlg::kJorvaleBackupCaption}};
    // LinearisationSection goes by this setting and takes blocks 26 to 29 from the factory pairs.
    o.factoryBlocksApart = true;
    return o;
}

CSettingsDlg::CSettingsDlg(const plugin::PageEntry& entry) : pages::CSettingsDlg(entry) {}

std::string CSettingsDlg::LinearLine(int block, double first, double second) {
    const LinearLabel& label = LabelOf(block);
    return std::string(label.lead) + Fixed3(first) + label.between + Fixed3(second) + "\n";
}

std::string CSettingsDlg::LinearFailedLine(int block) {
    // The label up to the first value's name.
    const std::string lead = LabelOf(block).lead;
    // Cutting at the last "fX" keeps the range text and drops the value name: block 24 keeps "-75
    // ~  75mA:" with its padding, block 25 the padding alone.
    return lead.substr(0, lead.rfind("fX")) + kReadFailedText + "\n";
}

void CSettingsDlg::InitPage() {
    for (const auto& [id, text] : FormOptions().controlTexts) SetItemText(id, text);
    OnClick(kSaveToPc, [this] { SaveDataRecord(); });
    OnClick(kBackupButton, [this] { OnBackup(); });
}

// Nothing is read when the page opens; each section does its own reading during a save.
int CSettingsDlg::ReadDevice() { return 1; }

void CSettingsDlg::FillControls() {
    Item(kBackupButton).Enable(Record().writeProtect != 1);
    // The record only reads: it stays available under protection.
    Item(kSaveToPc).Enable(true);
}

std::string CSettingsDlg::PvUnitName() const { return std::string(UnitName(Record().pvUnit)); }

std::vector<CSettingsDlg::RecordSection> CSettingsDlg::RecordSections() {
    // Wraps a section so that its own result is dropped and true is reported. A failed read thus
    // shows up as text in the record and not as a failed section.
    const auto always = [this](int (CSettingsDlg::*section)(std::string&)) -> RecordSection {
        return [this, section](std::string& out) {
            (this->*section)(out);
            return true;
        };
    };
    return {always(&CSettingsDlg::DeviceNumberSection), always(&CSettingsDlg::TimeSection),
            always(&CSettingsDlg::SensorLimitsSection), always(&CSettingsDlg::RangeSection),
            always(&CSettingsDlg::AlarmSection),        always(&CSettingsDlg::UserCalibrationSection),
            always(&CSettingsDlg::LinearisationSection)};
}

// A section whose read failed writes the failure in place of its values:
// the record never holds a value this save did not read.
int CSettingsDlg::DeviceNumberSection(std::string& out) {
    const int ok = RecordRead(12);
    out += "设备编号：" + (ok ? plugin::RecordText(Record().message) : std::string(kReadFailedText)) + "\n";
    return ok;
}

int CSettingsDlg::SensorLimitsSection(std::string& out) {
    const int ok = RecordRead(14);
    const hart::DeviceRecord& r = Record();
    // The limits carry their own unit from this read, so the line does not depend on the PV unit
    // that RangeSection reads later.
    const std::string limits = ok ? Fixed3(r.sensorLowerLimit) + " ～ " + Fixed3(r.sensorUpperLimit) + " " +
                                        std::string(UnitName(r.sensorLimitUnit))
                                  : std::string(kReadFailedText);
    out += Heading("传感器信息") + LineItem("传感器量程：" + limits);
    return ok;
}

int CSettingsDlg::RangeSection(std::string& out) {
    const int ok = RecordRead(15);
    // Remembered for UserCalibrationSection, which must not label or convert its points by a unit
    // this save did not read.
    unitRead_ = ok != 0;
    const hart::DeviceRecord& r = Record();
    const std::string failed = kReadFailedText;
    out += Heading("变送器信息");
    out += LineItem("主变量量程单位：" + (ok ? PvUnitName() : failed));
    out += LineItem("主变量量程：" + (ok ? Fixed3(r.lowerRange) + " ～ " + Fixed3(r.upperRange) : failed));
    out += LineItem("阻尼：" + (ok ? Fixed3(r.damping) + " S" : failed));
    out += LineItem(!ok ? "输出特性：" + failed : r.transferFunction != 0 ? "输出特性：开方" : "输出特性：线性");
    return ok;
}

int CSettingsDlg::AlarmSection(std::string& out) {
    const int ok = RecordRead(138);
    const std::string failed = kReadFailedText;
    out += Heading("变送器信息");
    out += "报警上限：" + (ok ? Fixed3(Record().alarmLimits.upper) : failed) + "\n";
    out += "报警下限：" + (ok ? Fixed3(Record().alarmLimits.lower) : failed) + "\n";
    return ok;
}

int CSettingsDlg::UserCalibrationSection(std::string& out) {
    const bool state = plugin::ReadBlock(kRecordStateBlock) == 1;
    out += Heading("用户校准");
    if (!state) {
        out += std::string("        用户校准：") + kReadFailedText + "\n";
        return 0;
    }
    // Bit 0x04 of the state block tells whether a user calibration exists: 5 has it, 3 does not.
    // It is tested before the next block read replaces calBlock.
    if (!(Record().calBlock.param1 & kRecordUserCalFlag)) {
        out += "        用户校准：未校准\n";
        return 1;
    }
    if (plugin::ReadBlock(kRecordCountBlock) != 1) {
        out += std::string("        用户校准：") + kReadFailedText + "\n";
        return 0;
    }
    // Copied now, because each point read below overwrites calBlock and with it the count.
    const int count = Record().calBlock.param1;
    // The points are shown in the PV unit this save read.
    const std::string unit = unitRead_ ? PvUnitName() : std::string(kReadFailedText);
    out += "用户校准：      已经过" + std::to_string(count) + "点用户校准\n";
    out += std::string(24, ' ') + "采集值(" + unit + ")         校准值(" + unit + ")\n";
    int ok = 1;
    // The points are converted from Celsius to this unit, the same one the column headings name.
    const int unitCode = Record().pvUnit;
    // The heading names the full count, but at most kMaxRecordPoints rows are read and written.
    for (int i = 0; i < std::min(count, kMaxRecordPoints); ++i) {
        const bool read = plugin::ReadBlock(kRecordPointBlock, static_cast<std::uint8_t>(i)) == 1;
        // One failed point lowers the result without ending the loop, so the remaining points
        // still get their rows.
        if (!read) ok = 0;
        const hart::CalBlock& b = Record().calBlock;
        // A point its read did not bring, or of no unit read, says so.
        out += read && unitRead_ ? PointRow(CelsiusToUnit(unitCode, b.value1), CelsiusToUnit(unitCode, b.value2))
                                 : std::string(kPointFailedIndent, ' ') + kReadFailedText + "\n";
    }
    return ok;
}

int CSettingsDlg::LinearisationSection(std::string& out) {
    out += Heading("线性化");
    int ok = 1;
    for (int block = kFirstLinearBlock; block <= kLastLinearBlock; ++block) {
        if (plugin::ReadBlock(static_cast<std::uint8_t>(block)) != 1) {
            out += LinearFailedLine(block);
            ok = 0;
            // A failed block has its line already, so the loop goes on with the next one.
            continue;
        }
        // With the factory blocks apart, blocks 26 to 29 are found in pairs 0 to 3, while 24 and
        // 25 still arrive in calBlock. The setting has to agree with the decoder in use, or the
        // line would show values left by another block.
        if (FormOptions().factoryBlocksApart && block >= kFirstMakerBlock) {
            const auto& pair = Record().factoryCal.pairs[static_cast<std::size_t>(block - kFirstMakerBlock)];
            out += LinearLine(block, pair.first, pair.second);
        } else {
            out += LinearLine(block, Record().calBlock.value1, Record().calBlock.value2);
        }
    }
    return ok;
}

}  // namespace tvx::pages::temperature
