/*
 * Runs the five- and six-point linearity test: a radio fills the percent column, a row is measured
 * once it has a current rule, and printing turns the error cells into curve points. Printing
 * passes the header check first, then PrepareErrorCurve hands the points to SetCurve, and the
 * preview opens last. The class has no member for the chosen size; PrepareErrorCurve works it out
 * again from the percent cells.
 */
#include "tvx/pages/ostrel/linearity_test_dlg.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "tvx/plugin/menu_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::ostrel {

namespace {

// The percents a row may read, in a five-point and in a six-point test.
constexpr std::array<std::array<int, 2>, 5> kRowPercents{{{0, 0}, {25, 20}, {50, 40}, {75, 60}, {100, 80}}};
constexpr int kSixPointRow5 = 80;
constexpr int kLastPercent = 100;
// Where the curve's points stand across the page, in hundredths.
constexpr std::array<double, 5> kFivePointX{22, 37, 52, 67, 82};
constexpr std::array<double, 6> kSixPointX{22, 34, 46, 58, 70, 82};
// Row 6 counts for the verdict only in a six-point test.
constexpr const char* kJudgedRow6 = "100";
constexpr float kClip = 1.2f;

// A percent cell as a whole number: its leading digits (a sign allowed),
// 0 for an empty text or one without digits.
int WholePercent(const std::string& text) {
    const long v = std::strtol(text.c_str(), nullptr, 10);
    // Clamped rather than just cast, because a wider long could wrap into a valid percent:
    // 4294967396 would become 100 in a 32-bit int.
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

}  // namespace

CLinearityTestDlg::CLinearityTestDlg(const plugin::PageEntry& entry) : pages::CLinearityTestDlg(entry) {}

void CLinearityTestDlg::InitPage() {
    pages::CLinearityTestDlg::InitPage();   // the five-point test, the acquisitions, "读取"
    OnClick(kFivePointTest, [this] { OnFivePointTest(); });
    OnClick(kSixPointTest, [this] { OnSixPointTest(); });
    OnClick(kPrintButton, [this] { OnPrintPreview(); });
}

void CLinearityTestDlg::ShowTestSize(bool six) {
    GetButton(kFivePointTest).SetCheck(six ? 0 : 1);
    GetButton(kSixPointTest).SetCheck(six ? 1 : 0);
    const auto& percents = six ? kSixPoints : kFivePoints;
    for (std::size_t i = 0; i < kRows; ++i) SetItemText(kPercent[i], percents[i]);
}

void CLinearityTestDlg::OnFivePointTest() { ShowTestSize(false); }

void CLinearityTestDlg::OnSixPointTest() { ShowTestSize(true); }

void CLinearityTestDlg::OnAcquireRow(int row) {
    // The range check comes first, since the row number is passed on to both calls below.
    if (row < 0 || row >= kRows) return;
    if (!HasCurrentRule(row)) return;
    MeasureRow(row);
}

// With precision 0.5 an error of 0.7 is drawn at 0.6 and -3 at -0.6, while exactly 0.5 stays as it
// is. The finite check must come first, or an infinite error would be clipped to the edge instead
// of giving 0.
float CLinearityTestDlg::ClippedError(double error, float precision) {
    if (!std::isfinite(error)) return 0.0f;
    if (error > precision) return kClip * precision;
    if (error < -precision) return -kClip * precision;
    return static_cast<float>(error);
}

bool CLinearityTestDlg::PrepareErrorCurve() {
    const float precision = DataPrecision();
    const auto error = [this, precision](std::size_t i) {
        return CurveError(std::strtod(GetItemText(kError[i]).c_str(), nullptr), precision);
    };
    std::array<float, kRows> points{};
    // Start from the points already plotted, so that a row whose percent fits neither size keeps
    // its old one.
    for (std::size_t i = 0; i < kRows; ++i) points[i] = PlotError(static_cast<int>(i));
    bool fits = true;
    for (std::size_t i = 0; i < kRowPercents.size(); ++i) {
        const int percent = WholePercent(GetItemText(kPercent[i]));
        if (percent == kRowPercents[i][0] || percent == kRowPercents[i][1]) points[i] = error(i);
        else fits = false;
    }
    // Row 5 tells the sizes apart: it reads 80 in a six-point test and 100 in a five-point one.
    const int count = WholePercent(GetItemText(kPercent[4])) == kSixPointRow5 ? 6 : 5;
    const std::string last = GetItemText(kPercent[5]);
    if (last.empty() || WholePercent(last) == kLastPercent) points[5] = error(5);
    else fits = false;
    // The curve is stored even when a row does not fit; the result just decides whether the
    // preview opens.
    SetCurve(precision, count, points);
    return fits;
}

void CLinearityTestDlg::OnPrintPreview() {
    if (RefuseDamagedHeader()) return;
    if (!PrepareErrorCurve()) {
        const plugin::Plugin* p = plugin::Plugin::Current();
        ui::MessageBox(p ? p->HostWindow() : ui::Window{}, kUnreasonableText, "", ui::kMbOk);
        return;
    }
    OpenPreview();
}

// Both sizes span 22 to 82, in steps of 15 for five points and 12 for six. A point past the end
// takes the last position.
double CLinearityTestDlg::CurvePosition(std::size_t point) const {
    if (RowCount() == 5) return kFivePointX[std::min(point, kFivePointX.size() - 1)];
    return kSixPointX[std::min(point, kSixPointX.size() - 1)];
}

bool CLinearityTestDlg::RowJudged(std::size_t row) const { return row < 5 || GetItemText(kPercent[5]) == kJudgedRow6; }

std::string CLinearityTestDlg::PrintedCell(const std::string& text) const {
    return plugin::FirstColumns(text, kCellColumns);
}

}  // namespace tvx::pages::ostrel
