/*
 * Adds a fitted curve to the page 8.1 download. DownloadCurve takes the points from the page, has
 * CurveCoefficients fit and narrow them, and sends the six results as two writes. It returns
 * nothing to its caller, so a curve that could not be sent is reported here.
 */
#include "tvx/pages/savrent/curve_linear_trim_dlg.h"

#include <cmath>
#include <vector>

#include "tvx/pages/data_extension.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "ui/app.h"

namespace tvx::pages::savrent {

namespace {
constexpr std::uint8_t kCurveUnit = 12;
}  // namespace

CCurveLinearTrimDlg::CCurveLinearTrimDlg(const plugin::PageEntry& entry) : CSavrentLinearTrimDlg(entry) {}

std::optional<std::array<float, CCurveLinearTrimDlg::kCurveDegree + 1>> CCurveLinearTrimDlg::CurveCoefficients(
    const double* x, const double* y, int count) {
    const std::optional<FitCoefficients> fit = FitLeastSquaresPolynomial(x, y, kCurveDegree, count);
    if (!fit) return std::nullopt;
    std::array<float, kCurveDegree + 1> c{};
    for (int k = 0; k <= kCurveDegree; ++k) {
        c[static_cast<std::size_t>(k)] = static_cast<float>((*fit)[static_cast<std::size_t>(k)]);
        // Narrowing can lose the value: 1e39 is a finite double but lies beyond a float's range,
        // so the check comes after the cast.
        if (!std::isfinite(c[static_cast<std::size_t>(k)])) return std::nullopt;
    }
    return c;
}

void CCurveLinearTrimDlg::DownloadCurve(int n) {
    std::vector<double> x, y;
    bool numbers = true;
    for (int i = 0; i < n && i < kPoints; ++i) {
        const std::optional<double> collected = plugin::ParseNumber(GetItemText(kCollected[i]));
        const std::optional<float> standard = StandardValueKpa(i);
        // One unreadable entry rules out the whole fit. The zeros pushed below just keep x and y
        // the same length.
        numbers = numbers && collected && standard;
        x.push_back(collected.value_or(0.0));
        y.push_back(standard.value_or(0.0f));
    }
    const auto c = numbers ? CurveCoefficients(x.data(), y.data(), n) : std::nullopt;
    // The && order matters: index 1 goes out after index 0 succeeded, and no coefficients means no
    // write.
    const bool written = c && plugin::WriteBlock({kCurveBlock, 0, 0, kCurveUnit, (*c)[0], kCurveUnit, (*c)[1], kCurveUnit, (*c)[2]}) &&
                         plugin::WriteBlock({kCurveBlock, 1, 0, kCurveUnit, (*c)[3], kCurveUnit, (*c)[4], kCurveUnit, (*c)[5]});
    if (!written) ui::MessageBox(GetWindow(), kCurveFailedText, kErrorCaption, ui::kMbOk | ui::kMbIconError);
}

}  // namespace tvx::pages::savrent
