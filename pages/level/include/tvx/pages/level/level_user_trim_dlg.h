// Page 7.1 of the level family: the standard user calibration with eleven
// rows. The calibration values are shown and typed in the PV unit and kept
// in millimetres (a unit the family does not convert shows its notice once
// per read-back and passes unchanged, and is refused by the download before
// anything is sent); the collected values, device variable 4 captured in
// the popup's mode 250, travel unconverted. The download first reads the
// displacer (144) and writes the calibration type (block 2) and the two
// calibration densities (block 23), clears the state with 0xC5 and sends
// every pair with the code bytes 1, 2 and 3. A form without calibration
// parameters (UserTrimOptions::calibrationParameters) starts at block 0, a
// form of its own mask clears with UserTrimOptions::clearMask. The values
// convert through the entry's conversion.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "tvx/pages/level/level_units.h"
#include "tvx/pages/user_trim_dlg.h"

namespace tvx::pages::level {

class CUserTrimDlg : public pages::CUserTrimDlg {
public:
    static constexpr int kCountField = 19057;
    static constexpr std::uint8_t kTypeBlock = 2, kDensityBlock = 23;
    static constexpr std::uint8_t kClearMask = 0xC5;

    explicit CUserTrimDlg(const plugin::PageEntry& entry);

protected:
    bool DownloadPrelude() override;
    int PreludeSteps() const override { return Options().calibrationParameters ? 3 : 0; }
    std::uint8_t ClearMask() const override { return Options().clearMask.value_or(kClearMask); }
    std::array<std::uint8_t, 3> PairCodes() const override { return {1, 2, 3}; }
    double ShownValue(Column column, double stored) const override;
    std::optional<float> StoredValue(Column column, float shown) const override;
    // A PV unit the family cannot convert into millimetres: nothing is sent.
    std::optional<std::string> DownloadRefusal() const override;
    // A new read-back: its values of an unsupported unit give one notice.
    void AfterReset() override;
    void ReadBackStarts() override { AfterReset(); }

private:
    mutable UnitNoticeOnce notice_;
};

}  // namespace tvx::pages::level
