// The calibration report of the linearity test: its header lines and its
// drawer, one page in the device units of the canvas it is given (the
// preview's or the printer's).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tvx/hart/codecs.h"
#include "tvx/hart/units.h"
#include "tvx/ini/local_time.h"
#include "tvx/pages/linearity_test_dlg.h"

namespace tvx::pages {

namespace {

constexpr ui::Color kRed = ui::Rgb(255, 0, 0);
constexpr int kSealPenWidth = 26;
constexpr std::size_t kCellChars = 10;

// The report unit: one hundredth of the page, and a position in it
// truncated towards zero.
struct ReportUnit {
    float ux, uy;
    int X(float n) const { return static_cast<int>(ux * n); }
    int Y(float n) const { return static_cast<int>(uy * n); }
};

// The first `n` characters of a UTF-8 text (never cut inside a character).
std::string FirstCharacters(const std::string& text, std::size_t n) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == n) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

// A font of the report: `points` high on a device of `dpi` dots per inch
// (the cell height, as MulDiv(points, dpi, 72) rounds it).
ui::Font ReportFont(const char* face, int points, int weight, int dpi) {
    const long long h = (static_cast<long long>(points) * dpi * 2 + 72) / (2 * 72);
    return ui::Font{face, static_cast<int>(h), weight};
}

std::string Label2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

void Line(ui::Canvas& c, int x1, int y1, int x2, int y2) {
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
}

}  // namespace

void CLinearityTestDlg::LoadPrintHeader() {
    PrintHeaderTexts header(options_.section);
    const auto value = [&](PrintHeaderKey k) { return header.Value(PrintHeaderKeyName(options_, k)); };
    const hart::DeviceRecord& r = Record();
    const hart::UnitTable& units = Profile().UnitsFor(r);   // by the record, as the page shows them
    ReportLines& l = reportLines_;
    l.titleText = value(kTitleKey);
    l.manufacturerLine = "制造单位：      " + value(kManufactureKey);
    l.modelLine = "变送器型号：    " + value(kModelKey);
    l.precisionLine = "精度等级：      " + value(kPrecisionKey) + " %";
    l.checkerLine = "校验员：" + value(kPeopleKey);
    l.verifierLine = "核验员：" + value(kPeopleNoKey) + "     ";
    l.productNoLine = "产品编号：      " + ProductNoText(r);
    l.sensorLimitLine = "传感器上下限：  " + SensorLimitText(r, units);
    l.rangeLine = "变送器量程：    " + RangeText(r, units);
    l.outputLine = "输出特性：      " + OutputFunctionText(r);
    l.dampingLine = "阻尼：          " + DampingText(r);
    headerRefusal_ = header.Refusal();
}

std::vector<CLinearityTestDlg::HeaderLine> CLinearityTestDlg::HeaderBlock() const {
    const ReportLines& l = reportLines_;
    std::vector<HeaderLine> lines{{l.manufacturerLine, 7},  {l.modelLine, 9},       {l.precisionLine, 11},
                                  {l.productNoLine, 16},     {l.sensorLimitLine, 18}, {l.rangeLine, 20},
                                  {l.outputLine, 22},        {l.dampingLine, 24}};
    if (tempCompDone_ == 1) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "温度补偿：      已经过%d点温度，%d点压力补偿", tempPointCount_, pressPointCount_);
        lines.push_back({buf, 26});
    }
    return lines;
}

std::string CLinearityTestDlg::Verdict() const {
    const double p = HeaderPrecision().value;
    for (std::size_t i = 0; i < kRows; ++i) {
        if (!RowJudged(i)) continue;
        const std::string text = GetItemText(kError[i]);
        if (text.empty() || std::fabs(std::strtod(text.c_str(), nullptr)) > p) return kFailText;
    }
    return kPassText;
}

bool CLinearityTestDlg::RowJudged(std::size_t row) const { return row < 5 || rowCount_ == 6; }

double CLinearityTestDlg::CurvePosition(std::size_t point) const { return percent_[point] * 0.01 * 60 + 22; }

std::string CLinearityTestDlg::PrintedCell(const std::string& text) const { return FirstCharacters(text, kCellChars); }

void CLinearityTestDlg::DrawErrorCurve(ui::Canvas& c, float ux, float uy) {
    const float zero = 45.0f * uy;
    const float scale = 8.0f * uy;
    std::vector<ui::Point> points;
    const auto n = static_cast<std::size_t>(rowCount_ == 6 ? 6 : 5);
    for (std::size_t i = 0; i < n; ++i) {
        const int x = static_cast<int>(CurvePosition(i) * ux);
        // A precision of 0 has no scale: every point lies on the zero line.
        const float offset = precision_ != 0.0f ? plotError_[i] / precision_ * scale : 0.0f;
        // A point off the page (a precision of almost nothing) stands on its edge.
        const float y = std::clamp(zero - offset, 0.0f, 100.0f * uy);
        points.push_back(ui::Point{x, static_cast<int>(y)});
    }
    c.Polyline(points);
}

void CLinearityTestDlg::DrawReportPage(ui::Canvas& c, const ui::PrintInfo&) {
    const ui::Size page = c.GetSize();
    const int W = page.cx, H = page.cy;
    const ReportUnit u{W * 0.01f, H * 0.01f};
    const int dpi = c.Dpi();
    const ReportLines& l = reportLines_;
    c.Save();   // the canvas's pen, font and colours come back at the end

    // Frame, the double rule under it and the title.
    c.Rectangle(ui::Rect{100, 50, W - 100, H - 20});
    c.SetFont(ReportFont("黑体", 14, options_.fonts.titleWeight, dpi));
    Line(c, 90, H - 18, W - 90, H - 18);
    Line(c, 90, H - 16, W - 90, H - 16);
    c.DrawText(l.titleText, ui::Rect{100, u.Y(2.6f), W - 100, H - 20}, ui::kTextCenter | ui::kTextSingleLine);

    // Header.
    c.SetFont(ReportFont("宋体", 12, options_.fonts.bodyWeight, dpi));
    // The rule at 14 between the lines above it and those below.
    const std::vector<HeaderLine> header = HeaderBlock();
    Line(c, u.X(8), u.Y(5), u.X(92), u.Y(5));
    for (const HeaderLine& line : header)
        if (line.row < 14) c.TextOut(u.X(10), u.Y(line.row), line.text);
    Line(c, u.X(8), u.Y(14), u.X(92), u.Y(14));
    for (const HeaderLine& line : header)
        if (line.row >= 14) c.TextOut(u.X(10), u.Y(line.row), line.text);

    // The error curve's axes, marks and labels.
    c.TextOut(u.X(8), u.Y(32), "误差曲线：");
    Line(c, u.X(22), u.Y(36), u.X(22), u.Y(54));
    for (float mark : {37.0f, 41.0f, 49.0f, 53.0f}) Line(c, u.X(21), u.Y(mark), u.X(22), u.Y(mark));
    Line(c, u.X(21), u.Y(45), u.X(88), u.Y(45));
    const double p = precision_;
    c.TextOut(u.X(15), u.Y(36), Label2(p));
    c.TextOut(u.X(15), u.Y(40), Label2(p * 0.5));
    c.TextOut(u.X(15), u.Y(44), "0.0");
    c.TextOut(u.X(14), u.Y(48), Label2(p * -0.5));
    c.TextOut(u.X(14), u.Y(52), Label2(-p));
    const std::array<const char*, 4> percentLabels{"25", "50", "75", "100"};
    for (std::size_t k = 0; k < percentLabels.size(); ++k) {
        const float n = 37.0f + 15.0f * static_cast<float>(k);
        Line(c, u.X(n), u.Y(44), u.X(n), u.Y(46));
        c.TextOut(u.X(n - 1.0f), u.Y(47), percentLabels[k]);
    }

    // The table's frame and heads.
    c.TextOut(u.X(8), u.Y(59), "数据记录：");
    c.Rectangle(ui::Rect{u.X(12), u.Y(61), u.X(90), u.Y(82)});
    for (float y : {64.0f, 67.0f, 70.0f, 73.0f, 76.0f, 79.0f}) Line(c, u.X(12), u.Y(y), u.X(90), u.Y(y));
    for (float x : {25.0f, 38.0f, 51.0f, 64.0f, 77.0f}) Line(c, u.X(x), u.Y(61), u.X(x), u.Y(82));
    const std::array<std::string, 2> valueHeads = ValueColumnHeads();
    const std::array<std::string, 6> heads{"百分比", valueHeads[0], valueHeads[1], "理论电流", "测量电流", "误差％"};
    for (std::size_t k = 0; k < heads.size(); ++k) c.TextOut(u.X(15.0f + 13.0f * static_cast<float>(k)), u.Y(62), heads[k]);

    DrawErrorCurve(c, u.ux, u.uy);

    // The rows as the cells stand (the form says which rows print past the percents).
    const std::array<const RowIds*, 6> columns{&kPercent, &kPressure, &kMeasuredPressure, &kTheoreticalCurrent,
                                               &kMeasuredCurrent, &kError};
    for (std::size_t i = 0; i < kRows; ++i) {
        const int y = u.Y(65.0f + 3.0f * static_cast<float>(i));
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (k > 0 && !RowPrinted(i)) continue;
            std::string text = GetItemText((*columns[k])[i]);
            if (k > 0) text = PrintedCell(text);
            if (!text.empty()) c.TextOut(u.X(14.0f + 13.0f * static_cast<float>(k)), y, text);
        }
    }

    // Signatures, date and page.
    c.TextOut(u.X(55), u.Y(87), l.checkerLine);
    c.TextOut(u.X(55), u.Y(90), l.verifierLine);
    c.TextOut(u.X(55), u.Y(93), "检验日期：" + ini::LocalDateTimeText());
    c.TextOut(u.X(47), u.Y(97), "第 1 页");

    // The seal: a red diamond, the verdict inside it.
    c.Save();
    c.SetPen(ui::Pen{ui::PenStyle::Solid, kSealPenWidth, kRed});
    c.Polyline({{u.X(23), u.Y(87)}, {u.X(15), u.Y(90)}, {u.X(23), u.Y(93)}, {u.X(31), u.Y(90)}, {u.X(23), u.Y(87)}});
    c.Restore();
    c.SetFont(ReportFont("宋体", 16, 700, dpi));
    c.SetTextColor(kRed);
    c.TextOut(u.X(19), u.Y(89), Verdict());
    c.Restore();
}

}  // namespace tvx::pages
