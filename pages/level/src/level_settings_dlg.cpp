/*
 * Shows and writes the output cut-off and the user unit, starts the instrument's backup and
 * supplies the sections of the text record. ReadDevice brings the state, FillControls shows it and
 * remembers the shown texts, and the write handlers compare against those before they send
 * anything. Block reads deliver into the one Record().calBlock, so values needed after the next
 * request are copied out first. The record's sections append to a shared string in a fixed order,
 * and the first one also resets the unit notice and starts the progress. Some later sections rely
 * on calFlags_ from the page's own read.
 */
#include "tvx/pages/level/level_settings_dlg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "controls/message_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace tvx::pages::level {

using hart::CalBlock;

namespace {

// Block 0's first flag byte: the calibrations in force.
constexpr std::uint8_t kLevelTempCompFlag = 0x02, kLevelUserCalFlag = 0x04, kUpperLimitFlag = 0x08,
                       kLowerLimitFlag = 0x10, kFixedPointFlag = 0x20;
constexpr std::uint8_t kLevelStateBlock = 0, kLevelCalTypeBlock = 2, kLevelUserCountBlock = 3,
                       kLevelCompCountBlock = 4, kLevelUserPointBlock = 5, kLevelLowerBlock = 6,
                       kLevelUpperBlock = 7, kLevelFixedPointBlock = 9, kLevelCutoffBlock = 10,
                       kLevelCompPointBlock = 11, kLevelDensityBlock = 23, kLevelCloseBlock = 255;
// Goes out as unit1 with each threshold written to block 10, including the zero that clears it.
constexpr std::uint8_t kLevelPercentUnit = 57;
constexpr int kLevelBackupCommand = 240, kLevelUserUnitCommand = 238, kSettingsOutputRead = 239;
constexpr int kSettingsDisplacerRead = 144, kSettingsAlarmRead = 138;
// Limits the user unit in bytes, not in characters, and sizes the code array sent with command
// 238.
constexpr std::size_t kLevelUnitChars = 5;
// The record's sections before those counted by the calibrations.
constexpr int kRecordBaseSteps = 9;
// The bound itself is accepted: CheckCutoffValue takes 20.0 and refuses 20.001.
constexpr double kLevelCutoffHighest = 20.0;

const std::string kRecordPointIndent(24, ' ');

std::string RecordFixed(double v, int decimals) { return hart::FormatFloat(v, decimals); }

// Runs a read command with an empty request and folds any result other than 1 into 0, so callers
// may test it with ! as well as with == 1.
int RunSettingsRead(int command) {
    hart::SetRequestLength(0);
    return hart::RunHartCommand(command) == 1 ? 1 : 0;
}

// Serves both the measuring type of the displacer data and the calibration type of block 2, which
// share the codes 0 to 2.
const char* MeasureTypeName(std::uint8_t type) {
    switch (type) {
        case 0: return "液位";
        case 1: return "界位";
        case 2: return "密度";
        default: return "未知";
    }
}

}  // namespace

SettingsOptions SettingsForm() {
    SettingsOptions o;
    o.cutoff.highest = kLevelCutoffHighest;
    o.heading = RecordHeading{11, 42};
    o.linePrefix = std::string(8, ' ');
    return o;
}

CSettingsDlg::CSettingsDlg(const plugin::PageEntry& entry) : pages::CSettingsDlg(entry) {
    // The family writes by handlers of its own, on its own template: none
    // of the standard page's groups.
    SetEditGroups({});
}

void CSettingsDlg::InitCutoffAndStorage() {
    ui::ComboBox list = GetCombo(kCutoffChoice);
    list.ResetContent();
    // The order is fixed: index 0 is the cut-off switched on and index 1 switched off, as
    // FillCutoff and OnWriteCutoff take them.
    list.AddString(Text("IDC_LIST1001"));
    list.AddString(Text("IDC_LIST1002"));
    backupQuestion_ = LevelOptions().backupQuestion.Resolve(Section());
    cutoffNumber_.SubclassDlgItem(kCutoffValue, *this);
    OnNotify(kCutoffChoice, ui::Notify::SelChange, [this] { OnCutoffModeChanged(); });
    OnClick(kWriteCutoff, [this] { OnWriteCutoff(); });
    OnClick(kBackup, [this] { OnBackup(); });
    OnClick(kSave, [this] { SaveDataRecord(); });
}

void CSettingsDlg::InitPage() {
    InitCutoffAndStorage();
    OnClick(kWriteUserUnit, [this] { OnWriteUserUnit(); });
}

// ---- Read and fill ----

int CSettingsDlg::ReadCutoffState() {
    // Cleared first, so that a failure of either block leaves the state marked as unread and
    // FillCutoff shows no choice.
    cutoffRead_ = false;
    if (!plugin::ReadBlock(kLevelStateBlock)) return 0;
    // Both flag bytes are copied before block 10 is read into the same calBlock. The fixed point,
    // user calibration and temperature sections of the text record test calFlags_ later.
    calFlags_ = Record().calBlock.param1;
    secondFlags_ = Record().calBlock.param2;
    // Holds the masked bit rather than 0 or 1, which is why FillCutoff compares it with kCutoffOn.
    cutoffOn_ = secondFlags_ & kCutoffOn;
    if (!plugin::ReadBlock(kLevelCutoffBlock)) return 0;
    cutoffValue_ = Record().calBlock.value1;
    cutoffRead_ = true;
    return 1;
}

int CSettingsDlg::ReadDevice() {
    // Four steps: blocks 0 and 10, then commands 144 and 239. The first failure ends the chain,
    // and the later reads are not tried.
    hart::StartProgress(4);
    if (!ReadCutoffState() || !RunSettingsRead(kSettingsDisplacerRead) || !RunSettingsRead(kSettingsOutputRead)) {
        plugin::ShowReadFailure();
        return 0;
    }
    return 1;
}

void CSettingsDlg::FillCutoff() {
    if (!cutoffRead_) {
        // Blocks 0 and 10 not read: no choice and no threshold shown.
        SetItemText(kCutoffValue, "");
        Item(kCutoffValue).Enable(false);
        GetCombo(kCutoffChoice).SetCurSel(-1);
    } else if (cutoffOn_ == kCutoffOn) {
        SetItemText(kCutoffValue, RecordFixed(cutoffValue_, 3));
        Item(kCutoffValue).Enable(true);
        GetCombo(kCutoffChoice).SetCurSel(0);
    } else {
        // The text of the box is left as it is; only the entry is locked while the cut-off is off.
        Item(kCutoffValue).Enable(false);
        GetCombo(kCutoffChoice).SetCurSel(1);
    }
    // Remembered from the controls rather than from the fields, so that OnWriteCutoff compares
    // text with text. A threshold of 1.5 is shown as "1.500", and retyping it as "1.5" therefore
    // counts as a change.
    shownCutoff_ = GetItemText(kCutoffValue);
    shownChoice_ = GetCombo(kCutoffChoice).GetCurSel();
}

std::string CSettingsDlg::UserUnitOfRecord() const { return UserUnitText(Record().outputBlock.userUnitCodes); }

void CSettingsDlg::FillControls() {
    FillCutoff();
    // A unit that no read brought is shown as blank instead of being decoded from codes that mean
    // nothing.
    const bool unitKnown = hart::PluginTransport().Known(Record().outputBlock.userUnitCodes);
    SetItemText(kUserUnit, unitKnown ? UserUnitOfRecord() : std::string());
    shownUnit_ = GetItemText(kUserUnit);
    EnableWriteControls();
}

void CSettingsDlg::EnableWriteControls() {
    if (Record().writeProtect == 1) {
        for (int id : {kCutoffChoice, kCutoffValue, kBackup, kWriteCutoff}) Item(id).Enable(false);
    } else {
        // kCutoffValue is missing here on purpose: FillCutoff has already enabled or locked it by
        // the cut-off state, and enabling it here would open it while the cut-off is off.
        for (int id : {kCutoffChoice, kBackup, kWriteCutoff}) Item(id).Enable(true);
    }
    // The report reads only: it stays available under protection.
    Item(kSave).Enable(true);
}

// ---- The cut-off ----

void CSettingsDlg::OnCutoffModeChanged() {
    const int choice = GetCombo(kCutoffChoice).GetCurSel();
    if (choice != 0 && choice != 1) return;
    // Either change of mode drops the shown threshold. After switching on, a value has to be
    // typed, since CheckCutoffValue refuses an empty text.
    SetItemText(kCutoffValue, "");
    Item(kCutoffValue).Enable(choice == 0);
    Item(kWriteCutoff).SetFocus();
}

void CSettingsDlg::OnWriteCutoff() {
    const int choice = GetCombo(kCutoffChoice).GetCurSel();
    // Nothing is sent when both the text and the choice are as last shown.
    if (GetItemText(kCutoffValue) == shownCutoff_ && choice == shownChoice_) return;
    if (choice == 0) EnableCutoff();
    else if (choice == 1) DisableCutoff();
    else if (!cutoffRead_) plugin::ShowReadFailure();   // no choice to keep: the read failed
    // Runs after success, refusal and failure alike, so the controls return to the state held in
    // the fields and the remembered texts are renewed.
    FillControls();
}

// Sets value only when it returns true; on a refusal it has shown the matching box itself, so the
// caller just stops.
bool CSettingsDlg::CheckCutoffValue(float& value) const {
    const CutoffBounds& bounds = LevelOptions().cutoff;
    const std::string text = GetItemText(kCutoffValue);
    const auto plain = [](const std::string& box) { ui::MessageBox(plugin::BoxOwner(), box, "", ui::kMbOk); };
    if (text.empty()) {
        plain(bounds.emptyText);
        return false;
    }
    // A text that is no number ("-", ".") is refused, never sent as 0.
    const std::optional<double> typed = plugin::ParseNumber(text);
    // The lower bound is tested in negated form because a comparison with NaN is false, so a NaN
    // is refused here too.
    if (!typed || !(*typed >= bounds.lowest) || *typed > bounds.highest) {
        plain(bounds.unreasonableText);
        return false;
    }
    value = static_cast<float>(*typed);
    return true;
}

// Switches the cut-off on in a fixed sequence: read block 0, write it back with the bit set, write
// the threshold to block 10, then write block 255. The text is checked before the first request,
// so a refused value leaves the instrument untouched. A failure midway does not undo the steps
// already done.
int CSettingsDlg::EnableCutoff() {
    float threshold = 0.0f;
    if (!CheckCutoffValue(threshold)) return 0;
    hart::StartProgress(4);
    const auto failed = [] {
        plugin::ShowReadFailure();
        return 0;
    };
    if (!plugin::ReadBlock(kLevelStateBlock)) return failed();
    // A copy is needed because the record's block is reused by later requests. param1 and the
    // other bits of param2 go back as read, so that only the cut-off bit changes.
    const CalBlock read = Record().calBlock;
    if (!plugin::WriteBlock(CalBlock{kLevelStateBlock, read.param1, static_cast<std::uint8_t>(read.param2 | kCutoffOn)}))
        return failed();
    // Taken from the record after the write, not from the byte sent, and before the next step. If
    // the threshold then fails, the page still shows the cut-off state reached so far.
    cutoffOn_ = Record().calBlock.param2 & kCutoffOn;
    CalBlock cutoff{kLevelCutoffBlock};
    cutoff.unit1 = kLevelPercentUnit;
    cutoff.value1 = threshold;
    if (!plugin::WriteBlock(cutoff)) return failed();
    cutoffValue_ = Record().calBlock.value1;
    if (!plugin::WriteBlock(CalBlock{kLevelCloseBlock})) return failed();
    return 1;
}

// Clears the cut-off bit and, depending on the form's cutoffCancel, zeroes the threshold before
// it, after it or not at all. The write of block 255 follows in each of the three cases.
int CSettingsDlg::DisableCutoff() {
    using Cancel = SettingsOptions::CutoffCancel;
    const Cancel order = LevelOptions().cutoffCancel;
    // Read, flags and close make three steps; zeroing the threshold in either order adds the
    // fourth.
    hart::StartProgress(order == Cancel::FlagsOnly ? 3 : 4);
    const auto failed = [] {
        plugin::ShowReadFailure();
        return 0;
    };
    if (!plugin::ReadBlock(kLevelStateBlock)) return failed();
    const CalBlock read = Record().calBlock;
    // The threshold 0 in the instrument; the page keeps the value it shows.
    const auto clearThreshold = [] {
        CalBlock cleared{kLevelCutoffBlock};
        cleared.unit1 = kLevelPercentUnit;
        cleared.value1 = 0.0f;
        return plugin::WriteBlock(cleared) == 1;
    };
    // The lambda runs here or after the flag write, never twice, since the two conditions name
    // different orders.
    if (order == Cancel::ThresholdThenFlags && !clearThreshold()) return failed();
    // The complement is computed as an int, so the cast brings the result back to the flag byte.
    if (!plugin::WriteBlock(
            CalBlock{kLevelStateBlock, read.param1, static_cast<std::uint8_t>(read.param2 & ~kCutoffOn)}))
        return failed();
    cutoffOn_ = Record().calBlock.param2 & kCutoffOn;
    if (order == Cancel::FlagsThenThreshold && !clearThreshold()) return failed();
    if (!plugin::WriteBlock(CalBlock{kLevelCloseBlock})) return failed();
    // Independent of the order above and placed after the close. Unlike clearThreshold it also
    // takes over cutoffValue_, so the page no longer keeps the old threshold.
    if (LevelOptions().cutoffOffClearsThreshold) {
        // A failure here leaves the cut-off off and the old threshold stored.
        CalBlock cleared{kLevelCutoffBlock};
        cleared.unit1 = kLevelPercentUnit;
        cleared.value1 = 0.0f;
        if (!plugin::WriteBlock(cleared)) return failed();
        cutoffValue_ = Record().calBlock.value1;
    }
    return 1;
}

// ---- Backup and user unit ----

void CSettingsDlg::OnBackup() {
    // Declining the question ends the handler before any progress or request is started.
    if (!controls::AskGoOn(backupQuestion_, texts::Warnings().warnTitle)) return;
    // A form with zero backup steps shows no progress, but the request is still sent.
    if (LevelOptions().backupProgress > 0) hart::StartProgress(LevelOptions().backupProgress);
    hart::RequestWriter request;
    request.Guard();
    if (!hart::SendRequest(kLevelBackupCommand, request)) plugin::ShowReadFailure();
}

bool CSettingsDlg::UserUnitCodes(const std::string& unit, std::array<std::uint8_t, kLevelUnitChars>& codes) const {
    // The length is tested first, so IsUserUnitValid is not called with a text that has more bytes
    // than codes can take.
    return unit.size() <= kLevelUnitChars && IsUserUnitValid(unit, codes);
}

void CSettingsDlg::OnWriteUserUnit() {
    const std::string unit = GetItemText(kUserUnit);
    // An unchanged unit is not sent again; shownUnit_ is the text FillControls last put there.
    if (unit == shownUnit_) return;
    std::array<std::uint8_t, kLevelUnitChars> codes{};
    if (!UserUnitCodes(unit, codes)) {
        ui::MessageBox(plugin::BoxOwner(), LevelOptions().unitCharactersText, "", ui::kMbOk);
        return;
    }
    hart::StartProgress(1);
    hart::RequestWriter request;
    request.Guard().Bytes(codes).Float(0.0f).Byte(0);
    if (!hart::SendRequest(kLevelUserUnitCommand, request)) plugin::ShowReadFailure();
    // Refills the page from the record whether or not the request succeeded, so after a failure
    // the typed unit does not stay as if it were stored.
    FillControls();
}

// ---- The text record ----

double CSettingsDlg::InPvUnit(float mm) {
    if (const std::optional<plugin::ValueConversion>& own = LevelOptions().recordLengths)
        return reportUnitNotice_.ToShown(*own, Record().pvUnit, mm, {*Profile().units, Record()});
    return reportUnitNotice_.MmToUnit(Record().pvUnit, mm);
}

// Must name the unit InPvUnit converts to, so recordValueUnit and recordLengths of a form have to
// be chosen together.
std::string CSettingsDlg::RecordUnit() const {
    if (const std::optional<std::string>& own = LevelOptions().recordValueUnit) return *own;
    return UnitText(Record().pvUnit);
}

void CSettingsDlg::SaveFailed() const { ui::MessageBox(plugin::BoxOwner(), kSaveFailedText, "", ui::kMbOk); }

// Turns a section method returning 1 or 0 into a callable returning true or false, with the
// failure box in between. Text the section appended before failing stays in out. The callable
// holds this, so it must not outlive the page.
CSettingsDlg::RecordSection CSettingsDlg::UntilFailed(int (CSettingsDlg::*section)(std::string&)) {
    return [this, section](std::string& out) {
        if ((this->*section)(out) == 1) return true;
        SaveFailed();
        return false;
    };
}

std::vector<CSettingsDlg::RecordSection> CSettingsDlg::RecordSections() {
    const auto until = [this](int (CSettingsDlg::*section)(std::string&)) { return UntilFailed(section); };
    const RecordSection first = [this](std::string& out) {
        // Starts each report with a fresh notice, so that one shown in an earlier report does not
        // silence this one.
        reportUnitNotice_ = {};
        // The counts the calibrations add to the progress; 0 for a block not read.
        bool read = plugin::ReadBlock(kLevelStateBlock) == 1;
        // Copied at once, because the next ReadBlock replaces the block the flags came from.
        const std::uint8_t flags = read ? Record().calBlock.param1 : 0;
        // Once a read has failed, the remaining ones are skipped and their counts stay 0.
        read = read && plugin::ReadBlock(kLevelUserCountBlock) == 1;
        const int users = read ? Record().calBlock.param1 : 0;
        read = read && plugin::ReadBlock(kLevelCompCountBlock) == 1;
        const int comps = read ? Record().compPointCount : 0;
        // A count matters only if its calibration is in force. With flags 0x1E, 3 user points and
        // 2 compensation points the total is 9 + 1 + 1 + 3 + 2 = 16 steps; with flags 0 it is 9.
        hart::StartProgress(kRecordBaseSteps + ((flags & kUpperLimitFlag) ? 1 : 0) + ((flags & kLowerLimitFlag) ? 1 : 0) +
                            ((flags & kLevelUserCalFlag) ? users : 0) + ((flags & kLevelTempCompFlag) ? comps : 0));
        // The product number is read even if the counts failed, but the section then still counts
        // as failed.
        if (DeviceNoSection(out) == 1 && read) return true;
        SaveFailed();
        return false;
    };
    // The order here is the order of the text. The first section must stay in front, since it sets
    // up the notice and the progress for the rest.
    std::vector<RecordSection> sections{first, until(&CSettingsDlg::TimeSection), until(&CSettingsDlg::SensorSection),
                                        until(&CSettingsDlg::TransmitterSection)};
    if (LevelOptions().recordCalibrationParameters) sections.push_back(until(&CSettingsDlg::DisplacerParamSection));
    for (int (CSettingsDlg::*section)(std::string&) :
         {&CSettingsDlg::FixedPointTrimSection, &CSettingsDlg::UpperLowerTrimSection, &CSettingsDlg::UserCalSection,
          &CSettingsDlg::TempCompSection})
        sections.push_back(until(section));
    return sections;
}

int CSettingsDlg::DeviceNoSection(std::string& out) {
    // Command 12 brings the message text, which this report prints as the product number.
    const int ok = RunSettingsRead(12);
    // A number no read of this report brought is not written.
    if (ok == 1) out += LevelOptions().linePrefix + "产品编号：" + plugin::RecordText(Record().message) + "\n";
    return ok;
}

int CSettingsDlg::TransmitterSection(std::string& out) {
    const int range = pages::CSettingsDlg::TransmitterSection(out);
    // The alarm limits only after a good range read, their lines only as
    // that read brought them.
    const int alarms = range == 1 ? RunSettingsRead(kSettingsAlarmRead) : 0;
    if (alarms == 1) {
        out += LineItem("报警上限：" + RecordFixed(Record().alarmLimits.upper, 3) + " %");
        out += LineItem("报警下限：" + RecordFixed(Record().alarmLimits.lower, 3) + " %");
    }
    // Both reads must succeed for the section to count, though range lines already appended by the
    // base page remain.
    return range == 1 && alarms == 1 ? 1 : 0;
}

int CSettingsDlg::DisplacerParamSection(std::string& out) {
    const std::string& indent = LevelOptions().linePrefix;
    out += Heading("标定参数");
    const bool displacer = RunSettingsRead(kSettingsDisplacerRead) == 1;
    // A reference into the record, printed only under the displacer check, so data from an earlier
    // read is not passed off as new.
    const hart::DisplacerParams& d = Record().displacer;
    if (displacer) {
        out += indent + "浮筒高度：             " + RecordFixed(d.height, 3) + " mm\n\n";
        out += indent + "测量类型：             " + MeasureTypeName(d.measureType) + "\n";
        // Type 0 has one density, kept in densityB. Type 1 has the light one in densityA and the
        // heavy one in densityB. Other types print no density.
        if (d.measureType == 0) {
            out += indent + "工作密度：             " + RecordFixed(d.densityB, 6) + " g/cm3\n";
        } else if (d.measureType == 1) {
            out += indent + "工作轻密度：       " + RecordFixed(d.densityA, 6) + " g/cm3\n";
            out += indent + "工作重密度：       " + RecordFixed(d.densityB, 6) + " g/cm3\n";
        }
    }
    out += "\n";
    // Checked only after the blank line is out, so the heading block is finished even when the
    // read failed.
    if (!displacer) return 0;
    if (!plugin::ReadBlock(kLevelCalTypeBlock) || !plugin::ReadBlock(kLevelDensityBlock)) return 0;
    const std::uint8_t type = Record().calType;
    // Index 0 is the light density and index 1 the heavy one; type 0 uses index 1 alone, matching
    // densityB above.
    const std::array<float, 2>& densities = Record().calDensities;
    out += indent + "标定类型：             " + MeasureTypeName(type) + "\n";
    if (type == 0) {
        out += indent + "标定密度：             " + RecordFixed(densities[1], 6) + " g/cm3\n";
    } else if (type == 1) {
        out += indent + "标定轻密度：       " + RecordFixed(densities[0], 6) + " g/cm3\n";
        out += indent + "标定重密度：       " + RecordFixed(densities[1], 6) + " g/cm3\n";
    }
    return 1;
}

int CSettingsDlg::FixedPointTrimSection(std::string& out) {
    const std::string& indent = LevelOptions().linePrefix;
    out += Heading(LevelOptions().recordFixedPointTitle);
    // Uses the flags of the page's last read; this section does not read block 0 again.
    if (!(calFlags_ & kFixedPointFlag)) {
        out += indent + "定点校准：未校准\n";
        return 1;
    }
    // Written before the block is read, so the calibrated state stays in the text even if the
    // values then fail.
    out += LineItem(indent + "定点校准：已校准");
    if (!plugin::ReadBlock(kLevelFixedPointBlock)) return 0;
    const std::string unit = RecordUnit();
    const CalBlock& b = Record().calBlock;
    out += LineItem("定点采集值：" + RecordFixed(InPvUnit(b.value1), 6) + " " + unit + "； 校准值：" +
                    RecordFixed(InPvUnit(b.value2), 6) + " " + unit);
    return 1;
}

int CSettingsDlg::UpperLowerTrimSection(std::string& out) {
    const std::string& indent = LevelOptions().linePrefix;
    out += Heading("上下限校准");
    // A failed read leaves the flags as the record holds them, and those of
    // the show when the record holds another block.
    const bool read = plugin::ReadBlock(kLevelStateBlock) == 1;
    // A form can insist on fresh flags; the others go on with the fallback below.
    if (!read && LevelOptions().recordLimitsNeedState) return 0;
    // Copied into a local because limit() reads other blocks into the same calBlock before the
    // lower flag is tested.
    const std::uint8_t flags =
        read || Record().calBlock.blockNumber == kLevelStateBlock ? Record().calBlock.param1 : calFlags_;
    out += indent + ((flags & kUpperLimitFlag) ? "上限校准：已校准\n" : "上限校准：未校准\n");
    out += indent + ((flags & kLowerLimitFlag) ? "下限校准：已校准\n" : "下限校准：未校准\n");
    const std::string unit = RecordUnit();
    const auto limit = [&](std::uint8_t block, const char* collected, const char* calibrated) {
        // A limit that cannot be read just loses its line; the section still returns 1.
        if (!plugin::ReadBlock(block)) return;
        const CalBlock& b = Record().calBlock;
        out += indent + collected + RecordFixed(InPvUnit(b.value1), 6) + " " + unit + calibrated +
               RecordFixed(InPvUnit(b.value2), 6) + " " + unit + "\n";
    };
    if (flags & kUpperLimitFlag) limit(kLevelUpperBlock, "上限采集值：", "，上限校准值：");
    if (flags & kLowerLimitFlag) limit(kLevelLowerBlock, "下限采集值：", "，下限校准值：");
    return 1;
}

int CSettingsDlg::UserCalSection(std::string& out) {
    const std::string& indent = LevelOptions().linePrefix;
    out += Heading("用户校准");
    if (!(calFlags_ & kLevelUserCalFlag)) {
        out += indent + "        用户校准：未校准\n";
        return 1;
    }
    int ok = 1;
    int count = 0;
    if (plugin::ReadBlock(kLevelUserCountBlock)) {
        count = Record().calBlock.param1;
        out += indent + "用户校准：      已经过" + std::to_string(count) + "点用户校准\n";
    } else {
        // The failure is only noted: the table head is still written, the loop runs zero times
        // because count is 0, and the section returns 0.
        ok = 0;
    }
    out += kRecordPointIndent + "采集值(Spec)          " + LevelOptions().recordUserCalValueHead + "(" + RecordUnit() +
           ")\n";
    // The count line above prints the instrument's number uncapped, while the rows stop at
    // kMaxUserPoints.
    for (int i = 0; i < std::min(count, kMaxUserPoints); ++i) {
        // The second argument is the zero-based point index. A failed point ends the section, and
        // the rows before it stay in the text.
        if (!plugin::ReadBlock(kLevelUserPointBlock, static_cast<std::uint8_t>(i))) return 0;
        const CalBlock& b = Record().calBlock;
        // value1 is the sampled value and is printed as read; only value2 is a length and goes
        // through InPvUnit.
        out += kRecordPointIndent + FormatReportField(b.value1) + RecordFixed(InPvUnit(b.value2), 3) + "\n";
    }
    return ok;
}

int CSettingsDlg::TempCompSection(std::string& out) {
    const std::string& indent = LevelOptions().linePrefix;
    out += Heading("温度补偿");
    if (!(calFlags_ & kLevelTempCompFlag)) {
        out += indent + "        温度补偿：未校准\n";
        return 1;
    }
    int ok = 1;
    int count = 0;
    if (plugin::ReadBlock(kLevelCompCountBlock)) {
        count = Record().compPointCount;
        out += indent + "温度补偿：      已经过" + std::to_string(count) + "点用户校准\n";
    } else {
        ok = 0;
    }
    // A form without the table: the count line is the section.
    if (!LevelOptions().recordCompTable) return ok;
    // Capped only after the count line, so that line shows the number the instrument gave.
    count = std::min(count, kMaxCompPoints);
    // The measuring type comes from the displacer data already in the record, not from a read in
    // this section, and it selects the columns.
    const std::uint8_t type = Record().displacer.measureType;
    if (type == 0) {
        out += kRecordPointIndent + "温度(℃)              密度(g/cm3)\n";
    } else if (type == 1) {
        out += kRecordPointIndent + "温度(℃)              重密度(g/cm3)              轻密度(g/cm3)\n";
    } else {
        // Other measuring types have no table, so no point is read for them.
        return ok;
    }
    for (int i = 0; i < count; ++i) {
        if (!plugin::ReadBlock(kLevelCompPointBlock, static_cast<std::uint8_t>(i))) return 0;
        // Temperature, then the (heavy) density and the light density.
        const CalBlock& b = Record().calBlock;
        std::array<float, 3> point{b.value1, b.value2, b.value3};
        // Forms with compTableApart take the row from the record's table, but only after the
        // point's block was read successfully. An index beyond the table falls back to the block's
        // values, which keeps the array access in range.
        if (const auto at = static_cast<std::size_t>(i); LevelOptions().compTableApart && at < hart::kCompTablePoints) {
            const hart::CompTable& table = Record().compTable;
            point = {table.temperature[at], table.density[at], table.third[at]};
        }
        std::string row = kRecordPointIndent + FormatReportField(point[0]) + FormatReportField(point[1]);
        // The light density fills the third column that only the type 1 heading has.
        if (type == 1) row += FormatReportField(point[2]);
        out += row + "\n";
    }
    return ok;
}

}  // namespace tvx::pages::level
