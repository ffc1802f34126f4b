// Page 7.1 of the target flowmeters: the user flow calibration of 2 to 11
// points on the level room's rows and point file ("DEMARCATEFLUX"). The
// collected values (device variable 4, captured in the popup's mode 250)
// and the typed calibration flows travel as they stand, in the PV unit of
// the moment; a read-back shows the stored flows converted from the unit
// record 2 holds into the PV unit (a flow that cannot be converted, or one
// whose unit this showing did not read, leaves its field empty). Showing
// reads 15, 144 and block 2. The download clears the zero trim (0xDF) of
// block 0, reads the PV unit (1) and the target data (144) and records them
// in block 2 (the medium, the PV unit, the density in kg/m3) before the
// count and the points.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "tvx/pages/user_trim_dlg.h"

namespace tvx::pages::target {

class CUserTrimDlg : public pages::CUserTrimDlg {
public:
    static constexpr int kCountField = 19057;
    static constexpr std::uint8_t kMediumBlock = 2;
    static constexpr std::uint8_t kClearMask = 0xDF;

    explicit CUserTrimDlg(const plugin::PageEntry& entry);

    // The target data's density in kg/m3: a liquid's g/cm3 times 1000, from
    // the decimal the instrument's float stands for (0.998 gives 998).
    static float DensityInKgPerM3(const hart::TargetData& data);

protected:
    void ReadOnShow() override;
    bool AfterStateCleared() override;
    int PreludeSteps() const override { return 2; }
    std::uint8_t ClearMask() const override { return kClearMask; }
    std::array<std::uint8_t, 3> PairCodes() const override { return {1, 2, 3}; }
    double ShownValue(Column column, double stored) const override;
    std::optional<float> StoredValue(Column column, float shown) const override;
    // The table is written in the PV unit: an untouched flow goes back as
    // shown, at full precision, while the units and the density it was
    // converted with stand.
    plugin::ConversionKey ValueKey() const override;
    float UntouchedValue(Column, float, float shown) const override { return shown; }

private:
    // Block 2 (the unit and density of the stored flows) read in this showing.
    bool calUnitRead_ = false;
};

}  // namespace tvx::pages::target
