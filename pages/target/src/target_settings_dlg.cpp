/*
 * Produces the settings page's text report and the device reads behind it, on top of the level
 * room's settings page. RecordSections lists the sections in order, and each one reads blocks into
 * the shared device record and appends its lines to the text it is given. The first section must
 * run before the others, because it stores the calibration flags that the zero trim, user
 * calibration and temperature compensation sections test. A section returns 1 for success and 0
 * for failure, and the wrapper around it shows the warning box on failure.
 */
#include "tvx/pages/target/target_settings_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "tvx/hart/codecs.h"
#include "tvx/hart/families/target_record.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/target/target_units.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::target {

using hart::CalBlock;

namespace {

constexpr std::uint8_t kTargetStateBlock = 0, kTargetMediumBlock = 2, kTargetUserCountBlock = 3,
                       kTargetCompCountBlock = 4, kTargetUserPointBlock = 5, kTargetZeroBlock = 9,
                       kTargetCompPointBlock = 11, kTargetExcitationBlock = 14,
                       kTargetCoefficientBlock = 20;
// Bits of the state block's first parameter, which the report keeps in reportFlags_. A value of
// 0x24 means a user calibration (0x04) and a zero trim (0x20), but no temperature compensation.
constexpr std::uint8_t kTargetCompFlag = 0x02, kTargetUserCalFlag = 0x04, kTargetZeroFlag = 0x20;
constexpr int kTargetDataRead = 144, kTargetAdcRead = 141;
// The report's steps before those counted by the calibrations.
constexpr int kTargetReportSteps = 7;
constexpr std::size_t kTargetCellWidth = 24;
constexpr std::size_t kTargetPadAfter = 26;
// A stored 1000 kg/m3 is shown as 1 g/cm3.
constexpr double kTargetLiquidShown = 0.001;   // g/cm3 per kg/m3
// mA per step of the excitation code (125 / 6016).
constexpr double kTargetMilliampPerCode = 125.0 / 6016.0;
const std::string kTargetPointIndent(24, ' ');

// A value with `decimals` places; empty for a value that is not a number.
std::string TargetFixed(double v, int decimals) {
    return std::isfinite(v) ? hart::FormatFloat(v, decimals) : std::string();
}
// A value as "%f" prints it; empty for one that is not a number.
std::string TargetPlain(double v) {
    if (!std::isfinite(v)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

const char* TargetMediumName(std::uint8_t medium) {
    switch (medium) {
        case hart::kTargetMediumGas: return "气体";
        case hart::kTargetMediumLiquid: return "液体";
        default: return "未知";
    }
}

// The shown density of a stored one (kg/m3) by the medium, and its unit.
double TargetDensityShown(std::uint8_t medium, double kgPerM3) {
    // Only a liquid is rescaled: 850 kg/m3 becomes 0.85, while gas and unknown media keep the
    // stored number. TargetDensityUnit makes the same test, so a number and its unit agree as long
    // as both get the same medium.
    return medium == hart::kTargetMediumLiquid ? kgPerM3 * kTargetLiquidShown : kgPerM3;
}
const char* TargetDensityUnit(std::uint8_t medium) { return medium == hart::kTargetMediumLiquid ? "g/cm3" : "kg/m3"; }

// Sends a command without request data and reduces its outcome to 1 or 0; any result other than 1
// counts as a failure.
int RunTargetRead(int command) {
    hart::SetRequestLength(0);
    return hart::RunHartCommand(command) == 1 ? 1 : 0;
}

}  // namespace

SettingsOptions SettingsForm() {
    SettingsOptions o = level::SettingsForm();
    o.recordFileFailedText = level::CSettingsDlg::kSaveFailedText;
    o.recordFileFailedCaption = CSettingsDlg::kWarningCaption;
    return o;
}

CSettingsDlg::CSettingsDlg(const plugin::PageEntry& entry) : level::CSettingsDlg(entry) {}

std::string CSettingsDlg::PadText(double value) {
    // A value that is not a number still fills its whole cell with blanks, so that the next column
    // stays in line.
    if (!std::isfinite(value)) return std::string(kTargetCellWidth, ' ');
    // The number is ASCII: its bytes are its columns.
    std::string text = hart::FormatFloat(value, 5) + std::string(kTargetPadAfter, ' ');
    // The padding alone is longer than the cell, so this resize only ever cuts. For 12.5,
    // "12.50000" plus 26 blanks makes 34 characters, cut to 23; the blank added below makes 24. A
    // very long number loses its tail but keeps a blank before the next column.
    text.resize(kTargetCellWidth - 1);
    return text + " ";
}

void CSettingsDlg::LoadPageTexts() {
    // The base fills the texts first and the hint is then put back. If the template or the control
    // is not found, the base's text stays.
    level::CSettingsDlg::LoadPageTexts();
    // The range hint keeps the text of its template.
    if (const ui::DialogTemplate* t = Resources().FindDialog(TemplateId()))
        if (const ui::ControlTemplate* hint = t->Control(kRangeHint)) SetItemText(kRangeHint, hint->text);
}

int CSettingsDlg::ReadDevice() {
    hart::StartProgress(3);
    // The data read is skipped when the cutoff state could not be read, and one box covers either
    // failure.
    if (!ReadCutoffState() || !RunTargetRead(kTargetDataRead)) {
        plugin::ShowReadFailure();
        return 0;
    }
    return 1;
}

// ---- The report ----

void CSettingsDlg::ReportFailed() const {
    ui::MessageBox(plugin::BoxOwner(), kSaveFailedText, kWarningCaption, ui::kMbOk | ui::kMbIconWarning);
}

// Wraps a section method as a callable that returns true on success, or shows the warning box and
// returns false. It holds the page's pointer, so it must not outlive the page.
CSettingsDlg::RecordSection CSettingsDlg::UntilReportFailed(int (CSettingsDlg::*section)(std::string&)) {
    return [this, section](std::string& out) {
        if ((this->*section)(out) == 1) return true;
        ReportFailed();
        return false;
    };
}

int CSettingsDlg::FirstReportSection(std::string& out) {
    // This save's calibration state, and the counts it adds to the progress.
    reportCountsRead_ = false;
    int steps = kTargetReportSteps;
    if (plugin::ReadBlock(kTargetStateBlock)) {
        // Copied at once, because the user count read below delivers its count in this same field.
        reportFlags_ = Record().calBlock.param1;
        // Each read depends on the one before: without a user count the compensation count is not
        // asked for, and reportCountsRead_ stays false.
        const bool users = plugin::ReadBlock(kTargetUserCountBlock) == 1;
        const int userCount = users ? Record().calBlock.param1 : 0;
        const bool comps = users && plugin::ReadBlock(kTargetCompCountBlock) == 1;
        const int compCount = comps ? Record().calMedium.compPointCount : 0;
        reportCountsRead_ = comps;
        // A count adds steps only when its flag is set. With flags 0x06, three user points and
        // five compensation points, the total is 7 + 3 + 5 = 15; with flags 0x04 it is 10.
        steps += ((reportFlags_ & kTargetUserCalFlag) ? userCount : 0) + ((reportFlags_ & kTargetCompFlag) ? compCount : 0);
    }
    // Progress starts even if the reads above failed, then with the fixed steps alone.
    hart::StartProgress(steps);
    // The device number section runs first in this test, so its lines are in the text even when
    // missing counts make the whole section fail.
    return DeviceNoSection(out) == 1 && reportCountsRead_ ? 1 : 0;
}

std::vector<CSettingsDlg::RecordSection> CSettingsDlg::RecordSections() {
    const auto until = [this](int (CSettingsDlg::*section)(std::string&)) { return UntilReportFailed(section); };
    // FirstReportSection has to stay at the head, since it sets the flags used further down.
    // CalParamsSection comes before UserCalSection, which converts its flows with the unit and
    // density of the calibration.
    std::vector<RecordSection> sections = {
        until(&CSettingsDlg::FirstReportSection), until(&CSettingsDlg::TimeReport),
        until(&CSettingsDlg::SensorReport),       until(&CSettingsDlg::TransmitterReport),
        until(&CSettingsDlg::CalParamsSection),   until(&CSettingsDlg::ZeroTrimSection),
        until(&CSettingsDlg::UserCalSection)};
    if (LevelOptions().recordAdcSection) sections.push_back(until(&CSettingsDlg::AdcConfigSection));
    sections.push_back(until(&CSettingsDlg::TempCompSection));
    return sections;
}

int CSettingsDlg::CalParamsSection(std::string& out) {
    const std::string& indent = LevelOptions().linePrefix;
    out += Heading("标定参数");
    // The result is kept and tested only after the four calibration lines. A failed read therefore
    // still prints them, from the values the record holds, and then ends the section with a
    // failure. The working data below follows the same pattern.
    const bool medium = plugin::ReadBlock(kTargetMediumBlock) == 1;
    const hart::DeviceRecord& r = Record();
    const std::uint8_t calMedium = r.calMedium.medium;
    out += indent + "标定类型：             " + TargetMediumName(calMedium) + "\n";
    out += indent + "校准主变量单位：          " + UnitText(r.calMedium.flowUnit) + "\n";
    out += indent + "校准密度单位：            " + TargetDensityUnit(calMedium) + "\n";
    out += indent + "校准密度：                " + TargetFixed(TargetDensityShown(calMedium, r.calDensity.value), 5) +
           "\n\n";
    if (!medium) return 0;
    const bool data = RunTargetRead(kTargetDataRead) == 1;
    const hart::TargetData& t = Record().targetData;
    out += indent + "工作类型：             " + TargetMediumName(t.medium) + "\n";
    out += indent + "工作密度单位：            " + UnitText(t.densityUnit) + "\n";
    out += indent + "工作密度：                " + TargetFixed(t.density, 5) + "\n";
    out += indent + "靶径/管内径(β)：         " + TargetFixed(t.beta, 5) + "\n";
    out += indent + "管内径(D)：               " + TargetFixed(t.diameter, 5) + "\n\n";
    if (!data) return 0;
    // Leaving out the coefficient by option is a success, and no block is read for it.
    if (!LevelOptions().recordCoefficientK1) return 1;
    // A failed read prints the value held before and fails the save.
    const bool k1 = plugin::ReadBlock(kTargetCoefficientBlock) == 1;
    out += indent + "比例系数K1：               " + TargetFixed(Record().coefficientK1, 3) + "\n\n";
    return k1 ? 1 : 0;
}

int CSettingsDlg::ZeroTrimSection(std::string& out) {
    const std::string& indent = LevelOptions().linePrefix;
    out += Heading("零点微调");
    // A missing zero trim is a valid state: one line says so, nothing is read and the section
    // succeeds.
    if (!(reportFlags_ & kTargetZeroFlag)) {
        out += indent + "零点校准：未校准\n";
        return 1;
    }
    // Written before the read, so the text already says "calibrated" if the block then fails.
    out += LineItem(indent + "零点校准：已校准");
    if (!plugin::ReadBlock(kTargetZeroBlock)) return 0;
    const CalBlock& b = Record().calBlock;
    out += LineItem("零点采集值：" + TargetPlain(b.value1) + "； 校准值：" + TargetPlain(b.value2));
    return 1;
}

// Shared by the user calibration and the temperature compensation. A clear flag gives one "not
// calibrated" line and success, with no reads. A failed count still prints the header, without
// rows, and returns 0. A failed point ends the table at once with 0, and the rows before it stay
// in the text.
int CSettingsDlg::CountedTable(std::string& out, const CountedTableForm& form) {
    const std::string& indent = LevelOptions().linePrefix;
    out += Heading(form.title);
    if (!(reportFlags_ & form.flag)) {
        out += indent + "        " + form.title + "：未校准\n";
        return 1;
    }
    int ok = 1;
    int count = 0;
    if (plugin::ReadBlock(form.countBlock)) {
        count = form.count();
        out += indent + form.title + "：      已经过" + std::to_string(count) + "点" + form.title + "\n";
    } else {
        ok = 0;
    }
    out += kTargetPointIndent + form.header + "\n";
    // The line above gives the device's own count, while the rows stop at form.most: a count of 12
    // with a limit of 10 announces 12 points and prints 10. Each point is read right before its
    // row, because the row callbacks print from the shared record.
    for (int i = 0; i < std::min(count, form.most); ++i) {
        if (!plugin::ReadBlock(form.pointBlock, static_cast<std::uint8_t>(i))) return 0;
        out += kTargetPointIndent + form.row(i) + "\n";
    }
    return ok;
}

int CSettingsDlg::UserCalSection(std::string& out) {
    // Taken once, so the header and every row use the same unit, whatever the point reads do to
    // the record.
    const int pvUnit = Record().pvUnit;
    return CountedTable(out, {"用户校准", kTargetUserCalFlag, kTargetUserCountBlock, kTargetUserPointBlock,
                              kMaxUserPoints, [] { return static_cast<int>(Record().calBlock.param1); },
                              "采集值(Spec)          标定值(" + UnitText(pvUnit) + ")", [pvUnit](int) {
                                  const CalBlock& b = Record().calBlock;
                                  // A flow that cannot be converted (a volume unit
                                  // without a density) stays empty.
                                  const std::optional<double> flow =
                                      FlowUnitConvert(b.value2, pvUnit, Record().calMedium.flowUnit, Record());
                                  // The measured value fills a 24 column cell, which places the
                                  // flow under the second heading; an empty flow leaves the
                                  // measured value standing alone.
                                  return PadText(b.value1) + (flow ? TargetFixed(*flow, 5) : std::string());
                              }});
}

int CSettingsDlg::AdcConfigSection(std::string& out) {
    const std::string& indent = LevelOptions().linePrefix;
    out += Heading("ADC配置信息");
    if (!plugin::ReadBlock(kTargetExcitationBlock)) return 0;
    // Copied before the next request, which goes out for the same block number and may refill the
    // record.
    const std::uint8_t excitation = Record().calBlock.unit1;
    if (!hart::SendRequest(kTargetAdcRead, plugin::ReadBlockRequest(kTargetExcitationBlock))) return 0;
    const hart::SensorConfig& c = Record().sensorConfig;
    // Bit 0 of the sixth pattern byte marks a constant voltage drive. It makes the current read
    // OFF whatever the excitation code says; otherwise a code of 100 gives 100 * 125 / 6016,
    // printed as 2.078 mA.
    const bool constantVoltage = (c.pattern[5] & 0x01) != 0;
    if (constantVoltage || excitation == kExcitationOff)
        out += indent + "恒流值: OFF\n";
    else
        out += indent + "恒流值: " + TargetFixed(excitation * kTargetMilliampPerCode, 3) + " mA\n";
    char bytes[64];
    // Seven bytes of two digits with six blanks between them take 20 characters, well inside the
    // buffer.
    std::snprintf(bytes, sizeof bytes, "%02X %02X %02X %02X %02X %02X %02X", c.pattern[0], c.pattern[1], c.pattern[2],
                  c.pattern[3], c.pattern[4], c.pattern[5], c.pattern[6]);
    out += indent + "ADC配置：" + bytes + ", ADCHigh=" + TargetPlain(c.windowUpper) +
           ", ADCLow=" + TargetPlain(c.windowLower) + "\n";
    return 1;
}

// The count comes from calMedium here, not from calBlock as for the user points, and each row is
// picked by index out of compTable. Header and rows both go by the working medium in targetData,
// so for a liquid a stored 850 prints as 0.85000 under g/cm3.
int CSettingsDlg::TempCompSection(std::string& out) {
    return CountedTable(out, {"温度补偿", kTargetCompFlag, kTargetCompCountBlock, kTargetCompPointBlock, kMaxCompPoints,
                              [] { return static_cast<int>(Record().calMedium.compPointCount); },
                              std::string("温度(℃)              密度(") + TargetDensityUnit(Record().targetData.medium) + ")",
                              [](int i) {
                                  const auto row = static_cast<std::size_t>(i);
                                  const hart::CompTable& table = Record().compTable;
                                  return PadText(table.temperature[row]) +
                                         PadText(TargetDensityShown(Record().targetData.medium, table.density[row]));
                              }});
}

}  // namespace tvx::pages::target
