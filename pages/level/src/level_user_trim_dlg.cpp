/*
 * Fits the shared user trim page to the level family: what is written ahead of a download, which
 * units are refused, and how values pass between stored and shown form.
 */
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
    // Without calibration parameters there is nothing to write first, and that counts as success.
    if (!Options().calibrationParameters) return true;
    hart::SetRequestLength(0);
    if (!hart::RunHartCommand(kUserTrimDisplacerCommand)) return false;
    const hart::DisplacerParams& d = Record().displacer;
    // The density block is sent only if the type block was written.
    return WriteBlock(kTypeBlock, d.measureType, 0, std::array<float, 3>{0.0f, 0.0f, 0.0f}, PairCodes()) &&
           WriteBlock(kDensityBlock, 0, 0, std::array<float, 3>{d.densityA, d.densityB, 0.0f}, PairCodes());
}

std::optional<std::string> CUserTrimDlg::DownloadRefusal() const {
    // The entry's conversion says which units it takes (the family's form:
    // AcceptsUnit).
    const auto& converts = Options().conversion.converts;
    if (!converts || converts(Record().pvUnit)) return std::nullopt;
    return std::string(kUnsupportedUnitText);
}

// A fresh object lets the unit notice appear once more after a reset.
void CUserTrimDlg::AfterReset() { notice_ = UnitNoticeOnce{}; }

double CUserTrimDlg::ShownValue(Column column, double stored) const {
    if (column == Column::Collected && !Options().convertsCollected) return stored;
    // notice_ changes in this const method, since it remembers that the box was shown.
    return notice_.ToShown(Options().conversion, Record().pvUnit, stored, {*Profile().units, Record()});
}

std::optional<float> CUserTrimDlg::StoredValue(Column column, float shown) const {
    const double stored = column == Column::Collected && !Options().convertsCollected
                              ? shown
                              : Options().conversion.ToStored(Record().pvUnit, shown, {*Profile().units, Record()});
    // Casting a double beyond float range is undefined, so it is caught here: 1e36 metres would be
    // 1e39 mm, above FLT_MAX.
    if (!std::isfinite(stored) || std::fabs(stored) > FLT_MAX) return std::nullopt;
    return static_cast<float>(stored);
}

}  // namespace tvx::pages::level
