// Page 7.1 of the temperature family, the user calibration in degrees
// Celsius, and the family's form of the value-capture popup.
//
// The points are kept in the instrument in degC and shown in the PV unit.
// An instrument of a version byte below 35 reads its capture damped and
// calibrated: before the first capture after a show or a download the page
// sets the damping to 0 (34) and clears the calibration-state bits of block
// 0. The damping read at the show is sent back once that prepared state
// ends: after a download, after a cancel of the user calibration, and when
// the page is left or the plug-in ends while prepared.
//
// The popup reads device variables with command 33 every 200 ms: slot 1 the
// primary variable (2 below version 35, 9 from 35 on; 4 in mode 250), and
// shows it by magnitude with the PV unit's name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tvx/pages/user_trim_dlg.h"
#include "tvx/popups/value_capture_dlg.h"

namespace tvx::pages::temperature {

// Newer firmware reports the primary variable as device variable 9.
inline constexpr std::uint8_t kNewFirmwareVersion = 35;

// The popup's slot-1 variable in `mode` for an instrument of `version`.
std::uint8_t CaptureVariable(std::uint8_t mode, std::uint8_t version);
// The popup's options with the version byte it reads at each opening.
popups::CaptureOptions CaptureForm(std::shared_ptr<std::uint8_t> versionByte);
// Page 7.1's options: the popup, the degC conversion, the special-unit
// texts and the cancel button 19075.
UserTrimOptions UserTrimForm(std::shared_ptr<std::uint8_t> versionByte);

class CValueCaptureDlg : public popups::CValueCaptureDlg {
public:
    using popups::CValueCaptureDlg::CValueCaptureDlg;

    // The text and unit a reading shows in `mode` (nothing for a mode
    // without a reading).
    struct Shown {
        std::string text;
        std::string unit;
        double value = 0.0;
    };
    static std::optional<Shown> ShownReading(std::uint8_t mode, const hart::DeviceRecord& reading,
                                             const hart::UnitTable& units);

protected:
    void ShowValue(const hart::DeviceRecord& reading) override;
};

class CUserTrimDlg : public pages::CUserTrimDlg {
public:
    static constexpr int kCancelButton = 19075;
    static constexpr int kCommandDamping = 34;
    static constexpr std::uint8_t kKeptFlags = 0xC3;
    static constexpr const char* kPrepareFailedText = "命令发送失败!";
    static constexpr const char* kPrepareFailedCaption = "警告";

    explicit CUserTrimDlg(const plugin::PageEntry& entry);

    bool Prepared() const { return prepared_; }

protected:
    void Refresh() override;
    void LeaveModes() override;
    bool PrepareCapture() override;
    DownloadResult Download(int n, int direction) override;
    void CancelFinished() override;
    std::optional<double> Capture() override;

private:
    std::uint8_t Version() const;
    // Ends the prepared state; the damping of the show goes back when the
    // preparation had set it to 0.
    void EndPrepared();

    std::shared_ptr<std::uint8_t> versionByte_;
    bool prepared_ = false;
    bool dampingOwed_ = false;
    float heldDamping_ = 0.0f;
};

}  // namespace tvx::pages::temperature
