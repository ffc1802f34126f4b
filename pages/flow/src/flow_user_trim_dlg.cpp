/*
 * Shows a flow trim table in the flow of the instrument's own medium and turns entries back into
 * stored calibration flows. ReadDevice brings the medium record in, and AfterReset derives inputs_
 * and mediumFactor_ from it. ShownValue and StoredValue both depend on that pair, so it has to be
 * renewed together. Without a factor no flow is shown or stored, and DownloadRefusal gives the
 * reason.
 */
#include "tvx/pages/flow/flow_user_trim_dlg.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "controls/message_box.h"
#include "tvx/hart/families/flow_layouts.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/texts/texts.h"

namespace tvx::pages::flow {

namespace {

constexpr int kUserTrimReadSteps = 3;
constexpr double kWaterDensity = 1.0;            // g/cm3
constexpr double kStandardGasState = 379.04295;  // 293.15 K x 1.293 kg/m3
constexpr double kStandardPressure = 0.1013;     // MPa

std::optional<double> PositiveFinite(double value) {
    if (!std::isfinite(value) || value <= 0.0) return std::nullopt;
    return value;
}

// Zero and negative flows pass. The range is checked before the cast, because a double beyond
// FLT_MAX has no defined float value.
std::optional<float> SingleFlow(double value) {
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return std::nullopt;
    return static_cast<float>(value);
}

}  // namespace

std::optional<double> MediumFactor(const hart::MediumRecord& record) {
    const double v1 = record.value1, v2 = record.value2, v3 = record.value3;
    double squared = std::numeric_limits<double>::quiet_NaN();
    if (record.mediumType == hart::kMediumLiquid) {
        if (v2 == v1) return std::nullopt;
        squared = (v2 - kWaterDensity) * v1 / (v2 - v1);
    } else if (record.mediumType == hart::kMediumGas) {
        if (v2 == 0.0) return std::nullopt;
        squared = v3 * v1 * kStandardPressure / (v2 * kStandardGasState);
    } else {
        return std::nullopt;
    }
    // Must precede the root: a negative quotient would give NaN, and zero would later be a divisor
    // in ShownValue.
    if (!PositiveFinite(squared)) return std::nullopt;
    return PositiveFinite(std::sqrt(squared));
}

std::string MediumText(std::uint8_t mediumType) {
    if (mediumType == hart::kMediumLiquid) return "液体";
    if (mediumType == hart::kMediumGas) return "气体";
    return "未知";
}

CUserTrimDlg::CUserTrimDlg(const plugin::PageEntry& entry) : pages::CUserTrimDlg(entry) {}

int CUserTrimDlg::ReadDevice() {
    constexpr int kReadMedium = hart::FlowLayouts<hart::DeviceRecord>::kReadMedium;
    hart::StartProgress(kUserTrimReadSteps);
    hart::SetRequestLength(0);
    bool ok = hart::RunHartCommand(15);
    if (ok) {
        hart::SetRequestLength(1);
        hart::SetRequestByte(0, hart::kMediumGas);
        ok = hart::RunHartCommand(kReadMedium);
        // The second read goes out after a failed first one too.
        hart::SetRequestLength(1);
        hart::SetRequestByte(0, Record().mediumRecord.mediumType);
        // The call stands left of && so that an earlier failure cannot skip it.
        ok = hart::RunHartCommand(kReadMedium) && ok;
    }
    if (!ok) controls::ShowMessageBox(texts::Warnings().warning[0], texts::Warnings().warnTitle, controls::kBoxNotice);
    return ok ? 1 : 0;
}

void CUserTrimDlg::Refresh() {
    ReadBusy();   // the page is reset after a failure too
    ResetPage();
}

void CUserTrimDlg::AfterReset() {
    const hart::MediumRecord& m = Record().mediumRecord;
    if (m.mediumType == hart::kMediumLiquid || m.mediumType == hart::kMediumGas) {
        inputs_.Take(m);
        mediumFactor_ = MediumFactor(m);
    } else {
        // No inputs of an earlier instrument stay behind an unknown medium.
        inputs_ = FlowInputs{};
        inputs_.mediumType = m.mediumType;
        mediumFactor_.reset();
    }
    SetItemText(kMediumField, MediumText(m.mediumType));
}

std::optional<std::string> CUserTrimDlg::DownloadRefusal() const {
    if (!mediumFactor_) return std::string(kInvalidMediumText);
    return std::nullopt;
}

// Collected values pass unchanged; a flow is converted, then divided by the factor. NaN stands for
// a flow that cannot be given.
double CUserTrimDlg::ShownValue(Column column, double stored) const {
    if (column == Column::Collected) return stored;
    constexpr double kNoFlow = std::numeric_limits<double>::quiet_NaN();
    if (!mediumFactor_) return kNoFlow;
    const std::optional<float> flow = FromCalibrationFlow(Record().pvUnit, static_cast<float>(stored), inputs_);
    if (!flow) return kNoFlow;
    const std::optional<float> shown = SingleFlow(*flow / *mediumFactor_);
    if (!shown) return kNoFlow;
    return *shown;
}

plugin::ConversionKey CUserTrimDlg::ValueKey() const {
    // The standard flows go through the medium's inputs and its factor.
    return plugin::KeyOf(Record(), {static_cast<double>(inputs_.mediumType), inputs_.liquidDensity, inputs_.gasFactor,
                                    inputs_.gasDensity, mediumFactor_.value_or(0.0)});
}

// Inverse of ShownValue, so the factor multiplies here: with factor 2, a converted flow of 10 is
// shown as 5, and 5 is stored from 10 again.
std::optional<float> CUserTrimDlg::StoredValue(Column column, float shown) const {
    if (column == Column::Collected) return SingleFlow(shown);
    if (!mediumFactor_) return std::nullopt;
    const std::optional<float> flow = ToCalibrationFlow(Record().pvUnit, shown, inputs_);
    if (!flow) return std::nullopt;
    return SingleFlow(*flow * *mediumFactor_);
}

}  // namespace tvx::pages::flow
