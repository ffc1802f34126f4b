// Pages 5.1 and 5.2 of the level family: the linearity test in percent of
// range with its printed report, and the print header it takes from
// Data.tva, section "<model word>PRINT".
//
// The header (5.2, the shared CPrintInfoDlg on the family's template) is
// the title, eight lines of a free label and a content, and the checker and
// verifier: 17 keys written in one save. Line 3's label is always "精度";
// lines 4 and 5 show the instrument's message and range (commands 12 and
// 15) and are never stored. Only the six standard fields ask before an
// empty one is written.
//
// The test (5.1) is the shared page with the family's read (144, 14, 15,
// a failure in the plain box "命令发送失败!"), the heads of columns 2 and 3
// by the measurement type (level, or interface for types 1 and 2), the
// linear current 4 + 0.16 p whatever the output function, and the report
// with the eight header lines, no compensation line, the cells cut at 10
// display columns and row 6 printed past its percent only in a six-row test.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/pages/linearity_test_dlg.h"
#include "tvx/pages/print_header.h"

namespace tvx::pages::level {

// Both pages' options: the section, the report's title and body in normal
// weight, the 17 keys in their write order, the read of 12 and 15, 666 ms
// after a write, the message and the range as the transmitter fields.
PrintHeaderOptions PrintHeaderForm(std::string_view modelWord);

// Lines 4 to 8 of the report's header: `label`, "：", blanks up to 12 columns when
// the label is narrower than 10 (display width, a Chinese character two),
// then `content`.
std::string HeaderLineText(std::string_view label, std::string_view content);
// The accuracy line: `label` and "：" filled with blanks to 10 columns, the
// accuracy class and " %".
std::string AccuracyLineText(std::string_view label, std::string_view precision);

class CLinearityTestDlg : public pages::CLinearityTestDlg {
public:
    static constexpr const char* kReadFailedText = "命令发送失败!";
    static constexpr const char* kLevelActual = "实际液位";
    static constexpr const char* kLevelMeasured = "测量液位";
    static constexpr const char* kInterfaceActual = "实际界位";
    static constexpr const char* kInterfaceMeasured = "测量界位";
    static constexpr int kActualHead = 19050, kMeasuredHead = 19059;
    // The printed cells' width in display columns.
    static constexpr std::size_t kCellColumns = 10;

    explicit CLinearityTestDlg(const plugin::PageEntry& entry);

    // The actual-value and measured-value labels as last filled.
    const std::array<std::string, 2>& Labels() const { return labels_; }
    // The eight header lines of the report as last loaded (lines 1 to 8).
    const std::array<std::string, 8>& LevelLines() const { return lines_; }

protected:
    std::vector<int> ReadCommands() const override { return {144, 14, 15}; }
    bool ReadsCompensationBlocks() const override { return false; }
    void ShowReadFailedBox() const override;
    // The shared fill, then the labels by the measurement type and the
    // family's header lines.
    void FillControls() override;
    // Both input columns empty.
    void ResetInputs() override;
    std::vector<HeaderLine> HeaderBlock() const override;
    std::array<std::string, 2> ValueColumnHeads() const override { return labels_; }
    std::optional<float> CurrentRule(float percent) const override;
    bool CurrentRuleRead() const override { return true; }
    std::string PrintedCell(const std::string& text) const override;
    bool RowPrinted(std::size_t row) const override { return row < 5 || RowCount() == 6; }

private:
    void LoadLevelHeader();

    std::array<std::string, 2> labels_{kLevelActual, kLevelMeasured};
    std::array<std::string, 8> lines_{};
};

}  // namespace tvx::pages::level
