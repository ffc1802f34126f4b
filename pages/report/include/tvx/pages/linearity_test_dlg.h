// Page 5.1, the linearity test: five or six test points over the range,
// each given as percent of range or as applied pressure; "采集" reads the
// primary variable and the loop current (commands 1 and 2) and shows the
// theoretical current and the error in percent of the 16 mA span. "打印"
// checks the rows and opens the print preview of the calibration report
// (DrawReportPage): the print header of Data.tva, the transmitter data, the
// error curve, the table, the signatures and the red verdict.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tvx/pages/print_header.h"
#include "tvx/plugin/menu_page.h"
#include "ui/canvas.h"
#include "ui/print.h"

namespace tvx::pages {

class CLinearityTestDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19039;
    static constexpr int kRows = 6;
    using RowIds = std::array<int, kRows>;
    static constexpr RowIds kPercent{19012, 19013, 19014, 19015, 19016, 19017};
    static constexpr RowIds kPressure{19051, 19052, 19055, 19056, 19057, 19058};
    static constexpr RowIds kMeasuredPressure{19060, 19061, 19062, 19063, 19064, 19065};
    static constexpr RowIds kTheoreticalCurrent{19067, 19068, 19069, 19070, 19071, 19072};
    static constexpr RowIds kMeasuredCurrent{19084, 19085, 19086, 19087, 19088, 19089};
    static constexpr RowIds kError{19091, 19092, 19093, 19094, 19095, 19096};
    static constexpr RowIds kAcquire{19000, 19001, 19002, 19003, 19039, 19040};
    static constexpr int kUpperRange = 19007, kLowerRange = 19008, kOutputFunction = 19009, kDamping = 19010;
    static constexpr int kUpperUnit = 19026, kLowerUnit = 19027;
    static constexpr int kPercentMode = 19097, kPressureMode = 19102;
    static constexpr int kReadButton = 19053, kPrintButton = 19054;

    static constexpr const char* kWarningCaption = "警告";
    static constexpr const char* kPercentEmptyText = "百分比数据不能为空";
    static constexpr const char* kPressureEmptyText = "实际压力数据不能为空";
    // A pressure cell that holds text which is no number.
    static constexpr const char* kPressureWrongText = "实际压力数据不合理!";
    static constexpr const char* kOrderText = "数据升降序不合理!";
    static constexpr const char* kPercentRangeText = "百分比数据不合理!";
    static constexpr const char* kNotAcquiredText = "请先完成采集操作，再进行打印!";
    static constexpr const char* kEqualRangeText = "量程上限等于量程下限，无法由实际压力换算百分比!";
    static constexpr const char* kNoCurrentRuleText = "输出函数不是线性或开方，无法计算理论电流!";
    static constexpr const char* kPassText = "合  格";
    static constexpr const char* kFailText = "不合格";

    // The report's header lines, rebuilt by LoadPrintHeader.
    struct ReportLines {
        std::string titleText, manufacturerLine, modelLine, precisionLine, checkerLine, verifierLine;
        std::string productNoLine, sensorLimitLine, rangeLine, outputLine, dampingLine;
    };

    explicit CLinearityTestDlg(const plugin::PageEntry& entry);

    // The theoretical current (mA) at `percent` for the record's transfer
    // function: linear 4 + 0.16 p, not below 3.9; square root with its
    // linear start up to 0.6 % and the steep piece to 0.8 %; at most 21.
    // Nothing for any other transfer function (the page then refuses).
    static std::optional<float> TheoreticalCurrent(float percent, int transferFunction);
    // The output function's text of the page's section by transfer code.
    std::string TransferFunctionText() const;

    // The buttons (also called by tests).
    virtual void OnAcquireRow(int row);   // 0..5
    void OnPercentMode();
    void OnPressureMode();
    void OnPrint();

    // The print checks: the snapshot (precision, rows, percents, errors,
    // plotted errors), then the order and the range of the percents; 1 when
    // both pass (each failure has shown its box).
    int CheckTestData();
    // Rows 1 to 5, and row 6 in a six-row test, acquired; 1 when so.
    int CheckRowsAcquired();
    // The header lines from Data.tva and the record.
    void LoadPrintHeader();

    // The report on `canvas`, in its device units (ReportDrawFn through
    // PrintReportCallback); the snapshot of the last CheckTestData and the
    // cells as they stand.
    void DrawReportPage(ui::Canvas& canvas, const ui::PrintInfo& info);
    static void PrintReportCallback(ui::Canvas& canvas, const ui::PrintInfo& info, void* page);
    // The verdict the report prints now (Data.tva's precision read again).
    std::string Verdict() const;

    // The state the report draws from.
    const ReportLines& Lines() const { return reportLines_; }
    int TempCompDone() const { return tempCompDone_; }
    float Precision() const { return precision_; }
    int RowCount() const { return rowCount_; }
    float PlotError(int row) const { return plotError_[static_cast<std::size_t>(row)]; }

protected:
    // 14, 15, then blocks 0 and 1 (202); one box when anything failed.
    int ReadDevice() override;
    // The transmitter data, the results emptied, ResetInputs, LoadPrintHeader.
    void FillControls() override;
    void InitPage() override;

    // ---- Where a form of the page departs (defaults: the page's own) ----
    // The read: its commands (14, 15), whether blocks 0 and 1 follow, and
    // the box of a failure (the read-failure box).
    virtual std::vector<int> ReadCommands() const { return {14, 15}; }
    virtual bool ReadsCompensationBlocks() const { return options_.readsCompensationBlocks; }
    virtual void ShowReadFailedBox() const;
    // One line of the report's header block: its text and its row (in
    // hundredths of the page's height, at 10 across).
    struct HeaderLine {
        std::string text;
        float row = 0.0f;
    };
    // The header block: the standard lines of Lines() and the compensation
    // line when the instrument is compensated.
    virtual std::vector<HeaderLine> HeaderBlock() const;
    // The heads of the table's columns 2 and 3.
    virtual std::array<std::string, 2> ValueColumnHeads() const { return {"实际压力", "测量压力"}; }
    // The theoretical current at `percent` for the instrument (default:
    // TheoreticalCurrent by the record's transfer function).
    virtual std::optional<float> CurrentRule(float percent) const;
    // Whether a read of this connection brought what CurrentRule takes from
    // the record (default: the transfer function).
    virtual bool CurrentRuleRead() const;
    // The refusals of the actual-value mode: an empty entry, and a range
    // whose limits are equal.
    virtual std::string ValueEmptyText() const { return kPressureEmptyText; }
    virtual std::string EqualRangeText() const { return kEqualRangeText; }
    // An error as the curve plots it: beyond ±precision at ±(precision + 0.2).
    virtual float CurveError(double error, float precision) const;
    // The two input columns after a read: the default percents, no pressures.
    virtual void ResetInputs();
    // Curve point `point` across the page, in hundredths: by its row's
    // percent (0 % at 22, 100 % at 82).
    virtual double CurvePosition(std::size_t point) const;
    // Whether the verdict judges `row` (0..5): rows 1 to 5, and row 6 in a
    // six-row test.
    virtual bool RowJudged(std::size_t row) const;
    // A cell of the table's last five columns as printed: its first 10
    // characters.
    virtual std::string PrintedCell(const std::string& text) const;
    // Whether the report prints row `row` (0..5) of the last five columns
    // (default: all six rows).
    virtual bool RowPrinted(std::size_t /*row*/) const { return true; }

    // ---- Steps a form shares ----
    // The measurement of a row from its percent cell (empty: 0): commands 1
    // and 2, then the measured pressure, the theoretical and the measured
    // current and the error. A failed command or a reading that is not a
    // number shows the read-failure box and leaves the row as it was.
    bool MeasureRow(int row);
    // The record's transfer function has a theoretical current; otherwise
    // the row's results are emptied and the refusal shown.
    bool HasCurrentRule(int row);
    // The preview of the report; it stands in for the host window until it
    // closes.
    void OpenPreview();
    // "Precision" of the entry's section as the header holds it
    // (ReadPrecision), and as a number (0 without one, or a damaged one).
    StoredPrecision HeaderPrecision() const;
    float DataPrecision() const;
    // A damaged "Precision": its refusal shown, true; the report is then
    // neither judged nor printed.
    bool RefuseDamagedPrecision() const;
    // A damaged "Precision" or a header text refused (SetHeaderRefusal):
    // the refusal shown, true; the report is then neither judged nor
    // printed. Every form's print asks it first.
    bool RefuseDamagedHeader() const;
    // The refusal of the header texts the last LoadPrintHeader (or a form's
    // own header) read: while there is one, nothing prints.
    void SetHeaderRefusal(std::string refusal) { headerRefusal_ = std::move(refusal); }
    // The curve of the report: the precision, the point count and the points.
    void SetCurve(float precision, int pointCount, const std::array<float, kRows>& points);
    void Warn(const std::string& text) const;
    void ClearResults(int row);

private:
    bool PercentMode() const;
    void DrawErrorCurve(ui::Canvas& canvas, float ux, float uy);

    PrintHeaderOptions options_;
    std::string headerRefusal_;
    int tempCompDone_ = 0;
    int tempPointCount_ = 0;
    int pressPointCount_ = 0;
    ReportLines reportLines_;
    // The print snapshot.
    float precision_ = 0.0f;
    int rowCount_ = 5;
    std::array<double, kRows> percent_{};
    std::array<double, kRows> error_{};
    std::array<float, kRows> plotError_{};
};

}  // namespace tvx::pages
