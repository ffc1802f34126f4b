// The Lumvar family's form of page 9.2 (SettingsOptions::family): the read
// of the data version, the fill and the control states by it, the display
// temperature, and the family's user-unit and sensitivity writes. The
// cut-off, the temperature trim, the backup and the record are the page's
// own, with the family's steps where they differ (settings_dlg.cpp).
#include <iterator>
#include <string>

#include "controls/message_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/pages/settings_dlg.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

#include "settings_blocks.h"

namespace tvx::pages {

using hart::CalBlock;

namespace {

using settings_page::kCloseBlock;
using settings_page::kCutoffBlock;
using settings_page::kCutoffOn;
using settings_page::kMicroampPerMilliamp;
using settings_page::kOutputReadCommand;
using settings_page::kOutputWriteCommand;
using settings_page::kStateBlock;

// Mode codes of block 10 by entry of the mode list.
constexpr std::uint8_t kModeCodes[] = {1, 6, 7};
constexpr std::uint8_t kNoMode = 0;

int ReadOutputBlock() {
    hart::SetRequestLength(0);
    return hart::RunHartCommand(kOutputReadCommand);
}

}  // namespace

std::uint8_t CSettingsDlg::CutoffModeCode(int entry) {
    return entry >= 0 && entry < static_cast<int>(std::size(kModeCodes)) ? kModeCodes[entry] : kNoMode;
}

int CSettingsDlg::CutoffModeEntry(std::uint8_t code) {
    for (int i = 0; i < static_cast<int>(std::size(kModeCodes)); ++i)
        if (kModeCodes[i] == code) return i;
    return -1;
}

std::uint8_t CSettingsDlg::DisplayTemperatureOption(std::uint8_t options) const {
    if (GetCombo(kDisplayTemperature).GetCurSel() == 0) return options | kDisplayTemperatureFlag;
    return options & static_cast<std::uint8_t>(~kDisplayTemperatureFlag);
}

void CSettingsDlg::InitFamilyPage() {
    if (Family()->sensitivityNumberEdit) sensitivityEdit_.SubclassDlgItem(kSensitivity, *this);
    OnClick(kFamilyWriteSensitivity, [this] { OnWriteSensitivity(); });
    OnClick(kFamilySave, [this] { SaveDataRecord(); });
}

void CSettingsDlg::FillFamilyControls() {
    const bool on = cutoffState_ == kCutoffOn;
    // The cut-off value, the user unit and its factor, the sensitivity (the fills).
    plugin::MenuPage::FillControls();
    Item(kCutoffValue).Enable(on);
    GetCombo(kCutoffChoice).SetCurSel(on ? 0 : 1);
    GetCombo(kCutoffMode).SetCurSel(CutoffModeEntry(Record().cutoffMode));
    GetCombo(kDisplayTemperature).SetCurSel((optionFlags_ & kDisplayTemperatureFlag) ? 0 : 1);
    sensitivityUnread_ = !hart::PluginTransport().Known(Record().outputBlock.sensitivity);
    // A version no read brought leaves the sensitivity's write to say so.
    Item(kSensitivity).Enable(SensitivityShown());
    Item(kFamilyWriteSensitivity).Enable(SensitivityShown());
    SaveSettings();
    EnableFamilyWriteControls();
}

void CSettingsDlg::EnableFamilyWriteControls() {
    const SettingsFamilyForm& family = *Family();
    // The mode list is the instrument's from its version on, protected or not.
    const bool modes = dataVersion_ >= family.modeListFromVersion;
    Item(kCutoffMode).Show(modes);
    Item(kCutoffModeLabel).Show(modes);
    if (Record().writeProtect == 1) {
        for (int id : {kCutoffChoice, kCutoffValue, kTrueTemperature, kUserUnit, kUserFactor, kBackup, kWriteCutoff,
                       kWriteTempTrim, kWriteUserUnit, kDisplayTemperature, kCutoffMode, kSensitivity,
                       kFamilyWriteSensitivity})
            Item(id).Enable(false);
        return;
    }
    for (int id : {kCutoffChoice, kTrueTemperature, kUserUnit, kUserFactor, kBackup, kFamilySave, kWriteCutoff,
                   kWriteTempTrim, kWriteUserUnit, kDisplayTemperature})
        Item(id).Enable(true);
    Item(kCutoffMode).Enable(cutoffState_ == kCutoffOn);
    const bool sensitivity = !versionRead_ || dataVersion_ >= family.sensitivityFromVersion;
    Item(kSensitivity).Enable(sensitivity);
    Item(kFamilyWriteSensitivity).Enable(sensitivity);
}

bool CSettingsDlg::WriteDisplayTemperature(const plugin::Entries& e) {
    hart::StartProgress(4);
    bool written = plugin::ReadBlock(kStateBlock) == 1;
    if (written) {
        const CalBlock& read = Record().calBlock;
        written = plugin::WriteBlock(CalBlock{kStateBlock, read.param1, DisplayTemperatureOption(read.param2)}) == 1;
        written = written && plugin::WriteBlock(CalBlock{kCloseBlock}) == 1;
    }
    // What the instrument holds now, whatever came of the write.
    const bool reread = plugin::ReadBlock(kStateBlock) == 1;
    if (reread) {
        calFlags_ = Record().calBlock.param1;
        optionFlags_ = Record().calBlock.param2;
        cutoffState_ = optionFlags_ & kCutoffOn;
    }
    if (written && reread) return true;
    // The list goes back to what the last fill showed (none shown: entry 0).
    const auto shown = e.shown.find(kDisplayTemperature);
    GetCombo(kDisplayTemperature).SetCurSel(shown == e.shown.end() ? 0 : shown->second.selection);
    plugin::ShowReadFailure();
    return false;
}

bool CSettingsDlg::WriteFamilyUserUnit(const std::array<std::uint8_t, 5>& codes, float factor) {
    const SettingsFamilyForm& family = *Family();
    const bool withSensitivity = family.longUserUnitFromVersion && dataVersion_ >= *family.longUserUnitFromVersion;
    if (!withSensitivity) {
        hart::StartProgress(1);
        hart::RequestWriter request;
        request.Guard().Bytes(codes).Float(factor).RecordByte(Record().outputBlock.userUnitFlag);
        if (hart::SendRequest(kOutputWriteCommand, request)) return true;
        plugin::ShowReadFailure();
        return false;
    }
    // The sensitivity goes with it as the instrument holds it.
    hart::StartProgress(2);
    if (!ReadOutputBlock()) {
        plugin::ShowReadFailure();
        return false;
    }
    const hart::OutputBlock& held = Record().outputBlock;
    hart::RequestWriter request;
    request.Guard().Bytes(codes).Float(factor).RecordByte(held.userUnitFlag).RecordFloat(held.sensitivity);
    if (hart::SendRequest(kOutputWriteCommand, request)) return true;
    Warn(kSensitivityFailedText, kErrorCaption, ui::kMbIconError);
    return false;
}

bool CSettingsDlg::WriteFamilySensitivity(float milliamps) {
    const SettingsFamilyForm& family = *Family();
    hart::StartProgress(3);
    bool ok = ReadOutputBlock() == 1;
    if (ok) {
        const hart::OutputBlock& held = Record().outputBlock;
        hart::RequestWriter request;
        request.Guard()
            .RecordBytes(held.userUnitCodes)
            .RecordFloat(held.userUnitFactor)
            .RecordByte(held.userUnitFlag)
            .Float(milliamps);
        ok = hart::SendRequest(kOutputWriteCommand, request) == 1;
    }
    if (ok || family.rereadSensitivityAlways) {
        const bool reread = ReadOutputBlock() == 1;
        ok = ok && reread;
    }
    if (!ok) Warn(kSensitivityFailedText, kErrorCaption, ui::kMbIconError);
    return ok;
}

}  // namespace tvx::pages
