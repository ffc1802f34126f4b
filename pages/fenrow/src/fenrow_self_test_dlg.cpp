/*
 * Fills the fields of kFields with one fixed text and answers the page's read with a timed wait
 * under a busy cursor, so ReadDevice sends no request of its own.
 */
#include "tvx/pages/fenrow/fenrow_self_test_dlg.h"

#include <chrono>
#include <vector>

#include "tvx/plugin/page_wait.h"
#include "ui/app.h"

namespace tvx::pages::fenrow {

CSelfTestDlg::CSelfTestDlg(const plugin::PageEntry& entry) : MenuPage(entry) {
    std::vector<plugin::FieldFill> fills;
    for (int field : kFields)
        fills.push_back({field, [](const plugin::FillSource&) { return plugin::FilledValue{kNotTested}; }});
    SetFills(std::move(fills));
}

int CSelfTestDlg::ReadDevice() {
    const ui::WaitCursor wait;
    plugin::PageWait(std::chrono::milliseconds(kWaitMs));
    return 1;
}

}  // namespace tvx::pages::fenrow
