/*
 * Runs a five-point inspection record for a transmitter: readings are captured over HART or typed
 * into cells, figures are worked out from them, and the filled form is saved as a template or
 * exported. The controls themselves hold the record, so calculating, saving and exporting each
 * read the cells afresh. The form options choose between two calculations, one that tolerates
 * empty cells through a NaN marker and one that needs a full table. A capture needs a chosen
 * stroke first, and a calculation goes from cell texts to a stroke table, then to means, then to
 * three worst-case figures. Export branches on the path, to a PDF print of the dialog or to a
 * document built from a template.
 */
#include "tvx/pages/quellan/inspection_record_dlg.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "tvx/hart/hart_transport.h"
#include "tvx/ini/local_time.h"
#include "tvx/pages/inspection/inspection_export.h"
#include "tvx/pages/inspection/inspection_pdf.h"
#include "tvx/pages/inspection/inspection_template.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/field_text.h"
#include "ui/app.h"

namespace tvx::pages::quellan {

namespace {

constexpr std::array<const char*, 5> kRecordPointTexts{"0%", "25%", "50%", "75%", "100%"};
constexpr std::array<const char*, 5> kRecordOutputTexts{"4.000", "8.000", "12.000", "16.000", "20.000"};
constexpr const char* kRecordVerdictText = "合格";
// All bits set is a NaN as a double, which is what lets IsMissing recognise the value; no cell
// number can be mistaken for it.
constexpr std::uint64_t kRecordMissingBits = ~std::uint64_t{0};
// Rostiv's third: the double nearest to one third, as its form multiplies.
constexpr double kRecordThird = 0.3333333333333333;

const ui::Font& RecordTitleFont() {
    static const ui::Font font{"宋体", 20, 600};
    return font;
}
const ui::Font& RecordSectionFont() {
    static const ui::Font font{"宋体", 16, 600};
    return font;
}

// The statics with an id and the boxes stand on the page grey in the
// skinned form.
bool RecordGreyControl(int id) {
    // The ranges are tested against ids alone, so the caller must still leave out edit controls
    // that fall inside them.
    return (id >= 19154 && id <= 19166) || (id >= 19182 && id <= 19187) || (id >= 19192 && id <= 19209) ||
           (id >= 19230 && id <= 19264);
}

// When the clock cannot be read, the result is a default-constructed date rather than a partly
// filled one.
ui::Date RecordToday() {
    bool known = false;
    const ini::LocalTime now = ini::LocalNow(&known);
    if (!known) return {};
    return {now.year, now.month, now.day};
}

// A cell's number: the whole text a decimal number, a "%" after it allowed
// (the measurement points read "25%"). Nothing for anything else.
std::optional<double> RecordCellNumber(std::string_view text) {
    // One percent sign at most is dropped, after the trailing space, so "25% " becomes "25" before
    // it is parsed.
    std::string t = plugin::TrimTrailingSpace(text);
    if (!t.empty() && t.back() == '%') t.pop_back();
    return plugin::ParseNumber(t);
}

// Blank cells are told apart from unreadable ones here: ReadStrokeTable turns a blank into a
// missing value but refuses the whole table for text that is no number.
bool RecordCellEmpty(std::string_view text) { return plugin::TrimTrailingSpace(text).find_first_not_of(" \t") == std::string::npos; }

}  // namespace

InspectionRecordOptions QuellanRecordForm() { return InspectionRecordOptions{}; }

// PlainMeans makes ReadStrokeTable refuse any empty stroke cell, and without the skin no bitmap is
// loaded, so OnPaint returns at once.
InspectionRecordOptions RostivRecordForm() {
    InspectionRecordOptions o;
    o.calculation = InspectionCalculation::PlainMeans;
    o.skinned = false;
    o.rangeDecimals = 3;
    o.heading = "浮球液位变送器";
    o.format = &inspection::RostivInspectionFormat();
    return o;
}

// ---- Value functions ----

double MissingValue() { return std::bit_cast<double>(kRecordMissingBits); }
// Any NaN counts as missing, whatever its bits, so a marker that has been through arithmetic is
// still recognised.
bool IsMissing(double x) { return std::isnan(x); }

double AbsOrEmpty(double x) {
    if (IsMissing(x)) return x;
    return x < 0 ? -x : x;
}

// A missing first value is only a placeholder that the first present one replaces: missing, 0.2,
// 0.1 gives 0.2. The result is missing only when the span is empty or holds nothing else.
double MaxOfPresent(std::span<const double> values) {
    if (values.empty()) return MissingValue();
    double best = values[0];
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (IsMissing(values[i])) continue;
        if (IsMissing(best) || best < values[i]) best = values[i];
    }
    return best;
}

// The divisor is the number of values present: 25.0, missing and 25.2 give 50.2 / 2 = 25.1. With
// none present the mean is itself missing, which avoids 0 / 0.
double MeanOfPresent(double a, double b, double c) {
    double sum = 0.0;
    int count = 0;
    for (double x : {a, b, c}) {
        if (IsMissing(x)) continue;
        sum += x;
        ++count;
    }
    return count == 0 ? MissingValue() : sum / count;
}

double AbsValue(double x) { return x < 0 ? -x : x; }

// Has no notion of missing values. A NaN in first place would stay the maximum, because every
// comparison with it is false, so the table must be complete before this is used.
double MaxValue(std::span<const double> values) {
    if (values.empty()) return 0.0;
    double best = values[0];
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] > best) best = values[i];
    return best;
}

std::string FigureText(double figure) {
    // Infinity is caught as well as the missing marker, so neither reaches the cell as "nan" or
    // "inf". A figure of 0.125 reads "0.125 %".
    if (!std::isfinite(figure)) return CInspectionRecordDlg::kMissingFigureText;
    char text[64];
    std::snprintf(text, sizeof text, "%.03f %%", figure);
    return text;
}

// ---- The figures ----

namespace {

// Index i is the measurement point, in the order of the rows on the page.
struct RecordMeans {
    std::array<double, 5> up{}, down{};
};

RecordMeans RecordMeansOf(InspectionCalculation calculation, const StrokeTable& t) {
    RecordMeans m;
    for (int i = 0; i < 5; ++i) {
        if (calculation == InspectionCalculation::MissingValues) {
            m.up[i] = MeanOfPresent(t.up[0][i], t.up[1][i], t.up[2][i]);
            m.down[i] = MeanOfPresent(t.down[0][i], t.down[1][i], t.down[2][i]);
        } else {
            // The order of the additions and the multiplication by a rounded third are deliberate
            // parts of the result. Floating-point sums depend on their order, so tidying either
            // line can change the last bits of a figure.
            m.up[i] = (t.up[0][i] + t.up[2][i] + t.up[1][i]) * kRecordThird;
            m.down[i] = (t.down[2][i] + t.down[1][i] + t.down[0][i]) * kRecordThird;
        }
    }
    return m;
}

// The spread of one direction's three strokes about their mean.
double RecordSpread(InspectionCalculation calculation, const std::array<std::array<double, 5>, 3>& strokes, int row,
                    double mean) {
    // Only present readings enter the sum and the count, so the divisor below follows what was
    // really measured.
    double sum = 0.0;
    int n = 0;
    for (int k = 0; k < 3; ++k) {
        const double v = strokes[k][row];
        if (IsMissing(v)) continue;
        sum += std::pow(v - mean, 2.0);
        ++n;
    }
    // The fixed 0.5 is 1 / (3 - 1) and holds only for three readings. For 25.0, 25.1 and 25.2 the
    // mean is 25.1, the squares sum to 0.02, and the spread is the root of 0.01, that is 0.1.
    if (calculation == InspectionCalculation::PlainMeans) return std::sqrt(sum * 0.5);
    // One value (0 / 0) or none: no spread.
    if (n < 2) return MissingValue();
    // Sample standard deviation with n - 1 as divisor. Without the check above, an empty row would
    // give 0 / -1 and pass for a spread of zero.
    return std::sqrt(sum / (n - 1));
}

}  // namespace

double CInspectionRecordDlg::ComputeHysteresis(InspectionCalculation calculation, const StrokeTable& t) {
    if (calculation == InspectionCalculation::PlainMeans) {
        const RecordMeans m = RecordMeansOf(calculation, t);
        std::array<double, 5> h{};
        for (int i = 0; i < 5; ++i) h[i] = AbsValue(m.up[i] - m.down[i]);
        return MaxValue(h);
    }
    // One slot for each pair of stroke and point, at k * 5 + i; a pair lacking either reading
    // stays missing and is passed over by MaxOfPresent.
    std::array<double, 15> h{};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 5; ++i) {
            const double down = t.down[k][i], up = t.up[k][i];
            h[k * 5 + i] = IsMissing(down) || IsMissing(up) ? MissingValue() : AbsOrEmpty(down - up);
        }
    return MaxOfPresent(h);
}

// Compares the mean of each direction with the nominal point and keeps the largest distance. At
// point 50, an up mean of 50.12 and a down mean of 49.85 give 0.12 and 0.15, so 0.15 counts.
double CInspectionRecordDlg::ComputeBasicError(InspectionCalculation calculation, const StrokeTable& t) {
    const RecordMeans m = RecordMeansOf(calculation, t);
    // Slots 0 to 4 hold the up direction and 5 to 9 the down direction.
    std::array<double, 10> e{};
    for (int i = 0; i < 5; ++i) {
        e[i] = AbsOrEmpty(m.up[i] - t.points[i]);
        e[5 + i] = AbsOrEmpty(m.down[i] - t.points[i]);
    }
    return calculation == InspectionCalculation::PlainMeans ? MaxValue(e) : MaxOfPresent(e);
}

// Up and down strokes are spread about their own means. Pooling the directions would let
// hysteresis leak into the repeatability.
double CInspectionRecordDlg::ComputeRepeatability(InspectionCalculation calculation, const StrokeTable& t) {
    const RecordMeans m = RecordMeansOf(calculation, t);
    std::array<double, 10> s{};
    for (int i = 0; i < 5; ++i) {
        s[i] = RecordSpread(calculation, t.up, i, m.up[i]);
        s[5 + i] = RecordSpread(calculation, t.down, i, m.down[i]);
    }
    return calculation == InspectionCalculation::PlainMeans ? MaxValue(s) : MaxOfPresent(s);
}

InspectionFigures CInspectionRecordDlg::ComputeFigures(InspectionCalculation calculation, const StrokeTable& t) {
    InspectionFigures f;
    f.hysteresis = ComputeHysteresis(calculation, t);
    f.basicError = ComputeBasicError(calculation, t);
    f.repeatability = ComputeRepeatability(calculation, t);
    return f;
}

// ---- The page ----

const std::array<int, 93>& CInspectionRecordDlg::TextFields() {
    // Built once, on first use. The ids added must come to exactly 93: one more would write past
    // the array, and one fewer would leave an id of 0 in the list that Entries and the cursor
    // setup walk through.
    static const std::array<int, 93> fields = [] {
        std::array<int, 93> f{};
        std::size_t n = 0;
        auto add = [&](std::initializer_list<int> ids) {
            for (int id : ids) f[n++] = id;
        };
        // product data
        add({19057, 19058, 19064, 19065, 19071, 19072, 19076, 19077, 19078, 19079, 19080, 19081, 19082, 19172,
             19173, 19170, 19171});
        // appearance and parameters
        add({19007, 19016, 19017, 19008, 19010, 19009, 19027, 19019, 19023, 19020, 19024, 19021, 19025, 19022, 19026});
        for (int id : kPointCells) add({id});
        for (int id : kOutputCells) add({id});
        add({19059, 19060, 19061, 19062, 19063, 19066, 19067, 19068, 19069, 19070});
        for (const auto& stroke : kStrokeCells)
            for (int id : stroke) add({id});
        add({kBasicError, kHysteresis, kRepeatability, kVerdict, 19214, 19215});
        add({kLowerRange, kUpperRange, kDamping, 19228, kMessage});
        return f;
    }();
    return fields;
}

CInspectionRecordDlg::CInspectionRecordDlg(InspectionRecordOptions options, ui::ResourceSet resources,
                                           plugin::PagePictures pictures)
    : ui::Dialog(kDialogId, std::move(resources)), options_(std::move(options)), pictures_(pictures) {}

bool CInspectionRecordDlg::OnInitDialog() {
    if (options_.skinned) skin_ = Resources().LoadBitmap(pictures_.skinBitmap);
    // The default outputs follow the points on a scale from 4 to 20: 25% is 4 + 0.25 * 16 = 8.000.
    for (int i = 0; i < kRowCount; ++i) {
        SetItemText(kPointCells[i], kRecordPointTexts[i]);
        SetItemText(kOutputCells[i], kRecordOutputTexts[i]);
    }
    SetItemText(kHeading, options_.heading);
    for (int id : {kHeading, kTitle}) Item(id).SetFont(RecordTitleFont());
    for (int id : {19192, 19193, 19209}) Item(id).SetFont(RecordSectionFont());
    // Starting on the first stroke lets a capture work without the user touching the chooser.
    GetCombo(kStrokeChooser).SetCurSel(0);
    SetItemText(kVerdict, kRecordVerdictText);
    Item(kVerdict).SetFont(RecordTitleFont());
    GetDatePicker(kDatePicker).SetDate(RecordToday());

    if (options_.skinned) {
        for (ui::Window child : GetWindow().Children()) {
            const int id = child.Id();
            const bool box = std::find(kBoxes.begin(), kBoxes.end(), id) != kBoxes.end();
            if (box || (RecordGreyControl(id) && child.Kind() != ui::ControlKind::Edit)) child.SetBkColor(kLabelGrey);
        }
    }
    SetDefaultCursor(Resources().LoadCursor(pictures_.pageCursor));
    const ui::Cursor edit = Resources().LoadCursor(pictures_.editCursor);
    for (int id : TextFields()) SetControlCursor(id, edit);

    // Rows are handed on counted from 1, as OnCapture expects; the row is captured by value
    // because the handler outlives the loop.
    for (int row = 1; row <= kRowCount; ++row) OnClick(kCaptureButtons[row - 1], [this, row] { OnCapture(row); });
    // Each box gets its own handler with the roles swapped, so clicking either one drives the
    // other.
    for (const auto& pair : inspection::kPassFailPairs) {
        OnClick(pair.passBox, [this, pair] { OnCheckPair(pair.passBox, pair.failBox); });
        OnClick(pair.failBox, [this, pair] { OnCheckPair(pair.failBox, pair.passBox); });
    }
    OnClick(kCalculate, [this] { OnCalculate(); });
    OnClick(kSaveTemplate, [this] { OnSaveTemplate(); });
    OnClick(kLoadTemplate, [this] { OnLoadTemplate(); });
    OnClick(kExport, [this] { OnExportWord(); });
    return true;
}

void CInspectionRecordDlg::OnPaint(ui::Canvas& canvas) {
    if (skin_.IsNull()) return;
    const ui::Rect client = GetClientRect();
    canvas.StretchBitmap(skin_, client);
    // The record scrolls under a window that stays: the skin's accent line at
    // its foot would cross whichever row or button stands there, so the
    // record's skin goes without it (the caption grey over its band, the
    // sunken border kept).
    const int h = client.Height(), skinHeight = skin_.Height();
    if (skinHeight <= kSkinAccentFromFoot + 2 || h <= 0) return;
    // Skin rows are scaled to client rows by h / skinHeight, matching the stretched bitmap. The
    // band spans four skin rows, from one above the accent position to three below, so a client
    // twice the skin's height gets about eight pixels.
    const int top = (skinHeight - kSkinAccentFromFoot - 1) * h / skinHeight;
    const int bottom = (skinHeight - kSkinAccentFromFoot + 3) * h / skinHeight;
    // The two-pixel inset at the sides and the limit at h - 2 are what keep the border from being
    // painted over.
    canvas.FillRect(ui::Rect{2, top, client.right - 2, std::min(bottom, h - 2)}, kLabelGrey);
}

void CInspectionRecordDlg::ShowWarning(const char* text) {
    ui::MessageBox(GetWindow(), text, kWarningCaption, ui::kMbOk | ui::kMbIconWarning);
}

// Must pass before CaptureRow runs, since that method uses the same selection as an array index
// without testing it again.
bool CInspectionRecordDlg::CheckStrokeSelected() {
    const int stroke = GetCombo(kStrokeChooser).GetCurSel();
    if (stroke >= 0 && stroke < kStrokeCount) return true;
    ShowWarning(kStrokeWarningText);
    return false;
}

void CInspectionRecordDlg::OnCapture(int row) {
    if (row < 1 || row > kRowCount) return;
    if (CheckStrokeSelected()) CaptureRow(row);
}

// Expects a row from 1 to kRowCount and a valid stroke selection, both checked by OnCapture. On
// failure the cell keeps its former text.
void CInspectionRecordDlg::CaptureRow(int row) {
    const int stroke = GetCombo(kStrokeChooser).GetCurSel();
    // The request length is set before the command runs, so command 2 goes out without data bytes.
    hart::SetRequestLength(0);
    const bool read = hart::RunHartCommand(2) != 0;
    const double percent = hart::PluginTransport().Record().percentOfRange;
    // A percent that is no number never reaches the record.
    if (!read || !std::isfinite(percent)) {
        ui::MessageBox(GetWindow(), kCaptureFailedText, kErrorCaption, ui::kMbOk | ui::kMbIconError);
        return;
    }
    char text[64];
    // The cell text is what OnCalculate later reads, so the figures work from the rounded reading:
    // 25.004 is stored and used as 25.00.
    std::snprintf(text, sizeof text, "%.02f", percent);
    SetItemText(kStrokeCells[stroke][row - 1], text);
}

void CInspectionRecordDlg::OnCheckPair(int clicked, int partner) {
    // The partner takes the opposite of the clicked box's present state, so unticking one box
    // ticks the other and the pair is never left both on or both off.
    GetButton(partner).SetCheck(GetButton(clicked).GetCheck() ? 0 : 1);
}

std::optional<StrokeTable> CInspectionRecordDlg::ReadStrokeTable() {
    StrokeTable table;
    bool incomplete = false;
    // The cells alternate down and up for each stroke pair: even s is a down stroke, odd s an up
    // stroke, and s / 2 the pair. So s = 3 fills up[1].
    for (int s = 0; s < kStrokeCount; ++s) {
        for (int i = 0; i < kRowCount; ++i) {
            const std::string text = GetItemText(kStrokeCells[s][i]);
            double value = MissingValue();
            if (RecordCellEmpty(text)) {
                incomplete = true;
            } else {
                const std::optional<double> number = RecordCellNumber(text);
                if (!number) {
                    ShowWarning(kUnreasonableText);
                    return std::nullopt;
                }
                value = *number;
            }
            (s % 2 == 0 ? table.down : table.up)[s / 2][i] = value;
        }
    }
    // Points have no missing form: the basic error is measured against them, so one that does not
    // parse refuses the table.
    for (int i = 0; i < kRowCount; ++i) {
        const std::optional<double> point = RecordCellNumber(GetItemText(kPointCells[i]));
        if (!point) {
            ShowWarning(kUnreasonableText);
            return std::nullopt;
        }
        table.points[i] = *point;
    }
    // Tested after both loops, so unreadable text is reported ahead of empty cells. With the other
    // calculation the gaps travel on as missing values.
    if (incomplete && options_.calculation == InspectionCalculation::PlainMeans) {
        ShowWarning(kIncompleteText);
        return std::nullopt;
    }
    return table;
}

// A refused table leaves the earlier figures standing. The verdict is not derived here and keeps
// whatever text its field holds.
void CInspectionRecordDlg::OnCalculate() {
    const std::optional<StrokeTable> table = ReadStrokeTable();
    if (!table) return;
    const InspectionFigures f = ComputeFigures(options_.calculation, *table);
    SetItemText(kHysteresis, FigureText(f.hysteresis));
    SetItemText(kBasicError, FigureText(f.basicError));
    SetItemText(kRepeatability, FigureText(f.repeatability));
}

void CInspectionRecordDlg::ShowError(const std::string& text) {
    ui::MessageBox(GetWindow(), text, kErrorCaption, ui::kMbOk | ui::kMbIconError);
}

void CInspectionRecordDlg::OnSaveTemplate() {
    const std::optional<std::string> chosen = ui::FileDialog(GetWindow(), inspection::TemplateSaveDialog());
    if (!chosen) return;
    std::filesystem::path path = *chosen;
    // Appended to the whole path, not joined as a folder; a name that already has an extension is
    // kept as typed.
    if (!path.has_extension()) path += "." + std::string(inspection::kTemplateExtension);
    inspection::TemplateStatus status;
    {
        // The inner block ends the wait cursor before an error box can open.
        ui::WaitCursor wait;
        status = inspection::InspectionTemplateFile(path).Save(options_.Format(), Entries());
        plugin::PageWait(std::chrono::milliseconds(inspection::kTemplateWaitMs));
    }
    if (status != inspection::TemplateStatus::Ok) ShowError(std::string(inspection::kTemplateSaveFailedText));
}

void CInspectionRecordDlg::OnLoadTemplate() {
    const std::optional<std::string> chosen = ui::FileDialog(GetWindow(), inspection::TemplateOpenDialog());
    if (!chosen) return;
    inspection::TemplateStatus status;
    std::string refusal;
    {
        ui::WaitCursor wait;
        // Loading works on a local copy that starts from the present fields, and only a successful
        // load is applied, so a failure part way cannot leave the page half changed.
        inspection::InspectionEntries entries = Entries();
        status = inspection::InspectionTemplateFile(*chosen).Load(options_.Format(), entries, &refusal);
        if (status == inspection::TemplateStatus::Ok) ApplyTemplateEntries(entries);
        plugin::PageWait(std::chrono::milliseconds(inspection::kTemplateWaitMs));
    }
    // A template that lacks a key or holds one damaged is named; the fields stay.
    if (status == inspection::TemplateStatus::Refused) ShowError(refusal);
    else if (status != inspection::TemplateStatus::Ok) ShowError(std::string(inspection::kTemplateReadFailedText));
}

void CInspectionRecordDlg::ApplyTemplateEntries(const inspection::InspectionEntries& entries) {
    const inspection::InspectionFormat& format = options_.Format();
    // Only the ids the format lists for templates are set; the other fields keep their contents.
    for (int id : format.templateTexts) SetItemText(id, entries.Text(id));
    // As the file has them: no pairing.
    for (int id : format.templateBoxes) GetButton(id).SetCheck(entries.Checked(id) ? 1 : 0);
}

void CInspectionRecordDlg::OnExportWord() {
    const std::optional<std::string> chosen = ui::FileDialog(GetWindow(), inspection::ExportSaveDialog());
    if (!chosen) return;
    std::filesystem::path path = *chosen;
    if (!path.has_extension()) path += "." + std::string(inspection::kExportExtension);
    savePath_ = path.string();
    // Taken once, after the path is chosen, so both branches export the same snapshot of the page.
    const inspection::InspectionEntries entries = Entries();
    if (inspection::IsPdfPath(path)) {
        inspection::RecordPrintOptions print;
        // The date is handed to the print as text under the picker's id, in the form
        // InspectionDateText gives it.
        print.fieldTexts[kDatePicker] = inspection::InspectionDateText(entries.year, entries.month, entries.day);
        print.contentOffset = contentOffset_;
        bool printed;
        {
            ui::WaitCursor wait;
            printed = inspection::PrintRecordToPdf(*this, print, savePath_);
        }
        if (!printed) ShowError(kPdfFailedText + savePath_);
        return;
    }
    templatePath_ = inspection::TemplateDocumentPath();
    inspection::ExportOutcome outcome;
    {
        // The cursor's scope closes before the outcome is shown.
        ui::WaitCursor wait;
        outcome = inspection::ExportInspectionDocument(options_.Format(), entries, backend_, templatePath_, path);
    }
    inspection::ShowExportOutcome(GetWindow(), outcome);
}

// Gathers the texts, boxes and date straight from the controls, so unsaved typing is included;
// nothing is validated here.
inspection::InspectionEntries CInspectionRecordDlg::Entries() const {
    inspection::InspectionEntries e;
    for (int id : TextFields()) e.texts[id] = GetItemText(id);
    for (int id : kBoxes) e.boxes[id] = GetButton(id).GetCheck() != 0;
    const ui::Date d = GetDatePicker(kDatePicker).GetDate();
    e.year = d.year;
    e.month = d.month;
    e.day = d.day;
    return e;
}

}  // namespace tvx::pages::quellan
