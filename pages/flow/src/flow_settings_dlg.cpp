/*
 * Runs the flow family's settings page: cut-off, key mode, user unit, backup and the text report.
 * ReadDevice sets cutoffRead_, FillControls shows what the read brought and notes it in the shown
 * members, and the cut-off and user-unit writes compare against those before they send.
 * EnableWriteControls comes last in a fill, so write protection has the final word. In the report,
 * FloatSection loads reportMedium_, which ReportFlow needs for the calibration sections after it,
 * so the order in RecordSections matters. The two-group form leaves out the key mode and the user
 * unit.
 */
#include "tvx/pages/flow/flow_settings_dlg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "controls/message_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/families/flow_layouts.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/pages/flow/access_word.h"
#include "tvx/pages/flow/password_dlg.h"
#include "tvx/pages/flow/production_info_dlg.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace tvx::pages::flow {

using hart::CalBlock;

namespace {

// Bits of calFlags_: 0x24 reports both a zero trim and a user calibration, 0x20 the zero trim
// alone.
constexpr std::uint8_t kFlowZeroTrimFlag = 0x20, kFlowUserCalFlag = 0x04;
constexpr std::uint8_t kFlowStateBlock = 0, kFlowUserCountBlock = 3, kFlowUserPointBlock = 5,
                       kFlowZeroTrimBlock = 9, kFlowCloseBlock = 255;
constexpr int kFlowBackupCommand = 240, kFlowUserUnitCommand = 238, kFlowOutputRead = 239, kFlowNameplateRead = 172;
constexpr int kFlowMediumRead = hart::FlowLayouts<hart::DeviceRecord>::kReadMedium;
constexpr double kFlowCutoffLowest = 3.0, kFlowCutoffHighest = 20.0;
constexpr int kFlowYearBase = 1900;
// The record's own lines: eight blanks, part of their texts.
const std::string kFlowRecordLead(8, ' ');
const std::string kFlowPointIndent(24, ' ');

// A value with `decimals` places; empty for a value that is not finite.
std::string FlowRecordFixed(double v, int decimals) {
    return std::isfinite(v) ? hart::FormatFloat(v, decimals) : std::string();
}

// Sets the length itself, as RunMediumRead does, so neither depends on what the last request left
// behind.
int RunFlowRead(int command) {
    hart::SetRequestLength(0);
    return hart::RunHartCommand(command) == 1 ? 1 : 0;
}

int RunMediumRead(std::uint8_t selector) {
    hart::SetRequestLength(1);
    hart::SetRequestByte(0, selector);
    return hart::RunHartCommand(kFlowMediumRead) == 1 ? 1 : 0;
}

// The year byte counts from 1900: {124, 3, 5} gives 2024-03-05.
std::string FlowDateText(const std::array<std::uint8_t, 3>& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%d-%02d-%02d", date[0] + kFlowYearBase, date[1], date[2]);
    return text;
}

}  // namespace

// Takes the level form whole and changes only the cut-off's limits, to 3 and 20.
SettingsOptions SettingsForm() {
    SettingsOptions o = level::SettingsForm();
    o.cutoff.lowest = kFlowCutoffLowest;
    o.cutoff.highest = kFlowCutoffHighest;
    return o;
}

SettingsOptions TwoGroupSettingsForm(bool thresholdOpen) {
    SettingsOptions o = SettingsForm();
    o.twoGroups = SettingsOptions::TwoGroupForm{thresholdOpen};
    return o;
}

CSettingsDlg::CSettingsDlg(const plugin::PageEntry& entry) : level::CSettingsDlg(entry) {}

void CSettingsDlg::InitPage() {
    InitCutoffAndStorage();
    // Bound to the checking handler, which calls OnWriteCutoff itself once a changed cut-off is
    // known to rest on a read.
    OnClick(kWriteCutoff, [this] { OnWriteCutoffAfterRead(); });
    if (TwoGroups()) return;
    OnClick(kWriteKeyMode, [this] { OnWriteKeyMode(); });
    OnClick(kFlowWriteUserUnit, [this] { OnWriteUserUnit(); });
    OnClick(kDataSetMode, [this] { OnDataSetMode(); });
    OnClick(kCurrentTrimMode, [this] { OnCurrentTrimMode(); });
}

// ---- Read and fill ----

int CSettingsDlg::ReadDevice() {
    if (TwoGroups()) {
        // Block 10 is not read after a failed block 0.
        hart::StartProgress(2);
        cutoffRead_ = ReadCutoffState() == 1;
        if (cutoffRead_) return 1;
        plugin::ShowReadFailure();
        return 0;
    }
    // The output block a failure leaves unread is not shown as read.
    const int output[] = {kFlowOutputRead};
    // Withdrawn before the reads, so that Known() in FillControls does not take unit codes from an
    // earlier showing for fresh ones.
    hart::PluginTransport().Withdraw(output);
    hart::StartProgress(3);
    cutoffRead_ = ReadCutoffState() == 1;
    // A failed cut-off read ends the chain: 239 is not sent, and the unit stays withdrawn.
    if (!cutoffRead_ || !RunFlowRead(kFlowOutputRead)) {
        plugin::ShowReadFailure();
        return 0;
    }
    return 1;
}

void CSettingsDlg::FillControls() {
    // Filled from the record first; the block below then clears what this read did not bring.
    FillCutoff();
    if (!cutoffRead_) {
        // A state or threshold the read did not bring shows nothing.
        SetItemText(kCutoffValue, "");
        Item(kCutoffValue).Enable(false);
        GetCombo(kCutoffChoice).SetCurSel(-1);
        // Reset to match the emptied controls, so an untouched page does not count as changed in
        // OnWriteCutoffAfterRead.
        shownCutoff_.clear();
        shownChoice_ = -1;
    }
    if (TwoGroups()) {
        EnableWriteControls();
        return;
    }
    if (cutoffRead_) {
        ShowKeyMode(calFlags_);
    } else {
        // With both radios off, OnWriteKeyMode refuses until the user picks a mode or a read
        // succeeds.
        GetButton(kCurrentTrimMode).SetCheck(0);
        GetButton(kDataSetMode).SetCheck(0);
    }
    const bool unitRead = hart::PluginTransport().Known(Record().outputBlock.userUnitCodes);
    SetItemText(kFlowUserUnit, unitRead ? UserUnitOfRecord() : std::string());
    // Taken back from the control, not from the record, so OnWriteUserUnit compares two texts that
    // came the same way.
    shownFlowUnit_ = GetItemText(kFlowUserUnit);
    EnableWriteControls();
}

void CSettingsDlg::EnableWriteControls() {
    // Only the value 1 closes the controls; any other protection byte leaves them open.
    const bool open = Record().writeProtect != 1;
    if (const auto& form = LevelOptions().twoGroups) {
        for (int id : {kCutoffChoice, kBackup, kWriteCutoff}) Item(id).Enable(open);
        // The threshold follows the cut-off's state unless the form opens it.
        if (!open || form->thresholdOpen) Item(kCutoffValue).Enable(open);
        Item(kSave).Enable(true);
        return;
    }
    for (int id : {kCutoffChoice, kFlowUserUnit, kBackup, kWriteCutoff, kWriteKeyMode, kFlowWriteUserUnit})
        Item(id).Enable(open);
    // The threshold follows the cut-off's state; under protection it is closed too.
    if (!open) Item(kCutoffValue).Enable(false);
    // The report reads only: it stays available under protection.
    Item(kSave).Enable(true);
}

// ---- The key mode ----

void CSettingsDlg::ShowKeyMode(std::uint8_t flags) {
    // One bit drives both radios: set checks kCurrentTrimMode, clear checks kDataSetMode.
    const bool currentTrim = (flags & kCurrentTrimFlag) != 0;
    GetButton(kCurrentTrimMode).SetCheck(currentTrim ? 1 : 0);
    GetButton(kDataSetMode).SetCheck(currentTrim ? 0 : 1);
}

// Keeps the pair exclusive by hand. KeyModeSequence looks at kDataSetMode alone, so with both
// checked it would clear the flag.
void CSettingsDlg::OnDataSetMode() {
    GetButton(kDataSetMode).SetCheck(1);
    GetButton(kCurrentTrimMode).SetCheck(0);
}

void CSettingsDlg::OnCurrentTrimMode() {
    GetButton(kCurrentTrimMode).SetCheck(1);
    GetButton(kDataSetMode).SetCheck(0);
}

void CSettingsDlg::OnWriteCutoffAfterRead() {
    // Compares with what FillControls noted; an unchanged page goes on to OnWriteCutoff even
    // without a read.
    const bool changed =
        GetItemText(kCutoffValue) != shownCutoff_ || GetCombo(kCutoffChoice).GetCurSel() != shownChoice_;
    // A start or cancel over a state or threshold no read brought waits for
    // a read: the cancel would clear a threshold the page never showed.
    if (changed && !cutoffRead_) {
        plugin::ShowReadFailure();
        return;
    }
    OnWriteCutoff();
}

void CSettingsDlg::OnWriteKeyMode() {
    // Neither mode shown (the read did not bring the flags) nor chosen: no
    // mode to write.
    if (GetButton(kDataSetMode).GetCheck() != 1 && GetButton(kCurrentTrimMode).GetCheck() != 1) {
        plugin::ShowReadFailure();
        return;
    }
    {
        // The prompt (and the word typed into it) ends before anything is sent.
        CPasswordDlg prompt(Resources(), AccessWord::ForPlugin(Profile().modelWord));
        prompt.DoModal(GetWindow());
        // After a cancel nothing is sent, and the radios keep the user's choice.
        if (prompt.accepted != 1) return;
    }
    if (KeyModeSequence() != 1) ui::MessageBox(plugin::BoxOwner(), kSendFailedText, "", ui::kMbOk);
    // The radios follow the instrument: block 0 as the record holds it, the
    // show's flags when the record holds another block.
    if (Record().calBlock.blockNumber == kFlowStateBlock) calFlags_ = Record().calBlock.param1;
    // Runs after success and failure alike, so a mode that did not reach the instrument does not
    // stay checked.
    ShowKeyMode(calFlags_);
}

// Reads block 0, writes it back with one bit changed, writes the closing block 255 and reads block
// 0 again; the 4 given to StartProgress stands for these exchanges. It stops at the first failure,
// so a failed closing or read-back returns 0 although the new flags already went out.
int CSettingsDlg::KeyModeSequence() {
    hart::StartProgress(4);
    if (!plugin::ReadBlock(kFlowStateBlock)) return 0;
    // A copy, because later block reads replace the record's block.
    const CalBlock read = Record().calBlock;
    const bool dataSet = GetButton(kDataSetMode).GetCheck() == 1;
    // Only kCurrentTrimFlag changes; the other bits and param2 go back as just read, so the
    // calibration marks in the same byte survive.
    const auto flags = static_cast<std::uint8_t>(dataSet ? read.param1 & ~kCurrentTrimFlag : read.param1 | kCurrentTrimFlag);
    if (!plugin::WriteBlock(CalBlock{kFlowStateBlock, flags, read.param2})) return 0;
    if (!plugin::WriteBlock(CalBlock{kFlowCloseBlock})) return 0;
    // Refreshes the record for OnWriteKeyMode, which takes calFlags_ from it.
    if (!plugin::ReadBlock(kFlowStateBlock)) return 0;
    return 1;
}

// ---- Backup and user unit ----

void CSettingsDlg::OnBackup() {
    if (!controls::AskGoOn(backupQuestion_, texts::Warnings().warnTitle)) return;
    hart::RequestWriter request;
    request.Guard();
    // Success is silent; only a failed send shows a box.
    if (!hart::SendRequest(kFlowBackupCommand, request)) plugin::ShowReadFailure();
}

void CSettingsDlg::OnWriteUserUnit() {
    const std::string unit = GetItemText(kFlowUserUnit);
    if (unit == shownFlowUnit_) return;
    std::array<std::uint8_t, 5> codes{};
    // A text that cannot be turned into the five codes is refused before any request is built.
    if (!UserUnitCodes(unit, codes)) {
        ui::MessageBox(plugin::BoxOwner(), LevelOptions().unitCharactersText, "", ui::kMbOk);
        return;
    }
    hart::StartProgress(1);
    hart::RequestWriter request;
    // The flag goes back only as a read brought it.
    request.Guard().Bytes(codes).Float(0.0f).RecordByte(Record().outputBlock.userUnitFlag);
    if (!hart::SendRequest(kFlowUserUnitCommand, request)) plugin::ShowReadFailure();
    // Not filled again: the shown unit stays, and a second press sends again.
}

// ---- The text record ----

std::string CSettingsDlg::ReportFlow(float value, int decimals) const {
    // Where the conversion gives no value, for example a mass unit with a density of 0, the report
    // gets an empty text instead of a wrong number.
    const std::optional<float> flow = FromCalibrationFlow(Record().pvUnit, value, reportMedium_);
    return flow ? FlowRecordFixed(*flow, decimals) : std::string();
}

std::vector<CSettingsDlg::RecordSection> CSettingsDlg::RecordSections() {
    const auto until = [this](int (CSettingsDlg::*section)(std::string&)) {
        // The cast to a base-class member pointer holds because the sections belong to this
        // object, which is a flow CSettingsDlg.
        return UntilFailed(static_cast<int (level::CSettingsDlg::*)(std::string&)>(section));
    };
    return {until(&CSettingsDlg::DeviceNoSection),
            until(&CSettingsDlg::TimeSection),
            until(&CSettingsDlg::SensorSection),
            until(&CSettingsDlg::TransmitterSection),
            until(&CSettingsDlg::FloatSection),
            until(&CSettingsDlg::ZeroTrimSection),
            until(&CSettingsDlg::UserCalSection)};
}

// Goes straight to the pages class, so whatever level::CSettingsDlg does for this section is not
// used.
int CSettingsDlg::TransmitterSection(std::string& out) { return pages::CSettingsDlg::TransmitterSection(out); }

int CSettingsDlg::FloatSection(std::string& out) {
    out += Heading("浮子特性");
    // The first read gives the instrument's medium type, the second its values.
    const int kind = RunMediumRead(hart::kMediumLiquid);
    // Copied before the second read replaces the record; that read has to ask for the instrument's
    // own type to bring its values.
    const std::uint8_t type = Record().mediumRecord.mediumType;
    out += kFlowRecordLead + (type != hart::kMediumLiquid ? "被测介质类型：气体\n\n" : "被测介质类型：液体\n\n");
    const int medium = RunMediumRead(type);
    if (medium == 1) {
        const hart::MediumRecord& m = Record().mediumRecord;
        if (m.mediumType == hart::kMediumLiquid) {
            out += kFlowRecordLead + "被测液体密度：" + FlowRecordFixed(m.value1, 5) + " g/cm3\n\n";
            out += kFlowRecordLead + "浮子密度：" + FlowRecordFixed(m.value2, 5) + " g/cm3\n\n";
            // Hands the density to ReportFlow; without this the later sections would convert with
            // older inputs.
            reportMedium_.Take(m);
        } else if (m.mediumType == hart::kMediumGas) {
            out += kFlowRecordLead + "被测气体密度：" + FlowRecordFixed(m.value1, 5) + " kg/m3\n\n";
            out += kFlowRecordLead + "被测气体压力：" + FlowRecordFixed(m.value2, 5) + " MPa\n\n";
            out += kFlowRecordLead + "被测气体温度：" + FlowRecordFixed(m.value3, 5) + " Kelvin\n\n";
            reportMedium_.Take(m);
        }
    }
    const int plate = RunFlowRead(kFlowNameplateRead);
    if (plate == 1) {
        const hart::Nameplate& n = Record().nameplate;
        out += kFlowRecordLead + "检验员：" + CProductionInfoDlg::NameplateText(n.inspector) + "\n\n";
        out += kFlowRecordLead + "出厂日期：" + FlowDateText(n.manufactureDate) + "\n\n";
        out += kFlowRecordLead + "安装日期：" + FlowDateText(n.installDate) + "\n\n";
        out += kFlowRecordLead + "浮子号：" + CProductionInfoDlg::NameplateText(n.displacerNo) + "\n\n";
    }
    // Each read is tried even if one before it failed, and the lines gathered stay in `out`, but
    // the section counts as done only if all three worked.
    return kind == 1 && medium == 1 && plate == 1 ? 1 : 0;
}

int CSettingsDlg::ZeroTrimSection(std::string& out) {
    const std::string& indent = LevelOptions().linePrefix;
    out += Heading("零点校准");
    // Without the flag there is nothing to fetch: block 9 is not requested, and the section still
    // succeeds.
    if (!(calFlags_ & kFlowZeroTrimFlag)) {
        out += indent + "零点校准：未校准\n";
        return 1;
    }
    out += LineItem(indent + "零点校准：已校准");
    if (!plugin::ReadBlock(kFlowZeroTrimBlock)) return 0;
    out += LineItem("零点校准值：" + ReportFlow(Record().calBlock.value1, 3) + UnitText(Record().pvUnit));
    return 1;
}

int CSettingsDlg::UserCalSection(std::string& out) {
    const std::string& indent = LevelOptions().linePrefix;
    out += Heading("用户校准");
    if (!(calFlags_ & kFlowUserCalFlag)) {
        out += indent + "        用户校准：未校准\n";
        return 1;
    }
    int ok = 1;
    int count = 0;
    if (plugin::ReadBlock(kFlowUserCountBlock)) {
        count = Record().calBlock.param1;
        out += indent + "用户校准：      已经过" + std::to_string(count) + "点用户校准\n";
    } else {
        // Not a return: the table heading still goes out, with no points under it, and the section
        // ends as failed.
        ok = 0;
    }
    out += "        上限校准值:     采集值(Special)         校准值(" + UnitText(Record().pvUnit) + ")\n";
    // The line above gives the count as read; only the points listed here are capped at
    // kMaxUserPoints.
    for (int i = 0; i < std::min(count, kMaxUserPoints); ++i) {
        // A failed point ends the section at once, but the points already in `out` stay.
        if (!plugin::ReadBlock(kFlowUserPointBlock, static_cast<std::uint8_t>(i))) return 0;
        const CalBlock& b = Record().calBlock;
        out += kFlowPointIndent + FormatReportField(b.value1) + ReportFlow(b.value2, 3) + "\n";
    }
    return ok;
}

}  // namespace tvx::pages::flow
