/*
 * Runs a linearity test of five or six points on a transmitter and hands the result to the print
 * preview. A device read fills the range, damping and output function; an acquired row then turns
 * its entered percent or pressure into the other, measures the device and shows the error against
 * the theoretical current. The cells are the working state: CheckTestData parses their texts into
 * percent_, plotError_, rowCount_ and precision_, from which the curve is drawn. OnPrint therefore
 * runs that check first, then confirms that the rows are acquired, and only then opens the
 * preview, whose callback draws from this same page object.
 */
#include "tvx/pages/linearity_test_dlg.h"

#include <cmath>
#include <cstdlib>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/plugin.h"
#include "tvx/preview/main_frame.h"
#include "ui/app.h"

namespace tvx::pages {

namespace {

// Bit 1 of param1 in block 0. When it is set, block 1 is read for the two point counts.
constexpr std::uint8_t kTempCompDone = 0x02;
constexpr std::array<const char*, 5> kDefaultPercents{"0", "25", "50", "75", "100"};

using hart::Fixed3;

// A cell as the print checks read it: its leading number, 0 for an empty
// text or one without a number.
double CellNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

CLinearityTestDlg::CLinearityTestDlg(const plugin::PageEntry& entry)
    : MenuPage(entry), options_(entry.options.Get<PrintHeaderOptions>()) {}

void CLinearityTestDlg::InitPage() {
    for (int i = 0; i < kRows; ++i) {
        SetItemText(kPercent[static_cast<std::size_t>(i)], i < 5 ? kDefaultPercents[static_cast<std::size_t>(i)] : "");
        // The lambda copies i, since the loop variable is gone by the time the button is clicked.
        OnClick(kAcquire[static_cast<std::size_t>(i)], [this, i] { OnAcquireRow(i); });
    }
    GetButton(kPercentMode).SetCheck(1);
    GetButton(kPressureMode).SetCheck(0);
    OnClick(kPercentMode, [this] { OnPercentMode(); });
    OnClick(kPressureMode, [this] { OnPressureMode(); });
    OnClick(kReadButton, [this] { OnRead(); });
    OnClick(kPrintButton, [this] { OnPrint(); });
}

void CLinearityTestDlg::Warn(const std::string& text) const {
    // With no current plugin the box gets an empty window as its owner, so no null pointer is
    // followed.
    const plugin::Plugin* p = plugin::Plugin::Current();
    ui::MessageBox(p ? p->HostWindow() : ui::Window{}, text, kWarningCaption, ui::kMbOk | ui::kMbIconWarning);
}

bool CLinearityTestDlg::PercentMode() const { return GetButton(kPercentMode).GetCheck() == 1; }

void CLinearityTestDlg::ShowReadFailedBox() const { plugin::ShowReadFailure(); }

// Returns 1 only when every command and block it needed was answered. A failure is carried in ok
// and shown in one box at the end, however many reads went wrong.
int CLinearityTestDlg::ReadDevice() {
    const std::vector<int> commands = ReadCommands();
    const bool blocks = ReadsCompensationBlocks();
    // Announced so, although with the blocks up to one more follows.
    // A read that stops leaves nothing of an earlier read of the commands
    // it did not reach.
    hart::PluginTransport().Withdraw(commands);
    hart::StartProgress(static_cast<int>(commands.size()) + (blocks ? 1 : 0));
    bool ok = true;
    for (std::size_t i = 0; i < commands.size() && ok; ++i) ok = hart::RunHartCommand(commands[i]) == 1;
    // Cleared before the blocks are read, so that when block 0 fails or is not asked for,
    // HeaderBlock prints no compensation line from an earlier read.
    tempCompDone_ = 0;
    if (!blocks) {
        if (!ok) ShowReadFailedBox();
        return ok ? 1 : 0;
    }
    // The blocks are tried even after a failed command; ok stays false then, so the failure is
    // still reported.
    if (plugin::ReadBlock(0) == 1) {
        // Both blocks are read from the same calBlock, so the flag has to be taken here, before
        // block 1 puts the number of temperature points into param1.
        tempCompDone_ = (Record().calBlock.param1 & kTempCompDone) != 0 ? 1 : 0;
        if (tempCompDone_ == 1) {
            if (plugin::ReadBlock(1) == 1) {
                tempPointCount_ = Record().calBlock.param1;
                pressPointCount_ = Record().calBlock.param2;
            } else {
                ok = false;
            }
        }
    } else {
        ok = false;
    }
    if (!ok) ShowReadFailedBox();
    return ok ? 1 : 0;
}

// Maps two separate code ranges onto one run of text keys: 0 to 5 become 1001 to 1006, and 250 to
// 253 become 1007 to 1010. Code 251, for example, looks up "IDC_LIST1008". Any other code gives an
// empty text.
std::string CLinearityTestDlg::TransferFunctionText() const {
    const int code = Record().transferFunction;
    int key = 0;
    if (code >= 0 && code <= 5) key = 1001 + code;
    else if (code >= 250 && code <= 253) key = 1007 + (code - 250);
    return key == 0 ? std::string() : Text("IDC_LIST" + std::to_string(key));
}

void CLinearityTestDlg::FillControls() {
    const hart::DeviceRecord& r = Record();
    // A value no read of this connection brought shows nothing.
    const auto read = [](const auto& member) { return hart::PluginTransport().Known(member); };
    SetItemText(kUpperRange, read(r.upperRange) ? Fixed3(r.upperRange) : std::string());
    SetItemText(kLowerRange, read(r.lowerRange) ? Fixed3(r.lowerRange) : std::string());
    SetItemText(kOutputFunction, read(r.transferFunction) ? TransferFunctionText() : std::string());
    SetItemText(kDamping, read(r.damping) ? hart::FormatFloat(r.damping, 3) : std::string());
    SetItemText(kUpperUnit, read(r.pvUnit) ? UnitText(r.pvUnit) : std::string());
    SetItemText(kLowerUnit, read(r.pvUnit) ? UnitText(r.pvUnit) : std::string());
    // Earlier results were measured against the earlier range, so they go with the inputs.
    // LoadPrintHeader then renews the header lines and the refusal that printing relies on.
    for (int i = 0; i < kRows; ++i) ClearResults(i);
    ResetInputs();
    LoadPrintHeader();
}

void CLinearityTestDlg::ResetInputs() {
    for (std::size_t i = 0; i < kRows; ++i) {
        SetItemText(kPercent[i], i < 5 ? kDefaultPercents[i] : "");
        SetItemText(kPressure[i], "");
    }
}

// Percent and pressure are left alone, so a refused acquisition keeps what the user typed.
void CLinearityTestDlg::ClearResults(int row) {
    const auto i = static_cast<std::size_t>(row);
    for (const RowIds* ids : {&kMeasuredPressure, &kTheoreticalCurrent, &kMeasuredCurrent, &kError})
        SetItemText((*ids)[i], "");
}

// The pressure column is emptied and locked because an acquisition now computes it from the
// percent. Both buttons are set by hand to keep exactly one checked; PercentMode looks at the
// percent button alone.
void CLinearityTestDlg::OnPercentMode() {
    GetButton(kPercentMode).SetCheck(1);
    GetButton(kPressureMode).SetCheck(0);
    for (std::size_t i = 0; i < kRows; ++i) {
        SetItemText(kPressure[i], "");
        GetEdit(kPercent[i]).SetReadOnly(false);
        GetEdit(kPressure[i]).SetReadOnly(true);
    }
}

// The reverse of OnPercentMode: the pressure is typed and the acquisition computes the percent.
void CLinearityTestDlg::OnPressureMode() {
    GetButton(kPercentMode).SetCheck(0);
    GetButton(kPressureMode).SetCheck(1);
    for (std::size_t i = 0; i < kRows; ++i) {
        SetItemText(kPercent[i], "");
        GetEdit(kPercent[i]).SetReadOnly(true);
        GetEdit(kPressure[i]).SetReadOnly(false);
    }
}

// The current in mA that the percent should give, for the linear (0) and square root (1)
// functions. Other codes have no rule here and return nullopt, which callers must test.
std::optional<float> CLinearityTestDlg::TheoreticalCurrent(float percent, int transferFunction) {
    float current = 0.0f;
    if (transferFunction == 0) {
        // Linear over 16 mA: 50 % gives 12 mA. The floor of 3.9 mA takes effect below -0.625 %.
        current = 4.0f + 0.16f * percent;
        if (current < 3.9f) current = 3.9f;
    } else if (transferFunction == 1) {
        // The root is replaced near zero, where it is steepest: up to 0.006 x stays as it is, then
        // a ramp leads up to the root at 0.008. So 0.7 % gives x = 0.048 and 4.768 mA, while 25 %
        // gives x = 0.5 and 12 mA.
        float x = 0.01f * percent;
        if (x <= 0.0f) x = 0.0f;
        else if (x <= 0.006f) {
        } else if (x < 0.008f) x = (x - 0.006f) * 42.0f + 0.006f;
        else x = std::sqrt(x);
        current = 4.0f + 16.0f * x;
    } else {
        return std::nullopt;
    }
    // Both rules share this ceiling; a linear 110 % would be 21.6 mA and becomes 21.
    return current > 21.0f ? 21.0f : current;
}

// Checks the entry first, then the data read from the device, then the rule and the range. No
// command is sent until all of them pass.
void CLinearityTestDlg::OnAcquireRow(int row) {
    if (row < 0 || row >= kRows) return;
    const auto i = static_cast<std::size_t>(row);
    const hart::DeviceRecord& r = Record();
    const double urv = r.upperRange, lrv = r.lowerRange;
    const bool percentMode = PercentMode();
    const std::string input = GetItemText(percentMode ? kPercent[i] : kPressure[i]);
    // An empty entry, or one that is not a number, is no test point: the
    // first is refused as empty, the second as unreasonable.
    const std::optional<double> value = plugin::ParseNumber(input);
    if (!value) {
        const bool blank = input.find_first_not_of(" \t") == std::string::npos;
        if (blank) Warn(percentMode ? std::string(kPercentEmptyText) : ValueEmptyText());
        else Warn(percentMode ? kPercentRangeText : kPressureWrongText);
        return;
    }
    // A point is taken only against the range and the rule a read brought.
    if (!hart::PluginTransport().Known(r.upperRange) || !hart::PluginTransport().Known(r.lowerRange) ||
        !CurrentRuleRead()) {
        ClearResults(row);
        ShowReadFailedBox();
        return;
    }
    if (!HasCurrentRule(row)) return;
    // Equal limits stop only the pressure mode, which divides by the span; in percent mode they
    // merely give the lower limit as the pressure. A limit that is infinite or not a number stops
    // both.
    if (!std::isfinite(urv - lrv) || (!percentMode && urv == lrv)) {
        ClearResults(row);
        Warn(EqualRangeText());
        return;
    }
    // With a range of 20 to 120, an entry of 25 % becomes a pressure of 45, and a pressure of 45
    // becomes 25 %.
    if (percentMode) SetItemText(kPressure[i], hart::FormatFloat(*value * 0.01 * (urv - lrv) + lrv, 3));
    else SetItemText(kPercent[i], hart::FormatFloat((*value - lrv) / (urv - lrv) * 100.0, 3));
    // The converted cell has to be filled before this call, because MeasureRow takes the percent
    // from the cell's text.
    MeasureRow(row);
}

std::optional<float> CLinearityTestDlg::CurrentRule(float percent) const {
    return TheoreticalCurrent(percent, Record().transferFunction);
}

bool CLinearityTestDlg::CurrentRuleRead() const { return hart::PluginTransport().Known(Record().transferFunction); }

// Limits the plotted error to just outside the class, so a large one cannot flatten or leave the
// curve: with a class of 0.5, an error of 3 is plotted as 0.7. Verdict judges the error cell
// instead, so the limit does not affect it.
float CLinearityTestDlg::CurveError(double error, float precision) const {
    if (error > precision) return precision + 0.2f;
    if (error < -precision) return -precision - 0.2f;
    return static_cast<float>(error);
}

bool CLinearityTestDlg::HasCurrentRule(int row) {
    // Zero percent is only a probe: whether TheoreticalCurrent has a rule depends on the transfer
    // function, not on the percent.
    if (CurrentRule(0.0f)) return true;
    ClearResults(row);
    Warn(kNoCurrentRuleText);
    return false;
}

bool CLinearityTestDlg::MeasureRow(int row) {
    if (row < 0 || row >= kRows) return false;
    const auto i = static_cast<std::size_t>(row);
    const hart::DeviceRecord& r = Record();
    // The row's earlier results go before its reads: a failed acquisition
    // leaves nothing measured beside the new value, on the page or the report.
    ClearResults(row);
    hart::StartProgress(2);
    // Command 2 is not sent when command 1 fails, and one answer without the other does not count
    // as a measurement.
    const bool read = hart::RunHartCommand(1) == 1 && hart::RunHartCommand(2) == 1;
    const std::optional<float> t = CurrentRule(static_cast<float>(CellNumber(GetItemText(kPercent[i]))));
    // A reading that is not a number is no reading either.
    if (!read || !t || !std::isfinite(r.pvValue) || !std::isfinite(r.loopCurrent)) {
        plugin::ShowReadFailure();
        return false;
    }
    SetItemText(kMeasuredPressure[i], Fixed3(r.pvValue));
    SetItemText(kTheoreticalCurrent[i], Fixed3(*t));
    SetItemText(kMeasuredCurrent[i], Fixed3(r.loopCurrent));
    // The factor is 100 / 16, which turns mA into percent of the 4 to 20 mA span: 12.016 against
    // 12.000 mA is an error of 0.1 %.
    SetItemText(kError[i], Fixed3((r.loopCurrent - *t) * 6.25));
    return true;
}

// Looked up again at each call, so a class saved since the page was filled is the one used.
StoredPrecision CLinearityTestDlg::HeaderPrecision() const {
    return ReadPrecision(options_.section, PrintHeaderKeyName(options_, kPrecisionKey));
}

float CLinearityTestDlg::DataPrecision() const { return static_cast<float>(HeaderPrecision().value); }

bool CLinearityTestDlg::RefuseDamagedPrecision() const {
    const std::string refusal = HeaderPrecision().refusal;
    if (refusal.empty()) return false;
    Warn(refusal);
    return true;
}

// The precision comes first and is read anew, while headerRefusal_ dates from the last
// LoadPrintHeader. At most one box is shown.
bool CLinearityTestDlg::RefuseDamagedHeader() const {
    if (RefuseDamagedPrecision()) return true;
    if (headerRefusal_.empty()) return false;
    Warn(headerRefusal_);
    return true;
}

// Sets the members that CheckTestData otherwise fills for DrawErrorCurve. The horizontal positions
// still come from percent_, which is not touched here.
void CLinearityTestDlg::SetCurve(float precision, int pointCount, const std::array<float, kRows>& points) {
    precision_ = precision;
    rowCount_ = pointCount;
    plotError_ = points;
}

int CLinearityTestDlg::CheckTestData() {
    // A report is judged by the header's class or not printed at all, and
    // prints no header text that was refused.
    if (RefuseDamagedHeader()) return 0;
    // Has to be set before the loop that calls CurveError, which limits each error by it.
    precision_ = DataPrecision();
    for (std::size_t i = 0; i < kRows; ++i) {
        percent_[i] = CellNumber(GetItemText(kPercent[i]));
        error_[i] = CellNumber(GetItemText(kError[i]));
    }
    // The sixth row is optional: it counts as soon as it has a percent or an error text.
    rowCount_ = GetItemText(kPercent[5]).empty() && GetItemText(kError[5]).empty() ? 5 : 6;
    const auto n = static_cast<std::size_t>(rowCount_);
    for (std::size_t i = 0; i < n; ++i) plotError_[i] = CurveError(error_[i], precision_);
    int result = 1;
    bool rising = true, neverRising = true;
    for (std::size_t i = 1; i < n; ++i) {
        // The points must either rise strictly or never rise. 0, 25, 50 and 100, 50, 50 pass; 0,
        // 50, 50 and 0, 50, 25 do not.
        rising = rising && percent_[i] > percent_[i - 1];
        neverRising = neverRising && percent_[i] <= percent_[i - 1];
    }
    if (!rising && !neverRising) {
        // No return here, so a wrong order and a percent out of range are both reported in one
        // attempt.
        Warn(kOrderText);
        result = 0;
    }
    for (std::size_t i = 0; i < n; ++i) {
        // A percent that is not a finite number is no more reasonable than 111.
        if (!(percent_[i] >= 0.0 && percent_[i] <= 110.0)) {
            Warn(kPercentRangeText);
            result = 0;
            break;
        }
    }
    return result;
}

int CLinearityTestDlg::CheckRowsAcquired() {
    // rowCount_ is set by CheckTestData, which has to run first; otherwise the count of an earlier
    // attempt would decide.
    const int needed = rowCount_ == 6 ? 6 : 5;
    for (int i = 0; i < needed; ++i) {
        if (GetItemText(kError[static_cast<std::size_t>(i)]).empty()) {
            Warn(kNotAcquiredText);
            return 0;
        }
    }
    return 1;
}

void CLinearityTestDlg::OnPrint() {
    if (CheckTestData() == 0) return;
    if (CheckRowsAcquired() == 0) return;
    OpenPreview();
}

void CLinearityTestDlg::OpenPreview() {
    const plugin::Plugin* p = plugin::Plugin::Current();
    // The preview stands in for the host window until it closes; the frame
    // is gone when Open returns, so the page keeps nothing of it.
    preview::CMainFrame::Open(&PrintReportCallback, p ? p->HostWindow() : ui::Window{}, this);
}

// A plain function for the preview to call; the untyped pointer is the page that OpenPreview
// passed as this.
void CLinearityTestDlg::PrintReportCallback(ui::Canvas& canvas, const ui::PrintInfo& info, void* page) {
    if (page) static_cast<CLinearityTestDlg*>(page)->DrawReportPage(canvas, info);
}

}  // namespace tvx::pages
