// Page 2.1 of the flowmeters that keep the range unit apart from the PV unit
// (the float template, dialog 19006): the range page of the standard form
// with the range unit (19018, written as flow parameter 10), the unit of the
// instantaneous flow (19019, the PV unit, written with 44), the totalizer
// unit (19032, parameter 14) and the full range (19014, parameter 2), the
// three lists rebuilt from the record (its flow mode) at every fill. A unit
// or full range no read brought shows nothing (a list without a
// selection), and a group holding it left as it was is not written.
//
// The groups go serial (49), range unit (149 [10], 14, 15), instantaneous
// unit (44, 14, 15), totalizer unit (149 [14]), range (35 with the range
// unit, then 14, 15), full range (149 [2]), each sent whatever the one
// before did, one failure box; every 149 in the plug-in's request length.
// A full range that is not a number, or not above 0, refuses the update
// before anything is counted (one no read brought and left empty is not
// checked: it is not written).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/range_setup_dlg.h"

namespace tvx::pages::vortex {

struct FlowRangeOptions {
    // The reads, the instantaneous list (unitsFor, on 19019), its write at
    // once or not, and the range write (separateUnit).
    RangeUnitOptions range{};
    std::function<std::vector<CodedItem>(const hart::DeviceRecord&)> rangeUnits{};
    std::function<std::vector<CodedItem>(const hart::DeviceRecord&)> totalizerUnits{};
    // The record's field of the flow at 100 % (the plug-in's), shown only
    // as a read brought it.
    std::function<const float&(const hart::DeviceRecord&)> fullRange{};
    std::size_t requestLength = 8;
    // The controls locked while the instrument is write protected (the
    // update button follows the template).
    std::vector<int> lockedControls{};
    // The lower range only shown.
    bool lowerReadOnly = false;
};

inline constexpr const char* kFullRangeRefusal = "100%量程必须大于0!";
inline constexpr std::uint8_t kFullRangeParameter = 2;
inline constexpr std::uint8_t kRangeUnitParameter = 10;
inline constexpr std::uint8_t kTotalizerUnitParameter = 14;

class CFlowRangeSetupDlg : public CRangeSetupDlg {
public:
    static constexpr int kRangeUnit = 19018, kFullRange = 19014, kTotalizerUnit = 19032;
    explicit CFlowRangeSetupDlg(const plugin::PageEntry& entry);

protected:
    void InitPage() override;
    // The range-unit and totalizer lists rebuilt, then the standard fill;
    // then the locked controls.
    void FillControls() override;
    // The full-range check first, then the groups' checks.
    bool ValidateInput() override;

private:
    FlowRangeOptions options_;
    std::vector<std::uint8_t> rangeCodes_;
    std::vector<std::uint8_t> totalizerCodes_;
};

// Hostrane's and Ilvarin's lists: the seventeen flow units (the first seven
// under their standard-condition names in Ilvarin's mode 3 when
// `standardMode` is 3), the instantaneous-flow units and the totalizer
// units by flow mode; `massModes` are the modes of mass flow.
std::vector<CodedItem> FlowRangeUnits(const hart::DeviceRecord& record, int standardMode);
std::vector<CodedItem> InstantaneousUnits(const hart::DeviceRecord& record, std::vector<int> massModes,
                                          std::vector<int> volumeModes, int standardMode);
std::vector<CodedItem> TotalizerUnits(const hart::DeviceRecord& record, std::vector<int> massModes,
                                      std::vector<int> volumeModes, int standardMode);

// Hostrane's page 2.1 (no unit written at once; 35 with the range unit and
// both typed values; every control locked under protection).
FlowRangeOptions HostraneRangeForm(std::function<const float&(const hart::DeviceRecord&)> fullRange);
// Ilvarin's: the range-unit list by flow mode, the instantaneous unit
// written at once as Galvent's, the lower range 0.0 and only shown, 149 in
// fourteen bytes; only the serial, the range, the instantaneous unit and
// the update button locked under protection.
FlowRangeOptions IlvarinRangeForm(std::function<const float&(const hart::DeviceRecord&)> fullRange);

}  // namespace tvx::pages::vortex
