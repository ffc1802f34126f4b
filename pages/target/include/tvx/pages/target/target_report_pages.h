// Pages 5.1 and 5.2 of the target-flow room: the level linearity test and
// print header (tvx/pages/level/level_report_pages.h) in the room's form.
//
// Both read and write only the section the plug-in gives (Ulmarin
// "UlmarinPRINT"), with the level form's 17 keys, Title03 stored as "精度".
// The test's value columns are headed "实际流量" and "测量流量" whatever the
// measurement type of 144 says: the two heads, the hidden radio 19102 and
// the report's table. Units (19026, 19027, the range line) are the room's
// names through the profile.
#pragma once

#include <array>
#include <string>

#include "tvx/pages/level/level_report_pages.h"

namespace tvx::pages::target {

// The level form of both pages with `section` as the one section read and written.
PrintHeaderOptions PrintHeaderForm(std::string section);

class CLinearityTestDlg : public level::CLinearityTestDlg {
public:
    static constexpr const char* kFlowActual = "实际流量";
    static constexpr const char* kFlowMeasured = "测量流量";

    explicit CLinearityTestDlg(const plugin::PageEntry& entry);

    // The value columns' heads, the same for every measurement type.
    static std::array<std::string, 2> FlowHeads() { return {kFlowActual, kFlowMeasured}; }

protected:
    // The level fill, then the flow heads.
    void FillControls() override;
    std::array<std::string, 2> ValueColumnHeads() const override { return FlowHeads(); }
};

}  // namespace tvx::pages::target
