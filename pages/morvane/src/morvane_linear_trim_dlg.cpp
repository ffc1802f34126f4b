/*
 * Turns a few measured points into a full linearisation table and puts it in the page's rows. Each
 * extension button tests the chosen count, asks for confirmation, reads the rows as numbers and
 * hands them to the fit or the mirroring; the rows are overwritten only once a result exists. The
 * one request sent from here is command 35, whose range comes from the typed limits and not from
 * the points.
 */
#include "tvx/pages/morvane/morvane_linear_trim_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/morvane/morvane_table.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::morvane {

namespace {

// Adds the warning icon itself, so callers pass only the buttons. The result is the button
// pressed, which the yes/no questions compare with kIdYes.
int Box(const std::string& text, const char* caption, unsigned buttons) {
    const plugin::Plugin* p = plugin::Plugin::Current();
    return ui::MessageBox(p ? p->HostWindow() : ui::Window{}, text, caption, buttons | ui::kMbIconWarning);
}

}  // namespace

LinearTrimOptions LinearTrimForm() {
    LinearTrimOptions o;
    o.rangeFlagSection = CMorvaneLinearTrimDlg::kRangeFlagSection;
    o.fewestPoints = CMorvaneLinearTrimDlg::kFewestPoints;
    o.limitsWithCountOnly = true;
    o.specialUnitText = CMorvaneLinearTrimDlg::kSpecialUnitText;
    o.loadButton = CMorvaneLinearTrimDlg::kFamilyLoadButton;
    o.saveButton = CMorvaneLinearTrimDlg::kFamilySaveButton;
    o.capture = CaptureForm();
    return o;
}

CMorvaneLinearTrimDlg::CMorvaneLinearTrimDlg(const plugin::PageEntry& entry) : CLinearTrimDlg(entry) {}

void CMorvaneLinearTrimDlg::InitPage() {
    CLinearTrimDlg::InitPage();
    OnClick(kExtendPositiveButton, [this] { OnExtendPositive(); });
    OnClick(kExtendPosNegButton, [this] { OnExtendPosNeg(); });
}

// The point count plays no part. A limit that is no number ends in the same failure box as a
// request that could not be sent.
void CMorvaneLinearTrimDlg::SetRangeFromTable(int /*n*/) {
    const std::optional<double> upper = plugin::ParseNumber(GetItemText(kUpper));
    const std::optional<double> lower = plugin::ParseNumber(GetItemText(kLower));
    bool ok = upper && lower;
    if (ok) {
        const float u = static_cast<float>(*upper);
        const float l = static_cast<float>(*lower);
        // Compared after narrowing to float, the form that is sent. Equal limits end the step with
        // neither a request nor a message.
        if (u == l) return;
        hart::RequestWriter r;
        // The larger limit goes first whichever field it was typed in: 0 as upper and 100 as lower
        // still go out as 100, 0.
        r.Byte(Record().pvUnit).Float(std::max(u, l)).Float(std::min(u, l));
        // A limit past the float range spoils the request: nothing goes out.
        ok = hart::SendRequest(35, r) == 1;
    }
    if (!ok) Box(kRangeFailedText, "", ui::kMbOk);
}

std::optional<PointTable> CMorvaneLinearTrimDlg::MeasuredRows(int n) {
    const auto collected = plugin::ColumnNumbers(*this, kCollected, n);
    const auto standard = plugin::ColumnNumbers(*this, kStandard, n);
    if (!collected || !standard) {
        Refuse(EmptyPointText());
        return std::nullopt;
    }
    PointTable t;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) && i < t.standard.size(); ++i) {
        t.collected[i] = (*collected)[i];
        t.standard[i] = (*standard)[i];
    }
    return t;
}

void CMorvaneLinearTrimDlg::ShowOrRefuse(const std::optional<ExtendedTable>& table) {
    // An empty result and one of fewer than three rows are refused alike, before any row is
    // touched.
    if (!table || table->rows < kFewestPoints) {
        Box(kNoFitText, kErrorCaption, ui::kMbOk);
        return;
    }
    ShowExtendedTable(*table);
}

void CMorvaneLinearTrimDlg::OnExtendPositive() {
    const int n = PointCount();
    if (n < kFewestPoints) return;
    // The question comes before the upper limit is tested, so with 14 points the user confirms
    // first and is refused afterwards.
    if (Box(kExtendQuestion, kWarningCaption, ui::kMbYesNo) != ui::kIdYes) return;
    ExtendPositiveData(n);
}

void CMorvaneLinearTrimDlg::ExtendPositiveData(int n) {
    if (n > kMostPositive) {
        Box(kTooManyPositive, kNoteCaption, ui::kMbOk);
        return;
    }
    const std::optional<PointTable> measured = MeasuredRows(n);
    if (!measured) return;
    ShowOrRefuse(ExtendByPlan(*measured, n, ExtensionKind::Positive));
}

void CMorvaneLinearTrimDlg::OnExtendPosNeg() {
    const int n = PointCount();
    if (n < kFewestPoints) return;
    if (n > kMostPosNeg) {
        Box(kTooManyPosNeg, kErrorCaption, ui::kMbOk);
        return;
    }
    if (Box(kPosNegQuestion, kNoteCaption, ui::kMbYesNo) != ui::kIdYes) return;
    const std::optional<PointTable> measured = MeasuredRows(n);
    if (!measured) return;
    // Row 1 must be exactly zero, since the negative half is built around it.
    if (measured->standard[0] != 0.0) {
        Box(kZeroPointText, kNoteCaption, ui::kMbOk);
        return;
    }
    // Eight points already fill one side: mirrored about their shared zero they give 2 × 8 − 1 =
    // 15 rows, so no fit is needed. Fewer points go through the fit, which can fail.
    if (n < kMostPosNeg) ShowOrRefuse(ExtendByPlan(*measured, n, ExtensionKind::PositiveNegative));
    else ShowExtendedTable(MirrorEightPoints(*measured));
}

void CMorvaneLinearTrimDlg::ShowExtendedTable(const ExtendedTable& table) {
    const int rows = std::clamp(table.rows, 0, kPoints);
    // The count list starts at three points, so 11 rows select entry 8 and 15 rows entry 12.
    if (rows >= kFewestPoints) GetCombo(kCount).SetCurSel(rows - kFewestPoints);
    for (int k = 0; k < rows; ++k) {
        const auto i = static_cast<std::size_t>(k);
        SetItemText(kCollected[i], hart::FormatFloat(table.points.collected[i], 6));
        SetItemText(kStandard[i], hart::FormatFloat(table.points.standard[i], 6));
        EnableRow(k, true, true);
    }
    Invalidate();
}

}  // namespace tvx::pages::morvane
