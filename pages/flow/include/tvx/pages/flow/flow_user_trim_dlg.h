// Page 7.1 of the flow family: the standard user calibration with sixteen
// rows. The standard flows are shown and typed as flows of the process
// medium in the PV unit and held by the instrument as calibration flow
// scaled by the medium factor (the float's balance in the process medium
// against the calibration medium); the collected values, device variable 4
// captured in the popup's mode 250, travel unconverted. Showing reads 15
// and both medium records (144); the download starts with block 0.
#pragma once

#include <optional>
#include <string>

#include "tvx/hart/families/flow_record.h"
#include "tvx/pages/flow/flow_conversion.h"
#include "tvx/pages/user_trim_dlg.h"

namespace tvx::pages::flow {

inline constexpr int kMostUserTrimPoints = 16;
inline constexpr const char* kUserTrimSpecialUnitText = "校准单位不能是Specal,建议更改主变量单位为NM3/h";

// The medium factor of a medium record: a liquid's sqrt((rf - 1) r / (rf - r))
// with r its density and rf the float's (g/cm3), a gas's
// sqrt(T rn 0.1013 / (P 379.04295)) with rn its density (kg/m3), P its
// pressure (MPa) and T its temperature (K). Nothing for any other medium
// and for values that give no finite positive factor.
std::optional<double> MediumFactor(const hart::MediumRecord& record);
// "液体", "气体" or "未知".
std::string MediumText(std::uint8_t mediumType);

class CUserTrimDlg : public pages::CUserTrimDlg {
public:
    static constexpr int kMediumField = 19007;

    explicit CUserTrimDlg(const plugin::PageEntry& entry);

protected:
    void Refresh() override;
    void AfterReset() override;
    double ShownValue(Column column, double stored) const override;
    std::optional<float> StoredValue(Column column, float shown) const override;
    plugin::ConversionKey ValueKey() const override;
    std::optional<std::string> DownloadRefusal() const override;
    std::string UnsendableStandardText() const override { return kInvalidMediumText; }

private:
    // 15, then 144 for the gas record and for the instrument's own medium;
    // any failure shows one box.
    int ReadDevice() override;

    FlowInputs inputs_;
    std::optional<double> mediumFactor_;
};

}  // namespace tvx::pages::flow
