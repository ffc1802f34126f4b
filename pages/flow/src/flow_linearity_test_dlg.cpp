#include "tvx/pages/flow/flow_linearity_test_dlg.h"

namespace tvx::pages::flow {

CLinearityTestDlg::CLinearityTestDlg(const plugin::PageEntry& entry) : level::CLinearityTestDlg(entry) {}

void CLinearityTestDlg::InitPage() {
    level::CLinearityTestDlg::InitPage();
    // The actual-flow mode beside the percent (the level template hides it).
    Item(kPressureMode).Show(true);
    SetItemText(kPressureMode, kFlowActual);
}

void CLinearityTestDlg::ShowReadFailedBox() const { plugin::ShowReadFailure(); }

void CLinearityTestDlg::FillControls() {
    level::CLinearityTestDlg::FillControls();
    SetItemText(kActualHead, Text("IDC_EDIT41"));
    SetItemText(kMeasuredHead, Text("IDC_EDIT42"));
}

}  // namespace tvx::pages::flow
