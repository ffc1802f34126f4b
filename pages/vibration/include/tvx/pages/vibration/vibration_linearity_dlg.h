// Page 5.1 of the vibration transmitter: the standard linearity test on
// Kalvent's template, with
//  - the transmitter block of the measurement type: its text, the range,
//    the damping and the type's two alarm limits, the units by type (a type
//    above 3 leaves the type, its units and its limits as they were);
//  - the read 14, then 15 after a good 14, then block 0 whatever came
//    before, one box for any failure;
//  - an entry that is not a number refused as an empty one, equal range
//    limits refused in actual-value mode before anything is sent;
//  - the report's header block with the type and the alarm lines, and the
//    columns "实际值" and "测量值", the cells cut at 10 display columns.
#pragma once

#include <string>
#include <vector>

#include "tvx/pages/linearity_test_dlg.h"

namespace tvx::pages::vibration {

class CVibrationLinearityDlg : public tvx::pages::CLinearityTestDlg {
public:
    static constexpr int kTypeText = 19009, kAlarmHi = 19023, kAlarmHiHi = 19025;
    static constexpr int kAlarmHiUnit = 19031, kAlarmHiHiUnit = 19030;
    static constexpr const char* kValueEmpty = "实际数据不能为空";
    static constexpr const char* kEqualLimits = "量程上下限不能相等!";
    static constexpr std::size_t kCellColumns = 10;
    // The report's captions are padded to this many display columns.
    static constexpr std::size_t kCaptionColumns = 16;

    explicit CVibrationLinearityDlg(const tvx::plugin::PageEntry& entry);

    void OnAcquireRow(int row) override;

    // `caption` padded with blanks to 16 display columns, then `value`.
    static std::string ReportLine(const std::string& caption, const std::string& value);

protected:
    int ReadDevice() override;
    void FillControls() override;
    std::vector<HeaderLine> HeaderBlock() const override;
    std::array<std::string, 2> ValueColumnHeads() const override { return {"实际值", "测量值"}; }
    std::string ValueEmptyText() const override { return kValueEmpty; }
    std::string EqualRangeText() const override { return kEqualLimits; }
    std::string PrintedCell(const std::string& text) const override;

private:
    // The lines of the last type 0 to 3 shown (empty before one).
    std::string typeLine_, alarmHiLine_, alarmHiHiLine_;
};

}  // namespace tvx::pages::vibration
