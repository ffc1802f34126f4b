/*
 * Fits the base class's linearity test to a vibration instrument: it reads the data, fills in the
 * type's unit, name and alarm limits, and adds lines to the report's header. FillControls stores
 * the type line and the two alarm lines as members, and HeaderBlock later sets them among the base
 * class's lines, so the page must be filled before a header is asked for. OnAcquireRow screens a
 * row's entry before handing it to the base class.
 */
#include "tvx/pages/vibration/vibration_linearity_dlg.h"

#include <array>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/vibration/measurement_types.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/menu_text.h"

namespace tvx::pages::vibration {

using tvx::hart::DeviceRecord;

namespace {

constexpr int kLinearityReadSteps = 3;
// The table's heads.
constexpr std::array<std::pair<int, const char*>, 6> kLinearityHeads = {{
    {19011, "百分比"}, {19050, "实际值"}, {19059, "测量值"}, {19066, "理论电流"}, {19073, "测量电流"}, {19090, "误差%"},
}};
// The report's type texts (with the ASCII colon of the amplitude page).
constexpr std::array<const char*, 4> kReportTypeTexts = {"V-V:速度", "V-S:速度积分位移", "A-A:加速度",
                                                         "A-V:加速度积分速度"};

}  // namespace

CVibrationLinearityDlg::CVibrationLinearityDlg(const tvx::plugin::PageEntry& entry) : CLinearityTestDlg(entry) {}

// The padding is counted in display columns, not bytes, because a Chinese character takes several
// bytes in the string. The comparison has to come before the subtraction: the widths are unsigned,
// and a caption wider than kCaptionColumns would otherwise wrap to a huge count of spaces.
std::string CVibrationLinearityDlg::ReportLine(const std::string& caption, const std::string& value) {
    const std::size_t width = tvx::plugin::DisplayWidth(caption);
    return caption + std::string(width < kCaptionColumns ? kCaptionColumns - width : 0, ' ') + value;
}

int CVibrationLinearityDlg::ReadDevice() {
    tvx::hart::StartProgress(kLinearityReadSteps);
    tvx::hart::SetRequestLength(0);
    bool ok = tvx::hart::RunHartCommand(14) == 1;
    // Command 15 is skipped once 14 has failed. The block read below stands to the left of its &&
    // so that it runs in either case, and a single failure among the three still makes the result
    // 0.
    if (ok) ok = tvx::hart::RunHartCommand(15) == 1;
    // The calibration state is read whatever came before.
    ok = tvx::plugin::ReadBlock(0) == 1 && ok;
    if (!ok) ShowReadFailedBox();
    return ok ? 1 : 0;
}

void CVibrationLinearityDlg::FillControls() {
    const DeviceRecord& r = Record();
    if (const MeasurementType* type = FindMeasurementType(r.measurementType)) {
        // The lookup has succeeded, so the type is a valid index into the alarm arrays and the
        // report texts.
        const auto t = static_cast<std::size_t>(r.measurementType);
        const std::string unit(type->unit);
        for (int id : {kUpperUnit, kLowerUnit, kAlarmHiUnit, kAlarmHiHiUnit}) SetItemText(id, unit);
        SetItemText(kTypeText, std::string(type->text));
        SetItemText(kAlarmHi, tvx::hart::Fixed3(r.alarmHi[t]));
        SetItemText(kAlarmHiHi, tvx::hart::Fixed3(r.alarmHiHi[t]));
        typeLine_ = ReportLine("测量类型：", kReportTypeTexts[t]);
        alarmHiLine_ = ReportLine("报警上限：", tvx::hart::Fixed3(r.alarmHi[t]) + " " + unit);
        alarmHiHiLine_ = ReportLine("报警上上限：", tvx::hart::Fixed3(r.alarmHiHi[t]) + " " + unit);
    }
    for (const auto& [id, text] : kLinearityHeads) SetItemText(id, text);
    SetItemText(kUpperRange, tvx::hart::Fixed3(r.upperRange));
    SetItemText(kLowerRange, tvx::hart::Fixed3(r.lowerRange));
    SetItemText(kDamping, tvx::hart::Fixed3(r.damping));
    for (int i = 0; i < kRows; ++i) ClearResults(i);
    ResetInputs();   // the five default percents, no actual values
    LoadPrintHeader();
}

void CVibrationLinearityDlg::OnAcquireRow(int row) {
    // A row outside the table is dropped here, before the number becomes an unsigned index; -1
    // would otherwise turn into a huge one.
    if (row < 0 || row >= kRows) return;
    const auto i = static_cast<std::size_t>(row);
    // The mode decides which of the row's two entries is the input. Only that one is tested, and
    // the warning names the same one.
    const bool percentMode = GetButton(kPercentMode).GetCheck() == 1;
    // An entry that is not a number is no test point: refused as an empty one.
    if (!tvx::plugin::ParseNumber(GetItemText(percentMode ? kPercent[i] : kPressure[i]))) {
        Warn(percentMode ? std::string(kPercentEmptyText) : ValueEmptyText());
        return;
    }
    CLinearityTestDlg::OnAcquireRow(row);
}

// The second number of each pair places the line. The lines built on this page fit between the
// others: the type at 18 comes before the range at 20, and the alarms at 26 and 28 follow the
// damping at 24.
std::vector<CVibrationLinearityDlg::HeaderLine> CVibrationLinearityDlg::HeaderBlock() const {
    const ReportLines& l = Lines();
    return {{l.manufacturerLine, 7}, {l.modelLine, 9},   {l.precisionLine, 11}, {l.productNoLine, 16},
            {typeLine_, 18},         {l.rangeLine, 20},  {l.outputLine, 22},    {l.dampingLine, 24},
            {alarmHiLine_, 26},      {alarmHiHiLine_, 28}};
}

std::string CVibrationLinearityDlg::PrintedCell(const std::string& text) const {
    return tvx::plugin::FirstColumns(text, kCellColumns);
}

}  // namespace tvx::pages::vibration
