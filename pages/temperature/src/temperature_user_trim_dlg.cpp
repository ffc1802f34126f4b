/*
 * Runs the user trim of the temperature family: the popup that captures a live reading and the
 * page that prepares the instrument for it. On firmware below kNewFirmwareVersion, PrepareCapture
 * sets the damping to zero and clears mode flags in calibration block 0 before a capture. The old
 * damping is then owed to the instrument, and EndPrepared pays it back after a download, a cancel
 * or on leaving. The version byte shared with page 1.1 decides both this preparation and the
 * variable that is polled.
 */
#include "tvx/pages/temperature/temperature_user_trim_dlg.h"

#include <cmath>
#include <utility>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/temperature/temperature_table.h"
#include "tvx/pages/temperature/temperature_units.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::temperature {

namespace {

constexpr std::uint8_t kCaptureCommand = 33;
constexpr std::uint8_t kOldPrimaryVariable = 2;
constexpr std::uint8_t kNewPrimaryVariable = 9;
constexpr std::uint8_t kSpecialVariable = 4;
constexpr const char* kSpecialUnitLabel = "KPa";
constexpr const char* kSpecialUnitRefusal = "校准单位不能是Specal,建议更改主变量单位为KPa";
constexpr const char* kCancelQuestion = "是否取消用户校准?";
constexpr const char* kCancelFailed = "取消用户校准失败!";

}  // namespace

// The mode is tested first, so the variables mode polls variable 4 on any firmware. Otherwise
// version 34 gives variable 2 and version 35 gives variable 9.
std::uint8_t CaptureVariable(std::uint8_t mode, std::uint8_t version) {
    if (mode == popups::CValueCaptureDlg::kVariablesMode) return kSpecialVariable;
    return version < kNewFirmwareVersion ? kOldPrimaryVariable : kNewPrimaryVariable;
}

popups::CaptureOptions CaptureForm(std::shared_ptr<std::uint8_t> versionByte) {
    popups::CaptureOptions form;
    form.pause = std::chrono::milliseconds(200);
    form.stopPause = std::chrono::milliseconds(1000);
    form.waitCursorOnClose = true;
    form.startUnit = "";
    form.conversion = CelsiusConversion();
    // The lambda keeps the byte alive and reads it at each call, so a version stored after the
    // form was made still counts.
    form.poll = [versionByte = std::move(versionByte)](std::uint8_t, std::uint8_t mode) {
        const std::uint8_t version = versionByte ? *versionByte : 0;
        return popups::CapturePoll{kCaptureCommand, {CaptureVariable(mode, version), 0, 1, 2}};
    };
    return form;
}

UserTrimOptions UserTrimForm(std::shared_ptr<std::uint8_t> versionByte) {
    UserTrimOptions o;
    o.capture = CaptureForm(std::move(versionByte));
    o.conversion = CelsiusConversion();
    o.specialUnitText = kSpecialUnitRefusal;
    o.specialUnitLabel = kSpecialUnitLabel;
    // A read-back keeps the page; an instrument without user calibration
    // clears the count.
    o.readStart = UserTrimReadStart::Nothing;
    o.uncalibratedClearsCount = true;
    o.cancel = UserTrimCancel{CUserTrimDlg::kCancelButton, kCancelQuestion, "警告", kCancelFailed, "错误",
                              CUserTrimDlg::kKeptFlags, {255}};
    return o;
}

// ---- The popup ----

std::optional<CValueCaptureDlg::Shown> CValueCaptureDlg::ShownReading(std::uint8_t mode,
                                                                       const hart::DeviceRecord& reading,
                                                                       const hart::UnitTable& units) {
    // Modes without a case give no reading, which ShowValue turns into an empty edit field.
    switch (mode) {
        case 0:
        case 1: {
            const double v = reading.variables[0].value;
            return Shown{popups::FormatReading(v), std::string(hart::UnitName(reading.pvUnit, units)), v};
        }
        case kTemperatureMode: {
            // The last temperature read (command 200) in the PV unit.
            const double v = CelsiusToUnit(reading.pvUnit, reading.calMode.value);
            return Shown{hart::FormatFloat(v, 3), "degC", v};
        }
        case kVariablesMode: {
            const double v = reading.variables[0].value;
            return Shown{hart::FormatFloat(v, 3), "Specal", v};
        }
        default: return std::nullopt;
    }
}

// The OK button is enabled only here, after a finite reading has been shown; the early returns
// leave it as it was.
void CValueCaptureDlg::ShowValue(const hart::DeviceRecord& reading) {
    const std::optional<Shown> shown = ShownReading(mode, reading, Units());
    if (!shown) {
        SetItemText(kValueEdit, "");
        return;
    }
    // A reading that is not a number is no value to take over.
    if (!std::isfinite(shown->value)) return;
    if (mode == kTemperatureMode) capturedTemperature = static_cast<float>(shown->value);
    SetItemText(kValueEdit, shown->text);
    SetItemText(kUnitLabel, shown->unit);
    GetButton(ui::kIdOk).Enable(true);
}

// ---- The page ----

CUserTrimDlg::CUserTrimDlg(const plugin::PageEntry& entry)
    : pages::CUserTrimDlg(entry), versionByte_(VersionByte(Profile())) {}

// Without page 1.1 in the profile there is no byte, and the instrument counts as old firmware.
std::uint8_t CUserTrimDlg::Version() const { return versionByte_ ? *versionByte_ : 0; }

void CUserTrimDlg::Refresh() {
    prepared_ = false;
    pages::CUserTrimDlg::Refresh();
    // Taken after the base class has refreshed, so that it is the damping from the record as it
    // now stands. EndPrepared sends this value back.
    heldDamping_ = Record().damping;
}

// Does nothing beyond clearing the flag when no damping is owed, so it may be called repeatedly.
// The debt is cleared before sending: a failed restore is reported once and not tried again.
void CUserTrimDlg::EndPrepared() {
    prepared_ = false;
    if (!dampingOwed_) return;
    dampingOwed_ = false;
    if (hart::SendRequest(kCommandDamping, hart::RequestWriter().Float(heldDamping_)) != 1) plugin::ShowReadFailure();
}

void CUserTrimDlg::LeaveModes() { EndPrepared(); }

bool CUserTrimDlg::PrepareCapture() {
    // New firmware needs no preparation, and a page already prepared is not prepared twice.
    if (Version() >= kNewFirmwareVersion || prepared_) return true;
    bool ok = false;
    {
        // The inner scope ends the wait cursor before a message box can open.
        ui::WaitCursor wait;
        ok = hart::SendRequest(kCommandDamping, hart::RequestWriter().Float(0.0f)) == 1;
        // Noted as soon as the zero is accepted, so the old damping is still restored when a later
        // step fails.
        if (ok) dampingOwed_ = true;
        // The block is read first because the write below is built from its current flags and
        // second parameter.
        ok = ok && ReadBlock(0, 0);
        if (ok) {
            const hart::CalBlock state = Record().calBlock;
            // Only the flags in kKeptFlags, 0xC3, survive: 0x3F becomes 0x03.
            ok = WriteBlock(0, static_cast<std::uint8_t>(state.param1 & kKeptFlags), state.param2);
        }
    }
    prepared_ = ok;
    if (!ok) ui::MessageBox(plugin::BoxOwner(), kPrepareFailedText, kPrepareFailedCaption, ui::kMbOk | ui::kMbIconWarning);
    return ok;
}

CUserTrimDlg::DownloadResult CUserTrimDlg::Download(int n, int direction) {
    const DownloadResult result = pages::CUserTrimDlg::Download(n, direction);
    // Runs whatever the result, so a failed download restores the damping too.
    EndPrepared();
    return result;
}

void CUserTrimDlg::CancelFinished() { EndPrepared(); }

std::optional<double> CUserTrimDlg::Capture() {
    CValueCaptureDlg capture(Resources(), Options().capture, *Profile().units);
    capture.command = kCaptureCommand;
    capture.mode = 1;
    capture.DoModal(GetWindow());
    // Closing the popup without accepting gives no value, which the caller can tell from a
    // captured zero.
    if (!capture.accepted) return std::nullopt;
    return capture.capturedValue;
}

}  // namespace tvx::pages::temperature
