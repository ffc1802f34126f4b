/*
 * Shows and writes the small-signal cutoff, shows the output sensitivity, and gathers the sections
 * of a text report. Switching the cutoff on or off reads the state block, changes one flag bit,
 * writes the block back and ends with a closing block. The report comes from six section writers
 * that append to one string and take their values from the shared record, some after sending
 * requests of their own. A failed read does not stop the report; it is noted in reportReadFailed_
 * and shown once saving is over.
 */
#include "tvx/pages/vibration/vibration_settings_dlg.h"

#include <array>
#include <cstdio>

#include "amplitude_blocks.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/families/vibration_layouts.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/ini/local_time.h"
#include "tvx/pages/vibration/amplitude_cal_dlg.h"
#include "tvx/pages/vibration/measurement_types.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::vibration {

using tvx::hart::DeviceRecord;
using tvx::hart::VibrationRecord;
using Layouts = tvx::hart::VibrationLayouts<DeviceRecord>;

namespace {

constexpr std::uint8_t kSettingsCloseBlock = 255;
constexpr std::uint8_t kPercentCode = 57;
constexpr int kOutputRead = 239;
// The record's sensitivity is multiplied by this for display, so 0.016 is shown as 16 microamps.
constexpr double kMicroampsPerMilliamp = 1000.0;
constexpr const char* kSettingsPrefix = "        ";
// The report's type lines (with the ASCII colon of the amplitude page).
constexpr std::array<const char*, 4> kReportTypeLines = {
    "        传感器类型：V-V:速度\n", "        传感器类型：V-S:速度积分位移\n", "        传感器类型：A-A:加速度\n",
    "        传感器类型：A-V:加速度积分速度\n"};

std::string Fixed(double value) { return tvx::hart::FormatFloat(value, 3); }

// The length is set to zero each time, so that a plain command does not go out with the length of
// an earlier request.
int RunPlain(int command) {
    tvx::hart::SetRequestLength(0);
    return tvx::hart::RunHartCommand(command);
}

}  // namespace

// Starts from the Morvane options and replaces only the cutoff's limits and texts and the report's
// progress count. The limits, 0 to kCutoffHighest, are the same as those CheckCutoffValue applies
// and have to change together with them.
tvx::pages::SettingsOptions VibrationSettingsForm() {
    tvx::pages::SettingsOptions o = tvx::pages::MorvaneSettingsOptions();
    o.cutoff = {0.0, CVibrationSettingsDlg::kCutoffHighest, tvx::pages::CSettingsDlg::kEnterDataText,
                CVibrationSettingsDlg::kCutoffRefusal};
    o.recordProgress = CVibrationSettingsDlg::kReportProgress;
    return o;
}

CVibrationSettingsDlg::CVibrationSettingsDlg(const tvx::plugin::PageEntry& entry) : CSettingsDlg(entry) {}

void CVibrationSettingsDlg::InitPage() {
    CSettingsDlg::InitPage();   // the list's items, the prompt, the backup and the sensitivity
    OnClick(kWriteCutoff, [this] { OnWriteVibrationCutoff(); });
    OnClick(kFamilySave, [this] { OnSaveToPc(); });
}

int CVibrationSettingsDlg::ReadDevice() {
    // One step for each of the three reads below. The && chain stops at the first failure and
    // leaves the later reads unsent.
    tvx::hart::StartProgress(3);
    const bool ok = tvx::plugin::ReadBlock(Layouts::kStateBlock) == 1 &&
                    tvx::plugin::ReadBlock(Layouts::kCutoffBlock) == 1 && RunPlain(kOutputRead) == 1;
    if (!ok) tvx::plugin::ShowReadFailure();
    return ok ? 1 : 0;
}

void CVibrationSettingsDlg::FillControls() {
    const DeviceRecord& r = Record();
    const bool on = (CalFlagsOf(r) & kCutoffFlag) != 0;
    SetItemText(kCutoffValue, Fixed(r.cutoffPercent));
    Item(kCutoffValue).Enable(on);
    // Entry 0 means on and entry 1 off; OnWriteVibrationCutoff reads the selection in the same
    // way.
    GetCombo(kCutoffChoice).SetCurSel(on ? 0 : 1);
    Item(kSensitivity).Enable(true);
    SetItemText(kSensitivity, Fixed(r.outputBlock.sensitivity * kMicroampsPerMilliamp));
    Item(kFamilyWriteSensitivity).Enable(true);
    // This comes last because write protection must overrule the Enable(true) calls above.
    EnableVibrationWriteControls();
}

void CVibrationSettingsDlg::EnableVibrationWriteControls() {
    if (Record().writeProtect == 1) {
        // "数据保存" keeps its state: the report writes nothing to the instrument.
        for (int id : {kCutoffChoice, kCutoffValue, kSensitivity, kFamilyWriteSensitivity, kBackup, kWriteCutoff})
            Item(id).Enable(false);
        return;
    }
    // The cutoff value is left out on purpose: FillControls has already set it by the cutoff flag,
    // and enabling it here would open it while the cutoff is off.
    for (int id : {kCutoffChoice, kBackup, kFamilySave, kWriteCutoff}) Item(id).Enable(true);
}

// The value is set only when the result is true. An empty text and an unreasonable one get
// different boxes; 0 and kCutoffHighest themselves are accepted.
bool CVibrationSettingsDlg::CheckCutoffValue(float& value) const {
    const std::string text = GetItemText(kCutoffValue);
    if (text.empty()) {
        ui::MessageBox(tvx::plugin::BoxOwner(), kEnterDataText, "", ui::kMbOk);
        return false;
    }
    // A text that is no number ("-", ".") is as unreasonable as 21.
    const std::optional<double> v = tvx::plugin::ParseNumber(text);
    if (!v || *v < 0.0 || *v > kCutoffHighest) {
        ui::MessageBox(tvx::plugin::BoxOwner(), kCutoffRefusal, kWarningCaption, ui::kMbOk | ui::kMbIconWarning);
        return false;
    }
    value = static_cast<float>(*v);
    return true;
}

void CVibrationSettingsDlg::OnWriteVibrationCutoff() {
    const int selection = GetCombo(kCutoffChoice).GetCurSel();
    if (selection == 0) EnableCutoff();
    else if (selection == 1) DisableCutoff();
    // Runs after every outcome, a refused entry or a failed write included, so the controls return
    // to what the record holds and a refused text does not stay in the edit.
    FillControls();
}

void CVibrationSettingsDlg::EnableCutoff() {
    float value = 0.0f;
    // The entry is checked before any request, so a refused value leaves the instrument's switch
    // untouched.
    if (!CheckCutoffValue(value)) return;
    // The four steps are reading the state block, writing it, writing the cutoff block and writing
    // the closing block.
    tvx::hart::StartProgress(4);
    // The state and the flags share one block, so both are read again just before writing. Sending
    // an older copy would undo whatever had changed in the other bits since.
    bool ok = tvx::plugin::ReadBlock(Layouts::kStateBlock) == 1;
    if (ok) {
        const std::uint8_t state = Record().calState;
        // The flag is added with OR, so the other bits go back as they were read. If kCutoffFlag
        // were 4, flags of 1 would be written as 5.
        const auto flags = static_cast<std::uint8_t>(CalFlagsOf(Record()) | kCutoffFlag);
        ok = tvx::plugin::WriteBlock({Layouts::kStateBlock, state, flags}) == 1;
    }
    if (ok) {
        tvx::hart::CalBlock cutoff{Layouts::kCutoffBlock, 0, 0, kPercentCode, value};
        ok = tvx::plugin::WriteBlock(cutoff) == 1;
    }
    // The closing block is sent only when every step before it succeeded.
    ok = ok && tvx::plugin::WriteBlock(tvx::hart::CalBlock{kSettingsCloseBlock}) == 1;
    if (!ok) tvx::plugin::ShowReadFailure();
}

void CVibrationSettingsDlg::DisableCutoff() {
    // One step fewer than for switching on, since no cutoff value is written.
    tvx::hart::StartProgress(3);
    bool ok = tvx::plugin::ReadBlock(Layouts::kStateBlock) == 1;
    if (ok) {
        const std::uint8_t state = Record().calState;
        // Only the switch: the amplitude calibrations' direction bits stay.
        const auto flags = static_cast<std::uint8_t>(CalFlagsOf(Record()) & ~kCutoffFlag);
        ok = tvx::plugin::WriteBlock({Layouts::kStateBlock, state, flags}) == 1;
    }
    ok = ok && tvx::plugin::WriteBlock(tvx::hart::CalBlock{kSettingsCloseBlock}) == 1;
    if (!ok) tvx::plugin::ShowReadFailure();
}

void CVibrationSettingsDlg::OnSaveToPc() {
    // The section writers raise this flag through the wrapper in RecordSections. It is cleared on
    // both sides of the save, so that one report's failure is not shown for the next.
    reportReadFailed_ = false;
    SaveDataRecord();
    // The report of stale values was written as asked; it must not pass for current.
    if (reportReadFailed_) tvx::plugin::ShowReadFailure();
    reportReadFailed_ = false;
}

std::vector<CVibrationSettingsDlg::RecordSection> CVibrationSettingsDlg::RecordSections() {
    using Writer = int (CVibrationSettingsDlg::*)(std::string&);
    // Wraps a section writer for the list. The wrapper returns true even when the writer returns
    // 0, so a failed read is noted in the flag without being passed on as the section's failure.
    const auto always = [this](Writer writer) -> RecordSection {
        return [this, writer](std::string& out) {
            if ((this->*writer)(out) == 0) reportReadFailed_ = true;
            return true;
        };
    };
    return {always(&CVibrationSettingsDlg::DeviceNoSection),    always(&CVibrationSettingsDlg::TimeSection),
            always(&CVibrationSettingsDlg::TransmitterSection), always(&CVibrationSettingsDlg::OutputSettingsSection),
            always(&CVibrationSettingsDlg::ZeroTrimSection),    always(&CVibrationSettingsDlg::LinearizationSection)};
}

int CVibrationSettingsDlg::DeviceNoSection(std::string& out) {
    const int ok = RunPlain(12);
    // The line is added whether or not the read succeeded; after a failure it shows what the
    // record still holds.
    out += std::string(kSettingsPrefix) + "设备编号：" + tvx::plugin::RecordText(Record().message) + "\n";
    return ok;
}

int CVibrationSettingsDlg::TimeSection(std::string& out) {
    out += Heading("时间") + LineItem("时间：" + tvx::ini::LocalDateTimeText());
    return 1;
}

int CVibrationSettingsDlg::TransmitterSection(std::string& out) {
    bool ok = RunPlain(15) == 1;
    if (ok) {
        tvx::hart::RequestWriter type;
        type.Byte(Layouts::kKindType).Byte(0);
        ok = tvx::hart::SendRequest(Layouts::kReadSettingsCommand, type) == 1;
    }
    // The limits request takes the type from the record, so it must follow the type read. If that
    // read failed, the request is skipped, because it could ask for the wrong type's limits.
    if (ok) {
        tvx::hart::RequestWriter limits;
        limits.Byte(Layouts::kKindLimits).Byte(Record().measurementType);
        ok = tvx::hart::SendRequest(Layouts::kReadSettingsCommand, limits) == 1;
    }
    const DeviceRecord& r = Record();
    const MeasurementType* type = FindMeasurementType(r.measurementType);
    const std::string unit = type ? std::string(type->unit) : std::string();
    // A type above 3 has no limits in the record: its lines stay empty.
    const auto limit = [&](const std::array<float, tvx::hart::kVibrationTypeCount>& values) {
        // The lookup is tested before the index is used, so a type outside the array never reaches
        // it. For type 2 the line shows values[2] followed by that type's unit.
        return type ? Fixed(values[r.measurementType]) + " " + unit : std::string();
    };
    out += Heading("变送器信息");
    out += LineItem("主变量量程单位：" + unit);
    out += LineItem("主变量量程：" + Fixed(r.lowerRange) + " ～ " + Fixed(r.upperRange) + unit);
    out += LineItem("阻尼：" + Fixed(r.damping) + " S");
    out += LineItem("测量类型：" + (type ? std::string(type->text) : std::string()));
    out += LineItem("报警上限：" + limit(r.alarmHi));
    out += LineItem("报警上上限：" + limit(r.alarmHiHi));
    return ok ? 1 : 0;
}

// Sends no request: the cutoff and the sensitivity are those already in the record, so there is no
// read to fail and the result is 1.
int CVibrationSettingsDlg::OutputSettingsSection(std::string& out) {
    const DeviceRecord& r = Record();
    out += std::string(kSettingsPrefix) +
           ((CalFlagsOf(r) & kCutoffFlag) ? "小信号切除选择：启动\n\n" : "小信号切除选择：取消\n\n");
    out += std::string(kSettingsPrefix) + "小信号切除设置值：" + Fixed(r.cutoffPercent) + " %\n\n";
    out += std::string(kSettingsPrefix) + "输出灵敏度系数：" +
           Fixed(r.outputBlock.sensitivity * kMicroampsPerMilliamp) + "μＡ\n\n";
    return 1;
}

int CVibrationSettingsDlg::ZeroTrimSection(std::string& out) {
    out += Heading("零点校准");
    // Without the flag there is no trim value to ask for, so the section ends after one line and
    // counts as a success.
    if ((Record().calState & kZeroTrimFlag) == 0) {
        out += std::string(kSettingsPrefix) + "零点校准：未校准\n";
        return 1;
    }
    out += LineItem(std::string(kSettingsPrefix) + "零点校准：已校准");
    // On a failed read the heading and the state line stay in the report, and only the value line
    // is left out.
    if (!ReadTypedBlock(Layouts::kZeroTrimBlock, 0, 0)) return 0;
    out += LineItem("零点校准值：" + Fixed(Record().zeroTrimValue));
    return 1;
}

int CVibrationSettingsDlg::LinearizationSection(std::string& out) {
    out += Heading("线性化");
    constexpr auto types = static_cast<std::uint8_t>(tvx::hart::kVibrationTypeCount);
    bool ok = true;
    // The call stands to the left of &&, so every type's block is asked for even after one has
    // failed.
    for (std::uint8_t t = 0; t < types; ++t) ok = ReadTypedBlock(Layouts::kPointCountBlock, 0, t) && ok;
    // Between the stages a failure does count: point counts come first, then amplitudes, then
    // single points, and a stage starts only when everything before it was read. This spares the
    // long run of point requests, types times points, once a read has failed.
    if (ok)
        for (std::uint8_t t = 0; t < types; ++t) ok = ReadTypedBlock(Layouts::kAmplitudeBlock, 0, t) && ok;
    if (ok)
        for (std::uint8_t t = 0; t < types; ++t)
            for (std::uint8_t p = 0; p < tvx::hart::kAmplitudePointCount; ++p)
                ok = ReadTypedBlock(Layouts::kPointBlock, p, t) && ok;
    const DeviceRecord& r = Record();
    for (std::size_t t = 0; t < tvx::hart::kVibrationTypeCount; ++t) {
        out += kReportTypeLines[t];
        // Each type has its own bit in calState. The bit decides only this line, with the point
        // count when it is set; the amplitude and the points are printed in both cases.
        out += (r.calState & kAmplitudeTypes[t].bit)
                   ? std::string(kSettingsPrefix) + "校准状态：已经过" + std::to_string(r.ampPointCount[t]) + "点校准\n"
                   : std::string(kSettingsPrefix) + "校准状态：未校准\n";
        out += std::string(kSettingsPrefix) + "校准幅值：" + Fixed(r.ampValue[t]) + "\n";
        for (const tvx::hart::AmplitudePoint& p : r.ampPoints[t])
            out += std::string(kSettingsPrefix) + FormatReportField(p.sensorValue) + FormatReportField(p.standardValue) +
                   "\n";
        out += "\n";
    }
    // The text is complete even after a failure, with the record's existing values in it; the 0 is
    // what marks them as possibly stale.
    return ok ? 1 : 0;
}

}  // namespace tvx::pages::vibration
