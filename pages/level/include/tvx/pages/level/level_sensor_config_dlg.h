// Page 9.1 of the level family: the sensor configuration in the 4100 mV
// form (LumvarSensorConfigOptions) without its sensor part. The type
// radios, maker, range code and limits are shown disabled and never
// change, so the page writes only the excitation, the reference and the
// ADC window (the sensor range, command 132, is never sent). The fill
// selects only the maker of the instrument's sensor code (no type radio,
// unit, limits or range code); the change test ignores the limits and
// holds while any mode box is checked; the checks look only at the changed
// ADC group and the excitation.
#pragma once

#include "tvx/pages/sensor_config_dlg.h"

namespace tvx::pages::level {

class CSensorConfigDlg : public pages::CSensorConfigDlg {
public:
    using pages::CSensorConfigDlg::CSensorConfigDlg;

    // The sensor part, disabled whatever the write protection.
    static constexpr std::array<int, 8> kSensorPart{19097, 19102, 19103, 19104, 19018, 19019, 19007, 19008};

protected:
    void FillControls() override;
    void InitPage() override;
    bool SettingsChanged() override;
    bool ValidateSettings() const override;
    bool WriteChangedGroups() override;
    bool ChangeCarriesUnread() const override;
    bool ShowsUnread() const override;

private:
    void EnableLevelWriteControls();
};

}  // namespace tvx::pages::level
