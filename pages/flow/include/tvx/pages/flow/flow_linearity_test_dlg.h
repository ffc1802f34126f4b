// Page 5.1 of the float flowmeters: the level family's linearity test and
// report in flow terms. Both input modes are offered ("实际流量" beside the
// percent), percent mode when the window is made; the read is 14 and 15
// alone (no medium record, no compensation blocks) with the read-failure
// box; the header comes from section "PRINT"; the heads 19050 and 19059
// keep their language texts, while the report's value columns are always
// headed "实际流量" and "测量流量".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tvx/pages/level/level_report_pages.h"

namespace tvx::pages::flow {

class CLinearityTestDlg : public level::CLinearityTestDlg {
public:
    static constexpr const char* kFlowActual = "实际流量";
    static constexpr const char* kFlowMeasured = "测量流量";
    static constexpr const char* kFlowEmptyText = "实际流量数据不能为空";
    static constexpr const char* kFlowEqualRangeText = "量程上限等于量程下限，无法由实际流量换算百分比!";

    explicit CLinearityTestDlg(const plugin::PageEntry& entry);

protected:
    void InitPage() override;
    std::vector<int> ReadCommands() const override { return {14, 15}; }
    void ShowReadFailedBox() const override;
    // The level fill, then the heads' language texts again.
    void FillControls() override;
    std::array<std::string, 2> ValueColumnHeads() const override { return {kFlowActual, kFlowMeasured}; }
    std::string ValueEmptyText() const override { return kFlowEmptyText; }
    std::string EqualRangeText() const override { return kFlowEqualRangeText; }
};

}  // namespace tvx::pages::flow
