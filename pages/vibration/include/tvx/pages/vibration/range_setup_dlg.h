// Page 2.1 of the vibration transmitter: the framework's sensor and range
// page in a vibration form. Besides the serial number and the range it
// holds the measurement type and, for each of the four types, the working
// amplitude and the two alarm limits; the range unit is the type's (one
// item) and choosing it sends nothing.
//
// Read: 14, 15, then 148 for the type and for the values of each type (7
// steps). Write, stopping at the first failure with one read-failure box:
// the range (35, unit 242 when the unit is selected, else the PV unit as
// read), the serial (49), the type (149 kind 0), then the changed values of
// the selected type (149 kinds 1, 2, 3); the other types' values are never
// written. The page is filled from the record afterwards, without a read.
#pragma once

#include <array>
#include <vector>

#include "tvx/pages/vibration/settings_reads.h"
#include "tvx/pages/range_setup_dlg.h"

namespace tvx::pages::vibration {

class CVibrationRangeDlg : public tvx::pages::CRangeSetupDlg {
public:
    static constexpr int kTypeList = 19032;
    // By type, its working amplitude, alarm upper and upper-upper limit.
    static constexpr std::array<std::array<int, 3>, 4> kTypeEdits = {{
        {19014, 19008, 19011},
        {19015, 19012, 19013},
        {19016, 19017, 19018},
        {19021, 19022, 19023},
    }};

    explicit CVibrationRangeDlg(const tvx::plugin::PageEntry& entry);

    // A choice in the type list: only that type's three edits are enabled.
    void OnMeasurementTypeChanged();

protected:
    int ReadDevice() override;
    // The unit list gets the type's unit, the type's edits are enabled, then
    // the fills.
    void FillControls() override;
    void InitPage() override;
    // The groups stop at the first failure; one box then.
    void WriteChanges() override;

private:
    void EnableTypeEdits(int type);

    std::vector<ReadStep> reads_;
    bool failed_ = false;
};

}  // namespace tvx::pages::vibration
