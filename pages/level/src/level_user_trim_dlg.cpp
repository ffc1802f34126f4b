#include "tvx/pages/level/level_user_trim_dlg.h"

#include <cfloat>
#include <cmath>

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/level/level_units.h"

namespace tvx::pages::level {

namespace {

constexpr int kUserTrimDisplacerCommand = 144;

}  // namespace

CUserTrimDlg::CUserTrimDlg(const plugin::PageEntry& entry) : pages::CUserTrimDlg(entry) {}

bool CUserTrimDlg::DownloadPrelude() {
    hart::SetRequestLength(0);
    if (!hart::RunHartCommand(kUserTrimDisplacerCommand)) return false;
    const hart::DisplacerParams& d = Record().displacer;
    return WriteBlock(kTypeBlock, d.measureType, 0, std::array<float, 3>{0.0f, 0.0f, 0.0f}, PairCodes()) &&
           WriteBlock(kDensityBlock, 0, 0, std::array<float, 3>{d.densityA, d.densityB, 0.0f}, PairCodes());
}

double CUserTrimDlg::ShownValue(Column column, double stored) const {
    if (column == Column::Collected) return stored;
    const double shown = MmToUnitOrNotice(Record().pvUnit, static_cast<float>(stored));
    // Two full tables at most: older read-backs are forgotten.
    if (readBack_.size() >= 2 * kMostReadUserPoints) readBack_.clear();
    readBack_[static_cast<float>(shown)] = static_cast<float>(stored);
    return shown;
}

std::optional<float> CUserTrimDlg::StoredValue(Column column, float shown) const {
    if (column == Column::Standard)
        if (const auto read = readBack_.find(shown); read != readBack_.end()) return read->second;
    const double stored = column == Column::Collected ? shown : UnitToMmOrNotice(Record().pvUnit, shown);
    if (!std::isfinite(stored) || std::fabs(stored) > FLT_MAX) return std::nullopt;
    return static_cast<float>(stored);
}

}  // namespace tvx::pages::level
