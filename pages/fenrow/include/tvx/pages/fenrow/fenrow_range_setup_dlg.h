// Page 2.1 of the Fenrow transmitter: the standard sensor and range page on
// Fenrow's template, whose sensor limits are editable and written with
// Fenrow's command 175. Three groups, each when changed and each sent also
// after an earlier one failed, one box at the end: the range (35), the
// sensor limits (175: guard, PV unit, upper, PV unit, lower), the serial
// number (49).
//
// The limits are typed in the unit the page shows them in (the limit unit
// of command 14). When it differs from the PV unit they are converted into
// the PV unit before 175 carries them with the PV unit's code, and the
// limits the instrument confirmed are shown in the limit unit again; a unit
// without a pressure factor on either side refuses the limits group alone.
#pragma once

#include <cstdint>
#include <optional>

#include "tvx/pages/range_setup_dlg.h"

namespace tvx::pages::fenrow {

class CRangeSetupDlg : public pages::CRangeSetupDlg {
public:
    static constexpr int kSensorUpper = 19008;
    static constexpr int kSensorLower = 19012;

    explicit CRangeSetupDlg(const plugin::PageEntry& entry);

    // The range-unit list of the template, position -> HART unit code.
    static std::vector<std::uint8_t> RangeUnits();
    // A limit typed in `from` as a value in `to`; nothing when either unit
    // has no pressure factor or the result is not a finite single.
    static std::optional<float> ConvertLimit(double value, std::uint8_t from, std::uint8_t to);

private:
    static plugin::EditGroup LimitsGroup();
};

}  // namespace tvx::pages::fenrow
