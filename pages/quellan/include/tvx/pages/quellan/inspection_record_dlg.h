// The factory inspection record of the Quellan layer (template 19096): the
// form on which production records the final inspection of one instrument.
// It is a child of the record host (record_host_dlg.h, entry 5.1), which
// creates, scrolls and fills it; it is never shown alone.
//
//  - 93 text fields and 10 check boxes (the tables below); the measurement
//    points start at "0%" to "100%", the standard outputs at "4.000" to
//    "20.000", the verdict 19229 at "合格"; the stroke chooser 19018 at
//    "下行(1)", the date picker 19218 at today's date.
//  - "采集" 19000 to 19004: command 2 (no request data, no progress); "%.02f"
//    of the percent of range into the row's cell of the chosen stroke. A
//    failed command, or a percent that is no finite number: "错误: 行程数据
//    采集失败!" and the cell keeps its text.
//  - The four pass/fail pairs: a click sets the partner to the opposite of
//    the clicked box; the hand boxes 19174 and 19175 are independent.
//  - "计算" 19053: the three figures "%.03f %%" into 19210 (基本误差), 19211
//    (回差) and 19212 (重复性); the verdict is never set by it. Quellan's
//    form leaves empty stroke cells out (a figure with nothing to go on
//    shows "无数据"); Rostiv's works on the plain means of a full table and
//    refuses a table with an empty stroke cell ("行程数据不完整，无法计算!").
//    A stroke cell with a text that is no number, or a measurement point
//    that is empty or no number ("25%" is 25), refuses the calculation in
//    both ("数据不合理，无法计算!"); refused, the figures stay as they were.
//
//  - "保存模板" 19083 and "读取模板" 19133: the form's template keys in an
//    InspectionTemplateFile (".tep", added to a name without it), a wait
//    cursor for 500 ms more; a file that cannot be read or lacks the section
//    "TEMPLATE" is refused ("模板文件读取失败!") and nothing changes, one
//    that cannot be written gives "模板文件保存失败!". Loading sets no pair
//    and never touches the device fields or the date.
//  - "生成检验记录单" 19039: the record into a copy of Template.docx of the
//    program folder (the form's markers, the date as "2024年03月05日", the
//    marks), or with a name ending in ".pdf" the record itself on one A4
//    page; the path chosen stays as the save path.
//
// What differs between the plug-ins is InspectionRecordOptions on the
// host's entry.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <filesystem>

#include "tvx/document/document.h"
#include "tvx/pages/inspection/inspection_format.h"
#include "tvx/plugin/profile.h"
#include "ui/dialog.h"

namespace tvx::pages::quellan {

enum class InspectionCalculation {
    MissingValues,   // Quellan: empty stroke cells left out, a figure may be missing
    PlainMeans,      // Rostiv: the means of three strokes, a full table only
};

// The record's form on the host's entry (5.1).
struct InspectionRecordOptions {
    InspectionCalculation calculation = InspectionCalculation::MissingValues;
    // The skin behind the record and the grey labels and boxes; false: the
    // plain dialog with the default colours.
    bool skinned = true;
    // Decimals of the host's LRV and URV texts ("%.0f" and "%.03f").
    int rangeDecimals = 0;
    // The heading line 19154.
    std::string heading = "浮筒液位变送器";
    // The template keys and the document's markers (null: Quellan's).
    const inspection::InspectionFormat* format = nullptr;

    const inspection::InspectionFormat& Format() const {
        return format ? *format : inspection::QuellanInspectionFormat();
    }
};

// Quellan's and Rostiv's forms.
InspectionRecordOptions QuellanRecordForm();
InspectionRecordOptions RostivRecordForm();

// ---- The value functions of the calculation ----

// A missing value: not a number, all 64 bits set.
double MissingValue();
bool IsMissing(double x);
// Missing stays missing, a negative value is negated.
double AbsOrEmpty(double x);
// The largest of the values that are not missing; missing when all are.
double MaxOfPresent(std::span<const double> values);
// The mean of those of a, b, c that are not missing; missing when all are.
double MeanOfPresent(double a, double b, double c);
// Rostiv's: -x below 0, else x; the largest value.
double AbsValue(double x);
double MaxValue(std::span<const double> values);

// The three figures of a performance table (percent), missing when a
// figure has nothing to go on.
struct InspectionFigures {
    double basicError = 0.0;
    double hysteresis = 0.0;
    double repeatability = 0.0;
};
// down[k][i] and up[k][i]: repetition k (0 to 2), row i (0 to 4), missing
// for an empty cell (Quellan's form) or 0 never (Rostiv's form asks for a
// full table); points[i] the measurement points.
struct StrokeTable {
    std::array<std::array<double, 5>, 3> down{};
    std::array<std::array<double, 5>, 3> up{};
    std::array<double, 5> points{};
};
// "%.03f %%", or "无数据" for a missing figure.
std::string FigureText(double figure);

class CInspectionRecordDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = 19096;
    static constexpr int kHeading = 19154, kTitle = 19155;
    static constexpr int kStrokeChooser = 19018;
    static constexpr int kDatePicker = 19218;
    static constexpr int kCalculate = 19053;
    static constexpr int kSaveTemplate = 19083, kLoadTemplate = 19133, kExport = 19039;
    static constexpr int kBasicError = 19210, kHysteresis = 19211, kRepeatability = 19212;
    static constexpr int kVerdict = 19229;
    // The six device fields the host fills.
    static constexpr int kDamping = 19224, kLowerRange = 19227, kUpperRange = 19226, kMessage = 19225,
                         kProductNumber = 19077, kTag = 19058;
    static constexpr int kStrokeCount = 6, kRowCount = 5;
    // The cells of the performance table: [stroke][row], stroke 0 "下行(1)",
    // 1 "上行(1)", 2 "下行(2)", ... 5 "上行(3)".
    static constexpr std::array<std::array<int, kRowCount>, kStrokeCount> kStrokeCells{{
        {19073, 19084, 19085, 19086, 19087},
        {19090, 19091, 19092, 19093, 19094},
        {19074, 19088, 19089, 19095, 19096},
        {19097, 19098, 19099, 19100, 19101},
        {19075, 19102, 19103, 19104, 19105},
        {19106, 19107, 19108, 19109, 19110},
    }};
    static constexpr std::array<int, kRowCount> kPointCells{19011, 19012, 19013, 19014, 19015};
    static constexpr std::array<int, kRowCount> kOutputCells{19050, 19051, 19052, 19055, 19056};
    static constexpr std::array<int, kRowCount> kCaptureButtons{19000, 19001, 19002, 19003, 19004};
    // The 93 text fields: product data, appearance and parameters, the
    // table, the figures, verdict, signatures, record data.
    static const std::array<int, 93>& TextFields();
    // The 10 check boxes.
    static constexpr std::array<int, 10> kBoxes{19168, 19169, 19174, 19175, 19176, 19179, 19177, 19180, 19178, 19181};

    static constexpr const char* kStrokeWarningText = "警告: 请首先选择行程类型!";
    static constexpr const char* kCaptureFailedText = "错误: 行程数据采集失败!";
    static constexpr const char* kIncompleteText = "行程数据不完整，无法计算!";
    static constexpr const char* kUnreasonableText = "数据不合理，无法计算!";
    static constexpr const char* kMissingFigureText = "无数据";
    static constexpr const char* kWarningCaption = "警告";
    static constexpr const char* kErrorCaption = "错误";
    static constexpr ui::Color kLabelGrey = ui::Rgb(220, 220, 220);
    // The skin's accent line stands this many of its rows above its foot.
    static constexpr int kSkinAccentFromFoot = 14;
    // The PDF could not be written (with its path; caption kErrorCaption).
    static constexpr const char* kPdfFailedText = "检验记录单保存失败: ";

    CInspectionRecordDlg(InspectionRecordOptions options, ui::ResourceSet resources, plugin::PagePictures pictures);

    const InspectionRecordOptions& Options() const { return options_; }

    // The buttons (also called by tests).
    void OnCapture(int row);   // row 1 to 5
    void OnCalculate();
    void OnSaveTemplate();
    void OnLoadTemplate();
    void OnExportWord();

    // What makes the export's document (the .docx backend unless a test
    // gives another).
    void SetDocumentBackend(document::BackendFactory factory) { backend_ = std::move(factory); }
    // The document path of the last export, and the template it was made from.
    const std::string& SavePath() const { return savePath_; }
    const std::filesystem::path& TemplateDocumentPath() const { return templatePath_; }
    // How far the contents stand above their place (pixels), as the host
    // scrolled them.
    void SetContentOffset(int pixels) { contentOffset_ = pixels; }

    // The figures of a table in the form's way, in the order the page
    // computes them.
    static double ComputeHysteresis(InspectionCalculation calculation, const StrokeTable& table);
    static double ComputeBasicError(InspectionCalculation calculation, const StrokeTable& table);
    static double ComputeRepeatability(InspectionCalculation calculation, const StrokeTable& table);
    static InspectionFigures ComputeFigures(InspectionCalculation calculation, const StrokeTable& table);

    // The record's entries as a template or the document takes them.
    inspection::InspectionEntries Entries() const;

protected:
    bool OnInitDialog() override;
    void OnPaint(ui::Canvas& canvas) override;

private:
    bool CheckStrokeSelected();
    void CaptureRow(int row);
    void OnCheckPair(int clicked, int partner);
    // The stroke table from the cells; nothing (after its message) when the
    // entries cannot be calculated.
    std::optional<StrokeTable> ReadStrokeTable();
    void ShowWarning(const char* text);
    void ShowError(const std::string& text);
    // The form's template texts and boxes from `entries`; nothing else.
    void ApplyTemplateEntries(const inspection::InspectionEntries& entries);

    InspectionRecordOptions options_;
    plugin::PagePictures pictures_;
    ui::Bitmap skin_;
    document::BackendFactory backend_ = &document::MakeDocxBackend;
    std::string savePath_;
    std::filesystem::path templatePath_;
    int contentOffset_ = 0;
};

}  // namespace tvx::pages::quellan
