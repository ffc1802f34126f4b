/*
 * Fits the level room's report pages to flow: the print header gets its own section, and the
 * linearity test gets flow captions.
 */
#include "tvx/pages/target/target_report_pages.h"

#include <utility>

namespace tvx::pages::target {

PrintHeaderOptions PrintHeaderForm(std::string section) {
    PrintHeaderOptions o = level::PrintHeaderForm("");
    o.section = std::move(section);
    return o;
}

CLinearityTestDlg::CLinearityTestDlg(const plugin::PageEntry& entry) : level::CLinearityTestDlg(entry) {}

void CLinearityTestDlg::FillControls() {
    // The captions follow the base fill so that they stand whatever it wrote, and they are set
    // again on every fill.
    level::CLinearityTestDlg::FillControls();
    SetItemText(kActualHead, kFlowActual);
    SetItemText(kMeasuredHead, kFlowMeasured);
    SetItemText(kPressureMode, kFlowActual);
}

}  // namespace tvx::pages::target
