/*
 * Sets up the service pages, chiefly a monitor whose selectable values depend on the sensors
 * connected. MonitorEntries is the single source for both the item texts and their codes, so the
 * two stay in step as the connections change. SetServicePages then replaces the monitor page and
 * adjusts the materials and key test pages.
 */
#include "tvx/pages/corvel/elvaro_service_pages.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include "tvx/pages/corvel/corvel_service_pages.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/quellan/quellan_pv_monitor_dlg.h"
#include "tvx/plugin/page_text.h"

namespace tvx::pages::corvel::elvaro {

namespace {

constexpr int kMonitorPauseMs = 1000;
constexpr int kRowThreeValue = 19028, kRowFourValue = 19031;

struct MonitorEntry {
    const char* text;
    std::uint8_t code;
};

// Rows 3 and 4 in list order (row 4 names the sensor "传感器值").
std::vector<MonitorEntry> MonitorEntries(const tvx::hart::DeviceRecord& record, bool rowFour) {
    // The row changes only the wording of code 4, not the codes or their order. With both sensors
    // connected the codes run 1, 4, 3, 7, 8, 9, 11; with the second float alone the third is 7.
    std::vector<MonitorEntry> entries = {{"百分比", 1}, {rowFour ? "传感器值" : "传感器", 4}};
    if (record.tempSensorConnected == 1) entries.push_back({"温度值", 3});
    if (record.secondFloatConnected == 1)
        entries.insert(entries.end(),
                       {{"第2浮子电流值", 7}, {"第2浮子百分比", 8}, {"第2浮子液位值", 9}, {"第2浮子传感器", 11}});
    return entries;
}

}  // namespace

std::vector<std::uint8_t> MonitorCodes(const tvx::hart::DeviceRecord& record) {
    std::vector<std::uint8_t> codes;
    // Either row would do, as both have the same codes.
    for (const MonitorEntry& e : MonitorEntries(record, false)) codes.push_back(e.code);
    return codes;
}

tvx::pages::PvMonitorOptions PvMonitorForm() {
    using tvx::plugin::PageText;
    tvx::pages::PvMonitorOptions o = tvx::pages::quellan::CPvMonitorDlg::Form();
    o.pause = std::chrono::milliseconds(kMonitorPauseMs);
    o.primaryGraphStatic = 19137;
    o.currentGraphStatic = 19136;
    o.readCommands = {15, 14};
    o.readBlocks = {0};
    // Codes 1 and 4 are in the list whatever is connected, so both rows have a valid start.
    o.startCodes = {1, 4};
    // The fixed codes and the fallback are cleared because recordPositionCodes derives the codes
    // from the record.
    o.positionCodes = {};
    o.otherPositionCode.reset();
    o.recordPositionCodes = &MonitorCodes;
    o.rowItems = [](int row, const tvx::hart::DeviceRecord& record) -> std::vector<PageText> {
        switch (row) {
            case 0: return {PageText::Literal("液位值")};
            case 1: return {PageText::Literal("电流值")};
            default: {
                std::vector<PageText> items;
                // Rows count from 0 here, so 3 is the fourth row.
                for (const MonitorEntry& e : MonitorEntries(record, row == 3)) items.push_back(PageText::Literal(e.text));
                return items;
            }
        }
    };
    o.refillEachShow = false;
    // Packs both connections into one number from 0 to 3, such as 2 for the second float alone, so
    // a change of either one gives a different result.
    o.listCondition = [](const tvx::hart::DeviceRecord& record) {
        return (record.tempSensorConnected == 1 ? 1 : 0) | (record.secondFloatConnected == 1 ? 2 : 0);
    };
    o.clearValueOnChoice = false;
    o.focusAfterChoice = {kRowThreeValue, kRowFourValue};
    o.focusAfterShow = kRowFourValue;
    return o;
}

tvx::pages::MaterialsOptions MaterialsForm() {
    tvx::pages::MaterialsOptions o = tvx::pages::corvel::MaterialsForm();
    o.languageTexts = false;
    return o;
}

tvx::pages::PictureKeyTestOptions KeyTestForm() { return tvx::pages::level::KeyTestForm(); }

void SetServicePages(tvx::plugin::PluginProfile& p) {
    using tvx::pages::quellan::CPvMonitorDlg;
    p.ReplacePage(3, 1, {3, 1, CPvMonitorDlg::kDialogId, "CPvMonitorDlg", &tvx::plugin::MakePage<CPvMonitorDlg>,
                         tvx::plugin::HideRule::WhenVisible, tvx::plugin::PageOptions::Of(PvMonitorForm())});
    p.SetOptions(6, 1, MaterialsForm());
    // Find can come back empty, and the section is then left alone.
    if (tvx::plugin::PageEntry* materials = p.Find(6, 1)) materials->section = kMaterialsSection;
    p.SetOptions(6, 3, KeyTestForm());
}

}  // namespace tvx::pages::corvel::elvaro
