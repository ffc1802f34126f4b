/*
 * Shows and writes the excitation current and the A/D range, and starts an EEPROM backup from a
 * button. ReadDevice runs three commands in turn; the fills then turn codes in the device record
 * into list selections, and the edit groups turn selections back into codes for the write
 * requests. Both directions use the same order of codes, so kCurrentCodes must match the order of
 * the entries in the current list.
 */
#include "tvx/pages/fenrow/fenrow_sensor_config_dlg.h"

#include <vector>

#include "fenrow_boxes.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/fenrow/fenrow_commands.h"

namespace tvx::pages::fenrow {

using hart::DeviceRecord;
using plugin::Entries;

namespace {

constexpr int kExplanationFont = 15;
constexpr int kExcitationReads[] = {15, kAdRangeReadCommand, kExcitationReadCommand};

void ShowExcitationWriteFailure() { FenrowBox(CSensorConfigDlg::kWriteFailedText, "警告", ui::kMbIconError); }

}  // namespace

CSensorConfigDlg::CSensorConfigDlg(const plugin::PageEntry& entry) : MenuPage(entry) {
    const std::vector<int> currents(kCurrentCodes.begin(), kCurrentCodes.end());
    std::vector<int> ranges;
    for (int code = 0; code < kAdRanges; ++code) ranges.push_back(code);
    SetFills({
        {kSensorKind, [](const plugin::FillSource&) { return plugin::FilledValue{"扩散硅"}; }},
        {kModeList,
         [](const plugin::FillSource&) {
             plugin::FilledValue v;
             v.isSelection = true;
             v.selection = 0;
             return v;
         }},
        {kCurrentList, plugin::ChoiceOf(&DeviceRecord::excitationCurrentCode, currents)},
        {kAdRangeList, plugin::ChoiceOf(&DeviceRecord::adRangeCode, ranges)},
    });
    // The current first; a failure ends the write there, with its own box.
    SetWriteForm(plugin::WriteForm::StopAtFirstFailure);
    SetEditGroups({
        {{kCurrentList},
         [](const Entries& e) {
             const int position = e.Selection(kCurrentList);
             // A position outside the table, such as -1, sends the last code of kCurrentCodes, so
             // the array is not indexed out of range.
             const std::uint8_t code = position >= 0 && position < static_cast<int>(kCurrentCodes.size())
                                           ? kCurrentCodes[static_cast<std::size_t>(position)]
                                           : kCurrentCodes.back();
             if (hart::SendRequest(kExcitationWriteCommand, ExcitationCurrent(code)) == 1) return true;
             ShowExcitationWriteFailure();
             return false;
         }},
        {{kAdRangeList},
         [](const Entries& e) {
             const int position = e.Selection(kAdRangeList);
             // The position is the code itself, and one outside 0 to kAdRanges - 1 sends 0.
             const std::uint8_t code = position >= 0 && position < kAdRanges ? static_cast<std::uint8_t>(position) : 0;
             if (hart::SendRequest(kAdRangeWriteCommand, AdRange(code)) == 1) return true;
             ShowExcitationWriteFailure();
             return false;
         }},
    });
}

void CSensorConfigDlg::InitPage() {
    if (auto* label = Label(kExplanation)) label->SetFontSize(kExplanationFont);
    OnClick(kBackupButton, [this] { BackupEeprom(); });
}

int CSensorConfigDlg::ReadDevice() {
    hart::StartProgress(static_cast<int>(std::size(kExcitationReads)));
    // The first command that fails ends the read with one box and a 0, and the commands after it
    // are not run.
    for (int command : kExcitationReads) {
        if (hart::RunHartCommand(command) != 1) {
            FenrowBox(kReadFailedText, "警告", ui::kMbIconError);
            return 0;
        }
    }
    return 1;
}

void CSensorConfigDlg::BackupEeprom() {
    if (hart::SendRequest(kBackupCommand, Backup()) == 1)
        FenrowNotice(kBackupDoneText);
    else
        FenrowBox(kBackupFailedText, "警告", ui::kMbIconError);
}

}  // namespace tvx::pages::fenrow
