/*
 * Runs the settings page, where the small-flow cutoff is read, shown and written, and composes the
 * sections of the saved instrument record. The form functions at the top choose reads, lines and
 * limits for each instrument kind; the page gets them back through Form. On the page, ReadDevice
 * fetches the cutoff, FillControls shows it and remembers what was shown, and OnWriteCutoffChoice
 * writes only a change. For the record, RecordSections lists the section methods in output order;
 * each appends text and returns 1 only if its reads succeeded, leaving blanks for values it could
 * not get.
 */
#include "tvx/pages/vortex/vortex_settings_dlg.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "controls/message_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/device_record.h"
#include "tvx/hart/families/vortex_layouts.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/menu_page.h"
#include "ui/app.h"

namespace tvx::pages::vortex {

namespace {

using Layouts = hart::VortexLayouts<hart::DeviceRecord>;

constexpr std::uint8_t kUserCountBlock = 3, kUserPointBlock = 5, kKValueBlock = 11,
                       kDiscountBlock = 12;
// Decides both the length of the progress and whether the user calibration table is read.
constexpr std::uint8_t kUserCalFlag = 0x04;
constexpr int kMessageRead = 12, kSensorRead = 14, kVortexConfigRead = Layouts::kReadVortexConfig;
constexpr int kFlowConfigRead = 148;
constexpr double kCutoffHighest = 20.0;
constexpr std::size_t kPadColumns = 23;

const std::string kLead(8, ' ');
const std::string kPointLead(24, ' ');

// A value with `decimals` places; empty for one that is not finite.
std::string Fixed(double v, int decimals) { return std::isfinite(v) ? hart::FormatFloat(v, decimals) : std::string(); }

}  // namespace

SettingsOptions SettingsForm() {
    SettingsOptions o = level::SettingsForm();
    o.cutoff.lowest = 0.0;
    o.cutoff.highest = kCutoffHighest;
    o.cutoff.unreasonableText = "小流量设置值不合理!";
    o.recordFileFailedText = level::CSettingsDlg::kSaveFailedText;
    o.cutoffCancel = SettingsOptions::CutoffCancel::ThresholdThenFlags;
    // Stored even with default values, because LineSettingsForm casts this member back to the same
    // type.
    o.roomForm = VortexRecordForm{};
    return o;
}

// Starts from a fresh record form, unlike LineSettingsForm, which copies the one set by
// SettingsForm.
SettingsOptions FloatSettingsForm() {
    SettingsOptions o = SettingsForm();
    o.cutoffCancel = SettingsOptions::CutoffCancel::FlagsOnly;
    VortexRecordForm form;
    form.progressCalibrated = 19;
    form.progressPlain = 7;
    // The vortex configuration read is left out: FloatLines prints none of its values, and the
    // totalizer unit comes with the flow configuration.
    form.transmitterReads = {1, 15, 138, kFlowConfigRead};
    form.rangeUnitApart = true;
    form.fullRangeLine = true;
    form.outputLines = true;
    form.floatSection = true;
    form.userPoints = 16;
    form.userTableHead = std::string("        上限校准值:     采集值(Special") + ")         校准值(" + "%" + ")\n";
    o.roomForm = std::move(form);
    return o;
}

SettingsOptions LineSettingsForm() {
    SettingsOptions o = SettingsForm();
    o.cutoffCancel = SettingsOptions::CutoffCancel::FlagsThenThreshold;
    // This cast throws if the member holds another type, so SettingsForm must go on storing a
    // VortexRecordForm.
    VortexRecordForm form = std::any_cast<const VortexRecordForm&>(o.roomForm);
    // 148 too, so that the full range is the instrument's.
    form.progressCalibrated = 13;
    form.progressPlain = 10;
    form.transmitterReads = {1, 15, 138, kVortexConfigRead, kFlowConfigRead};
    form.rangeUnitApart = true;
    form.fullRangeLine = true;
    // Indexed by the medium type, so the order matters: type 3 prints "Gas Qn". Types past the end
    // print as unknown.
    form.flowModes = {"Liquid Qv", "Liquid Qm", "Gas Qv", "Gas Qn", "Gas Qm"};
    // Drops the medium, bore and pulse lines from VortexLines.
    form.mediumBorePulses = false;
    form.discountLine = true;
    o.roomForm = std::move(form);
    return o;
}

CSettingsDlg::CSettingsDlg(const plugin::PageEntry& entry) : level::CSettingsDlg(entry) {}

// The pointer form of the cast gives null instead of throwing, so options without a vortex form
// fall back to the defaults. These are static because a reference is returned.
const VortexRecordForm& CSettingsDlg::Form() const {
    static const VortexRecordForm defaults{};
    const VortexRecordForm* form = std::any_cast<VortexRecordForm>(&LevelOptions().roomForm);
    return form != nullptr ? *form : defaults;
}

std::string CSettingsDlg::IndentLine(const std::string& text) { return kLead + text + "\n\n"; }

// Makes a column of 24 characters: 12.5 becomes "12.500", 17 spaces to fill 23, and one more as a
// separator. A value that is not finite gives 24 spaces, so the next column stays in line.
std::string CSettingsDlg::PadValue(double value) {
    std::string text = Fixed(value, 3);
    if (text.size() > kPadColumns) text.resize(kPadColumns);   // digits only: no character is cut
    return text + std::string(kPadColumns - text.size(), ' ') + " ";
}

// ---- Show ----

void CSettingsDlg::InitPage() {
    InitCutoffAndStorage();
    // The choice opens or closes the value and keeps its text.
    OnNotify(kCutoffChoice, ui::Notify::SelChange, [this] { OnChoiceChanged(); });
    OnClick(kWriteCutoff, [this] { OnWriteCutoffChoice(); });
}

int CSettingsDlg::ReadDevice() {
    hart::StartProgress(2);
    // One answer brings both the state and the value, so both flags stand or fall together here.
    stateRead_ = valueRead_ = ReadCutoffState() == 1;
    if (stateRead_) return 1;
    plugin::ShowReadFailure();
    return 0;
}

void CSettingsDlg::FillControls() {
    // A state or value the read did not bring shows nothing: the value
    // empty and closed, the list without a selection (so that "写入" sends
    // nothing until the user chooses).
    SetItemText(kCutoffValue, valueRead_ ? hart::FormatFloat(cutoffValue_, 3) : std::string());
    const bool on = stateRead_ && cutoffOn_ == kCutoffOn;
    Item(kCutoffValue).Enable(on);
    // Item 0 means on and item 1 off; -1 clears the selection when the state is unknown.
    GetCombo(kCutoffChoice).SetCurSel(!stateRead_ ? -1 : on ? 0 : 1);
    // Taken back from the controls after they are filled. OnWriteCutoffChoice compares with these
    // two to see whether the user changed anything, so they must be stored after the last change
    // to text or selection.
    shownCutoff_ = GetItemText(kCutoffValue);
    shownChoice_ = GetCombo(kCutoffChoice).GetCurSel();
    EnableWriteControls();
}

void CSettingsDlg::EnableWriteControls() {
    // Only the value 1 locks the page; any other value leaves it open.
    const bool open = Record().writeProtect != 1;
    for (int id : {kCutoffChoice, kBackup, kWriteCutoff}) Item(id).Enable(open);
    // Write protection closes the value field even when the cutoff is on; otherwise the field
    // follows the state last read.
    if (!open) Item(kCutoffValue).Enable(false);
    else Item(kCutoffValue).Enable(stateRead_ && cutoffOn_ == kCutoffOn);
    // Saving is enabled here but not disabled under protection, as it is not in the list above.
    if (open) Item(kSave).Enable(true);
}

void CSettingsDlg::OnWriteCutoffChoice() {
    const int choice = GetCombo(kCutoffChoice).GetCurSel();
    // Compares the text, not the number: "1.0" typed over "1.000" counts as a change and is
    // written.
    if (GetItemText(kCutoffValue) == shownCutoff_ && choice == shownChoice_) return;
    // A start or cancel over a state or value no read brought waits for a
    // read: the cancel would clear a threshold the page never showed.
    if (!stateRead_ || !valueRead_) {
        plugin::ShowReadFailure();
        return;
    }
    // What a write's echoes brought shows as read: the state and value of
    // a start, the state of a cancel.
    if (choice == 0) EnableCutoff();
    if (choice == 1) DisableCutoff();
    FillControls();
}

void CSettingsDlg::OnChoiceChanged() {
    const int choice = GetCombo(kCutoffChoice).GetCurSel();
    // Without a selection the field stays as it is.
    if (choice == 0 || choice == 1) Item(kCutoffValue).Enable(choice == 0);
}

// ---- The record ----

bool CSettingsDlg::Failed(int command) const {
    return std::find(failed_.begin(), failed_.end(), command) != failed_.end();
}

// Sends a command without request data and notes a failure in failed_, where the lines built later
// can look it up.
int CSettingsDlg::Run(int command) {
    hart::SetRequestLength(0);
    if (hart::RunHartCommand(command) == 1) return 1;
    failed_.push_back(command);
    return 0;
}

// The page byte selects liquid or gas data. A failure is not noted in failed_, so callers must use
// the return value.
int CSettingsDlg::RunMediumPage(std::uint8_t page) {
    hart::SetRequestLength(1);
    hart::SetRequestByte(0, page);
    return hart::RunHartCommand(Layouts::kReadMedium) == 1 ? 1 : 0;
}

// The order here is the order in the record. NumberSection has to be first, because it clears the
// failures of the previous save and starts the progress.
std::vector<CSettingsDlg::RecordSection> CSettingsDlg::RecordSections() {
    const auto until = [this](int (CSettingsDlg::*section)(std::string&)) {
        // The cast turns a pointer to a method of this class into one of the base class, which is
        // valid only because it is called on an object of this class.
        return UntilFailed(static_cast<int (level::CSettingsDlg::*)(std::string&)>(section));
    };
    return {until(&CSettingsDlg::NumberSection),
            until(&CSettingsDlg::TimeLines),
            until(&CSettingsDlg::SensorLines),
            until(&CSettingsDlg::TransmitterLines),
            until(Form().floatSection ? &CSettingsDlg::FloatLines : &CSettingsDlg::VortexLines),
            until(&CSettingsDlg::UserCalLines)};
}

int CSettingsDlg::NumberSection(std::string& out) {
    // Without this, a command that failed in an earlier save would still blank its values in this
    // one.
    failed_.clear();
    hart::StartProgress((calFlags_ & kUserCalFlag) ? Form().progressCalibrated : Form().progressPlain);
    const int ok = Run(kMessageRead);
    out += kLead + "产品编号：" + (ok == 1 ? plugin::RecordText(Record().message) : std::string()) + "\n";
    return ok;
}

int CSettingsDlg::TimeLines(std::string& out) { return TimeSection(out); }

int CSettingsDlg::SensorLines(std::string& out) {
    // On failure the heading and label are still written, with nothing after the label.
    const int ok = Run(kSensorRead);
    const hart::DeviceRecord& r = Record();
    out += Heading("传感器信息");
    out += IndentLine("传感器量程：" + (ok == 1 ? Fixed(r.sensorLowerLimit, 3) + " ～ " + Fixed(r.sensorUpperLimit, 3) +
                                                       " " + UnitText(r.sensorLimitUnit)
                                                 : std::string()));
    return ok;
}

int CSettingsDlg::TransmitterLines(std::string& out) {
    const VortexRecordForm& form = Form();
    int ok = 1;
    // Every read is sent even after one has failed, so one missing answer does not blank the
    // others. If 138 fails, 148 still runs and the section returns 0.
    for (int command : form.transmitterReads) ok = Run(command) == 1 ? ok : 0;
    const auto sent = [&](int command) {
        return std::find(form.transmitterReads.begin(), form.transmitterReads.end(), command) !=
               form.transmitterReads.end();
    };
    // A value of this save's reads: the last command that carries it was
    // answered (the totalizer unit comes with 150 and 148).
    const auto fresh = [&](std::initializer_list<int> carriers) {
        // Walks back from the last carrier to the first one this form really sends, and lets that
        // one decide. The line form sends both totalizer carriers, so a failed 148 blanks the unit
        // even if the earlier read was answered. Carriers must therefore be listed in sending
        // order.
        for (auto it = std::rbegin(carriers); it != std::rend(carriers); ++it)
            if (sent(*it)) return !Failed(*it);
        return false;
    };
    const hart::DeviceRecord& r = Record();
    const auto unit = [&](bool have, std::uint8_t code) { return have ? UnitText(code) : std::string(); };
    out += Heading("变送器信息");
    out += IndentLine("瞬时流量单位：" + unit(fresh({1}), r.pvUnit));
    out += IndentLine("累积流量单位：" + unit(fresh({kVortexConfigRead, kFlowConfigRead}), r.totalizerUnit));
    // Without a separate range unit, the unit of the primary variable from command 1 is used.
    out += IndentLine("量程单位：" + (form.rangeUnitApart ? unit(fresh({15}), r.rangeUnit) : unit(fresh({1}), r.pvUnit)));
    if (form.fullRangeLine) out += IndentLine("100%量程：" + (fresh({kFlowConfigRead}) ? Fixed(r.fullRange, 6) : ""));
    const bool range = fresh({15});
    out += IndentLine("量程：" + (range ? Fixed(r.lowerRange, 3) + " ～ " + Fixed(r.upperRange, 3) : std::string()));
    out += IndentLine("阻尼：" + (range ? Fixed(r.damping, 3) + " S" : std::string()));
    if (form.outputLines) {
        const bool outputs = fresh({kFlowConfigRead});
        // Only 1 prints as on and any other value as off; a failed read prints nothing, so it
        // cannot be mistaken for off.
        const auto onOff = [&](std::uint8_t v) { return outputs ? std::string(v == 1 ? "开" : "关") : std::string(); };
        out += IndentLine("报警电流输出： " + onOff(r.alarmCurrentOutput));
        out += IndentLine("触点报警输出：" + onOff(r.contactAlarmOutput));
    }
    const bool alarms = fresh({138});
    out += IndentLine("报警上限：" + (alarms ? Fixed(r.alarmLimits.upper, 6) + " %" : std::string()));
    out += IndentLine("报警下限：" + (alarms ? Fixed(r.alarmLimits.lower, 6) + " %" : std::string()));
    return ok;
}

int CSettingsDlg::MediumLines(std::string& out) {
    const VortexRecordForm& form = Form();
    // The liquid page comes first: its medium type gives the mode name, and its densities are used
    // further down only if it was answered.
    const int kind = RunMediumPage(hart::kVortexLiquidPage);
    const hart::DeviceRecord& r = Record();
    const std::uint8_t mode = r.mediumType;
    std::string name;
    if (kind == 1) name = mode < form.flowModes.size() ? form.flowModes[mode] : std::string("未知");
    out += kLead + "流量模式：" + name + "\n\n";
    const int medium = RunMediumPage(hart::kVortexGasPage);
    if (medium == 1) {
        // Taken again from the record, because the gas page has been read since the first copy.
        const std::uint8_t m = r.mediumType;
        // Types 0 and 1 are the liquid modes; the remaining named ones are gas. A type without a
        // name gets no density lines.
        if (m < 2 && m < form.flowModes.size()) {
            // The liquid's values came with the liquid page only.
            const auto liquid = [&](float value) { return kind == 1 ? Fixed(value, 5) : std::string(); };
            out += kLead + "被测液体密度：" + liquid(r.liquidDensity) + " g/cm3\n\n";
            if (form.floatSection) out += kLead + "浮子密度：" + liquid(r.floatDensity) + " g/cm3\n\n";
        } else if (m < form.flowModes.size()) {
            out += kLead + "被测气体密度：" + Fixed(r.gasDensity, 5) + " kg/m3\n\n";
            out += kLead + "被测气体压力：" + Fixed(r.gasPressure, 5) + " MPa\n\n";
            out += kLead + "被测气体温度：" + Fixed(r.gasTemperature, 5) + " Kelvin\n\n";
        }
    }
    // Both pages must have answered, even where the lines written needed only one of them.
    return kind == 1 && medium == 1 ? 1 : 0;
}

void CSettingsDlg::CutoffLines(std::string& out) const {
    if (!stateRead_) {
        // The show's read did not bring the state: the line without it.
        out += kLead + "小流量切除：\n\n";
        return;
    }
    if (cutoffOn_ == kCutoffOn) {
        out += kLead + "小流量切除：开启\n\n";
        out += kLead + "小流量切除值：" + Fixed(cutoffValue_, 6) + " %\n\n";
    } else {
        out += kLead + "小流量切除：未开启\n\n";
    }
}

int CSettingsDlg::FloatLines(std::string& out) {
    out += Heading("浮子特性");
    const int ok = MediumLines(out);
    // Uses the state the page already holds, so it sends nothing and cannot change the result.
    CutoffLines(out);
    return ok;
}

int CSettingsDlg::VortexLines(std::string& out) {
    const VortexRecordForm& form = Form();
    out += Heading("涡街特性");
    int ok = MediumLines(out);
    bool kValue = false, discount = false;
    // The two blocks are read only after both medium pages have answered, and the discount block
    // only after the K value block. One early failure therefore leaves both values blank.
    if (ok == 1) {
        kValue = plugin::ReadBlock(kKValueBlock) == 1;
        discount = kValue && plugin::ReadBlock(kDiscountBlock) == 1;
        if (!kValue || !discount) ok = 0;
    }
    // Sent even if the blocks failed, so the configuration lines can still be filled. Without an
    // answer all of them are left out, the K value line included.
    if (Run(kVortexConfigRead) == 1) {
        const hart::DeviceRecord& r = Record();
        if (form.discountLine) out += IndentLine("折扣系数：" + (discount ? Fixed(r.discountFactor, 3) : ""));
        if (form.mediumBorePulses) {
            out += r.vortexMedium == 0 ? "    介质类型：液体\n\n" : r.vortexMedium == 1 ? "    介质类型：气体\n\n"
                                                                                  : "    介质类型：未知\n\n";
            // The bounds check comes before the table lookup, since the code comes from the
            // instrument.
            out += r.boreCode < std::size(kBores) ? IndentLine("口径：" + std::to_string(kBores[r.boreCode]))
                                                   : IndentLine("口径：未知");
        }
        std::string channels;
        // The highest bit is the first channel: 0x0A has bits 0x08 and 0x02 set and prints "X0 X2
        // ".
        for (const auto& [bit, name] : {std::pair{0x08, "X0 "}, {0x04, "X1 "}, {0x02, "X2 "}, {0x01, "X3 "}})
            if (r.channelBits & bit) channels += name;
        out += IndentLine("通道：" + channels);
        out += IndentLine("最大频率：" + std::to_string(r.maxFrequency));
        out += IndentLine("最小频率：" + std::to_string(r.minFrequency));
        out += IndentLine("放大倍数：" + std::to_string(r.maxAmplification));
        out += "             K值：" + (kValue ? Fixed(r.kValue, 6) : std::string()) + "\n\n";
        if (form.mediumBorePulses) {
            // No pulses per m3 gives no factor (never a division by zero).
            const bool pulses = std::isfinite(r.pulsesPerM3) && r.pulsesPerM3 != 0.0f;
            // The factor is the volume per pulse: 2000 pulses per m3 give 0.000500.
            out += IndentLine("脉冲因子：" + (pulses ? Fixed(1.0 / r.pulsesPerM3, 6) : std::string()));
            out += IndentLine("1m3输出脉冲个数：" + Fixed(r.pulsesPerM3, 6));
        }
    } else {
        ok = 0;
    }
    CutoffLines(out);
    return ok;
}

int CSettingsDlg::UserCalLines(std::string& out) {
    const VortexRecordForm& form = Form();
    out += Heading("用户校准");
    // An instrument without user calibration is a normal result, so this returns 1 without reading
    // a block.
    if (!(calFlags_ & kUserCalFlag)) {
        out += kLead + "        用户校准：未校准\n";
        return 1;
    }
    int ok = 1;
    int count = 0;
    if (plugin::ReadBlock(kUserCountBlock) == 1) {
        // Copied to a local because the point reads below put their answers in the same calBlock.
        count = Record().calBlock.param1;
        out += kLead + "用户校准：      已经过" + std::to_string(count) + "点用户校准\n";
    } else {
        ok = 0;
    }
    out += form.userTableHead;
    // The form caps the rows: with a limit of 16 and a count of 20, the line above says 20 but 16
    // rows follow. A failed count read leaves 0, so the table has only its head.
    for (int i = 0; i < std::min(count, form.userPoints); ++i) {
        // Stops at the first point that fails; the rows already added stay in the text.
        if (plugin::ReadBlock(kUserPointBlock, static_cast<std::uint8_t>(i)) != 1) return 0;
        const hart::CalBlock& b = Record().calBlock;
        out += kPointLead + PadValue(b.value1) + Fixed(b.value2, 3) + "\n";
    }
    return ok;
}

}  // namespace tvx::pages::vortex
