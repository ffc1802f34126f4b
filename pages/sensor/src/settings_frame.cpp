// The Ostrel frame's form of page 9.2 (SettingsOptions::frame): the
// buttons of its template, the sensitivity by the data version, the user
// unit written with the sensitivity and flow cut-off the instrument holds,
// the flow cut-off written with the output block the page holds. The rest
// is the standard page's (settings_dlg.cpp).
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/pages/settings_dlg.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

#include "settings_blocks.h"

namespace tvx::pages {

namespace {

using settings_page::kOutputReadCommand;
using settings_page::kOutputWriteCommand;

// Guard, unit codes, factor, flag, sensitivity and flow cut-off.
constexpr std::size_t kWholeBlockRequest = 20;

}  // namespace

const SettingsFrameForm* CSettingsDlg::Frame() const {
    const std::optional<SettingsFrameForm>& frame = Options().frame;
    return frame ? &*frame : nullptr;
}

int CSettingsDlg::SensitivityButton() const { return Frame() ? Frame()->sensitivityButton : kWriteSensitivity; }

int CSettingsDlg::FlowCutoffButton() const { return Frame() ? Frame()->flowCutoffButton : kWriteFlowCutoff; }

bool CSettingsDlg::PrintsRecord() const { return !Frame() || Frame()->printedRecord; }

bool CSettingsDlg::SensitivityOffered() const {
    // A version no read brought leaves the write to say so.
    return !Frame() ||
           (Frame()->readsDataVersion && (!versionRead_ || dataVersion_ >= Frame()->sensitivityFromVersion));
}

int CSettingsDlg::ReadOutputSettings() {
    hart::SetRequestLength(0);
    if (!hart::RunHartCommand(kOutputReadCommand)) return 0;
    outputHeld_ = true;
    return 1;
}

int CSettingsDlg::WriteOutputSettings(const hart::RequestWriter& request) {
    if (!hart::SendRequest(kOutputWriteCommand, request)) return 0;
    // The answer echoes the request: a whole block is what the instrument holds.
    if (request.Size() >= kWholeBlockRequest) outputHeld_ = true;
    return 1;
}

bool CSettingsDlg::WriteFrameUserUnit(const std::array<std::uint8_t, 5>& codes, float factor) {
    if (dataVersion_ >= Frame()->sensitivityFromVersion) {
        // The sensitivity and flow cut-off go with it as the instrument holds them.
        hart::StartProgress(2);
        if (!ReadOutputSettings()) {
            plugin::ShowReadFailure();
            return false;
        }
        const hart::OutputBlock& held = Record().outputBlock;
        hart::RequestWriter request;
        request.Guard().Bytes(codes).Float(factor).RecordByte(held.userUnitFlag).RecordFloat(held.sensitivity).RecordFloat(
            held.flowCutoff);
        if (WriteOutputSettings(request)) return true;
        Warn(kSensitivityFailedText, kErrorCaption, ui::kMbIconError);
        return false;
    }
    // The flag goes back as read: without a block of this showing it is
    // read first.
    hart::StartProgress(outputHeld_ ? 1 : 2);
    if (!outputHeld_ && !ReadOutputSettings()) {
        plugin::ShowReadFailure();
        return false;
    }
    hart::RequestWriter request;
    request.Guard().Bytes(codes).Float(factor).RecordByte(Record().outputBlock.userUnitFlag);
    if (WriteOutputSettings(request)) return true;
    plugin::ShowReadFailure();
    return false;
}

bool CSettingsDlg::WriteFrameFlowCutoff(float fraction) {
    // Without a block of this showing the unit, factor and sensitivity are
    // read first, never sent as the record happens to hold them.
    if (WriteOutputBlock(std::nullopt, fraction, !outputHeld_)) return true;
    Warn(kFlowFailedText, kErrorCaption, ui::kMbIconError);
    return false;
}

}  // namespace tvx::pages
