#include "tvx/pages/target/target_user_trim_dlg.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/target/target_units.h"

namespace tvx::pages::target {

namespace {

constexpr int kUserTrimRangeCommand = 15, kUserTrimPvCommand = 1, kUserTrimTargetDataCommand = 144;
constexpr double kUserTrimKgPerM3InGPerCm3 = 1000.0;
constexpr std::uint8_t kUserTrimDensityPair = 2, kUserTrimEmptyPair = 3;

bool RunPlain(int command) {
    hart::SetRequestLength(0);
    return hart::RunHartCommand(command) != 0;
}

// The shortest decimal that reads back as `value` (0.998f gives 0.998).
double ShortestDecimal(float value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc()) return value;
    double decimal = value;
    std::from_chars(text, end, decimal);
    return decimal;
}

}  // namespace

CUserTrimDlg::CUserTrimDlg(const plugin::PageEntry& entry) : pages::CUserTrimDlg(entry) {}

float CUserTrimDlg::DensityInKgPerM3(const hart::TargetData& data) {
    if (data.medium != hart::kTargetMediumLiquid) return data.density;
    return static_cast<float>(ShortestDecimal(data.density) * kUserTrimKgPerM3InGPerCm3);
}

void CUserTrimDlg::ReadOnShow() {
    hart::StartProgress(3);
    // The first failure shows the read box. The unit of the stored flows is
    // known only from a block 2 read in this showing (after the range).
    calUnitRead_ = false;
    if (!RunPlain(kUserTrimRangeCommand) || !RunPlain(kUserTrimTargetDataCommand) || !ReadBlock(kMediumBlock, 0)) {
        plugin::ShowReadFailure();
        return;
    }
    calUnitRead_ = true;
}

bool CUserTrimDlg::AfterStateCleared() {
    if (!RunPlain(kUserTrimPvCommand) || !RunPlain(kUserTrimTargetDataCommand)) return false;
    const hart::TargetData& data = Record().targetData;
    const float density = DensityInKgPerM3(data);
    if (!std::isfinite(density)) return false;
    return WriteBlock(kMediumBlock, data.medium, Record().pvUnit, std::array<float, 3>{density, 0.0f, 0.0f},
                      {data.densityUnit, kUserTrimDensityPair, kUserTrimEmptyPair});
}

double CUserTrimDlg::ShownValue(Column column, double stored) const {
    if (column == Column::Collected) return stored;
    const hart::DeviceRecord& r = Record();
    // No value (a volume unit without a density, or no unit read in this
    // showing to convert from): the field stays empty.
    if (!calUnitRead_) return std::numeric_limits<double>::quiet_NaN();
    return FlowUnitConvert(stored, r.pvUnit, r.calMedium.flowUnit, r).value_or(std::numeric_limits<double>::quiet_NaN());
}

plugin::ConversionKey CUserTrimDlg::ValueKey() const {
    const hart::DeviceRecord& r = Record();
    return plugin::KeyOf(r, {static_cast<double>(r.calMedium.flowUnit), r.calDensity.value});
}

std::optional<float> CUserTrimDlg::StoredValue(Column, float shown) const {
    // Typed and sent in the PV unit of the moment.
    if (!std::isfinite(shown)) return std::nullopt;
    return shown;
}

}  // namespace tvx::pages::target
