// Page 9.1 of the Morvane family: the standard sensor configuration page in
// the family's form. It writes the sensor type, maker, range code and limits
// (command 132, then 14 for the new limits) and only shows the ADC window and
// the excitation: the family's template creates that group disabled, and of
// the four type radios only "金属电容" is ever enabled.
//
// Read: 14, then 128 whether 14 answered or not (one progress run of two,
// one failure box). The change test looks at the limit texts, the excitation
// text, the type and the maker; the write sends the range group alone.
#pragma once

#include "tvx/pages/sensor_config_dlg.h"

namespace tvx::pages::morvane {

class CSensorConfigDlg : public pages::CSensorConfigDlg {
public:
    using pages::CSensorConfigDlg::CSensorConfigDlg;

    // The unit field follows the maker as the family's lists name it.
    void OnMakerChange();

    // The excitation the page shows: the family's instruments report none,
    // so the page shows the constant-current drive at code 0.
    static constexpr double kShownExcitationMa = 0.0;

protected:
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;
    bool SettingsChanged() override;
    bool ValidateSettings() const override;
    bool WriteChangedGroups() override;
    // Only the range group is written; the excitation is not read.
    bool ChangeCarriesUnread() const override { return RangeGroupChanged() && RangeGroupUnread(); }
    bool ShowsUnread() const override { return RangeFieldsUnread(); }

private:
    // The range list entry for the read-back code byte: the entry whose
    // table code is the low nibble.
    static int RangeEntryOf(std::uint8_t rangeCode);
    // The window the changed ADC mode would write, widened by a tenth on
    // both sides, is acceptable.
    bool ValidateModeWindow(int mode) const;
    bool ValidateSensorLimits() const;
    // The write protection: the range group's controls, or none of them.
    void EnableRangeControls();
};

}  // namespace tvx::pages::morvane
