/*
 * Adapts the shared PV monitor to Fenrow by setting its polling options and row choices, and by
 * writing each reading's four variables to the labels. Values and units both come from the polled
 * record.
 */
#include "tvx/pages/fenrow/fenrow_pv_monitor_dlg.h"

#include <chrono>
#include <cstdio>

#include "tvx/monitor/monitor_format.h"

namespace tvx::pages::fenrow {

using plugin::PageText;

namespace {

std::string FenrowMonitorFixed3(float value) {
    // The largest float needs 39 digits, a sign, the point and three decimals, 44 characters, so
    // 64 can't truncate it.
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%.03f", static_cast<double>(value));
    return n < 0 ? std::string() : std::string(text);
}

}  // namespace

PvMonitorOptions PvMonitorOptionsForFenrow() {
    PvMonitorOptions o;
    o.pause = std::chrono::milliseconds(700);
    o.positionCodes = {1, 3, 4, 5};
    o.otherPositionCode = 1;
    o.startCodes = {1, 3};
    o.rowItems = [](int row, const hart::DeviceRecord&) -> std::vector<PageText> {
        if (row == 0) return {PageText::Literal("主变量")};
        // Rows 0 and 1 have one fixed item each; later rows offer the same four.
        if (row == 1) return {PageText::Literal("电流值")};
        return {PageText::Literal("百分比"), PageText::Literal("传感器温度"), PageText::Literal("传感器值"),
                PageText::Literal("模块温度")};
    };
    // The unit labels are the answers' own, never the standard fixed texts.
    o.fillRowUnits = false;
    return o;
}

void CPvMonitorDlg::ShowPolledValues(const hart::DeviceRecord& reading, const SlotModes&) {
    for (int slot = 0; slot < 4; ++slot) {
        const hart::DeviceVariable& v = reading.variables[static_cast<std::size_t>(slot)];
        // The first two slots are formatted by their size, the other two with three fixed
        // decimals.
        SetItemText(kValueLabels[slot], slot < 2 ? monitor::FormatByMagnitude(v.value) : FenrowMonitorFixed3(v.value));
        SetItemText(kUnitLabels[slot], UnitText(v.unit));
    }
}

}  // namespace tvx::pages::fenrow
