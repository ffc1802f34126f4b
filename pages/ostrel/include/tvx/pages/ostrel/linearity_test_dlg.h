// The Ostrel frame's form of page 5.1, the linearity test, for every plug-in
// of the frame: the standard page (its read, texts, theoretical current,
// header and report drawer) with
//  - the radios 19097 "5点测试" and 19102 "6点测试" choosing the test size
//    (0, 25, 50, 75, 100 and an empty row 6, or 0, 20, 40, 60, 80, 100);
//    the percent column is read-only, the actual pressures are typed for
//    the report and never computed with;
//  - a read that keeps the size, the percents and the typed pressures and
//    empties only the measured columns;
//  - an acquisition from the row's percent alone (an empty percent is 0);
//  - "打印" checking each row's percent against the two sizes and filling
//    the error curve (PrepareErrorCurve), "数据不合理" when a row fits
//    neither; the rows need not have been acquired;
//  - the report's curve at fixed positions per size, each error clipped to
//    ±1.2 × the precision, row 6 judged only when its percent reads "100",
//    and the cells cut at 10 display columns.
#pragma once

#include <array>
#include <string>

#include "tvx/pages/linearity_test_dlg.h"

namespace tvx::pages::ostrel {

class CLinearityTestDlg : public pages::CLinearityTestDlg {
public:
    static constexpr int kFivePointTest = 19097, kSixPointTest = 19102;
    static constexpr std::array<const char*, kRows> kFivePoints{"0", "25", "50", "75", "100", ""};
    static constexpr std::array<const char*, kRows> kSixPoints{"0", "20", "40", "60", "80", "100"};
    static constexpr const char* kUnreasonableText = "数据不合理";
    // The printed cells' width in display columns.
    static constexpr std::size_t kCellColumns = 10;

    explicit CLinearityTestDlg(const plugin::PageEntry& entry);

    // The test-size radios.
    void OnFivePointTest();
    void OnSixPointTest();
    // A row's measurement from its percent; refused without a current rule.
    void OnAcquireRow(int row) override;
    // "打印": a damaged header refused by name (RefuseDamagedHeader), else
    // PrepareErrorCurve, then the preview, or "数据不合理".
    void OnPrintPreview();
    // The precision of Data.tva, the point count (6 when row 5 reads 80) and
    // the clipped errors of the rows that fit a test size; false when a row
    // fits neither (its point stays as it was).
    bool PrepareErrorCurve();

    // The clip of an error for the curve: beyond ±precision it lies at
    // ±1.2 × precision; an error that is not a number at 0.
    static float ClippedError(double error, float precision);

protected:
    void InitPage() override;
    // The test size, the percents and the typed pressures stay.
    void ResetInputs() override {}
    double CurvePosition(std::size_t point) const override;
    bool RowJudged(std::size_t row) const override;
    std::string PrintedCell(const std::string& text) const override;
    float CurveError(double error, float precision) const override { return ClippedError(error, precision); }

private:
    void ShowTestSize(bool six);
};

}  // namespace tvx::pages::ostrel
