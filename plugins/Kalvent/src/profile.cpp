#include "profile.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "device_info_dlg.h"
#include "measurement_types.h"
#include "tvx/hart/families/vibration_layouts.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/morvane/morvane_table.h"

namespace kalvent {

using tvx::hart::DeviceRecord;
using tvx::pages::CDeviceInfoListDlg;
using tvx::pages::DeviceInfoListOptions;
using tvx::pages::DeviceListRead;
using tvx::pages::DeviceListRow;

namespace {

// The family's pages on Kalvent's entries: (from) -> (to), in this order.
struct Move {
    int fromButton, fromSub, toButton, toSub;
};
constexpr Move kMoves[] = {
    {2, 3, 2, 2},   // damping and local display
    {2, 4, 2, 3},   // write protection
    {4, 3, 4, 2},   // zero trim
    {4, 4, 4, 3},   // cancelling calibrations
    {6, 2, 6, 1},   // self-test
    {6, 3, 6, 2},   // three-key test
    {8, 3, 7, 2},   // operating instructions
    {9, 2, 8, 1},   // settings and data backup
};

// The entries whose pages stand in this plug-in as it is; the others keep
// their place, template and options and show nothing yet.
constexpr std::array<std::pair<int, int>, 5> kBuiltEntries = {{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {4, 1}}};

// Page 1.4's rows: a fixed title over the value of a row of the standard
// list (numbered from 1).
struct ListRow {
    const char* title;
    int standardRow;
};
constexpr ListRow kListRows[] = {
    {"嵌入式软件版本号", 1}, {"设备类型", 2},  {"通用指令版本", 3}, {"专用指令版本", 4},
    {"软件版本", 5},         {"硬件版本", 6},  {"长地址", 7},       {"产品编号", 8},
    {"工位号", 9},           {"描述符", 10},   {"最终装配代码", 11}, {"日期", 12},
    {"传感器序列号", 13},    {"主变量报警", 18}, {"输出特性", 20},   {"量程单位", 21},
    {"量程上限", 22},        {"量程下限", 23}, {"阻尼", 24},        {"写保护状态", 25},
};

DeviceInfoListOptions DeviceInfoListForm() {
    DeviceInfoListOptions form;
    for (int command : {0, 12, 13, 14, 16}) form.chain.push_back(DeviceListRead::Command(command));
    form.chain.push_back(DeviceListRead::Block(CDeviceInfoListDlg::kFirmwareBlock));
    form.blocksAfter = {};
    const std::vector<DeviceListRow> standard = CDeviceInfoListDlg::StandardRows();
    for (const ListRow& row : kListRows)
        form.rows.push_back({tvx::plugin::PageText::Literal(row.title), standard.at(row.standardRow - 1).value});
    return form;
}

}  // namespace

std::vector<int> MenuSizes() { return {4, 3, 1, 3, 2, 2, 2, 1}; }

const tvx::hart::ResponseDecoder<DeviceRecord>& Decoder() {
    static const tvx::hart::ResponseDecoder<DeviceRecord> decoder = [] {
        tvx::hart::ResponseDecoder<DeviceRecord> d = tvx::hart::LumvarDecoder();
        for (const auto& c : tvx::hart::VibrationLayouts<DeviceRecord>::kCommands) d.Add(c);
        return d;
    }();
    return decoder;
}

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::morvane::Profile("Kalvent");
    p.AddResourceModule(std::string(kResourceModule));
    for (const Move& m : kMoves) p.MovePage(m.fromButton, m.fromSub, m.toButton, m.toSub);
    // Its own pages: 1.1 on its template, 7.1 the amplitude calibration.
    p.ReplacePage(1, 1, {0, 0, CDeviceInfoDlg::kDialogId, "CDeviceInfoDlg",
                         &tvx::plugin::MakePage<CDeviceInfoDlg>, tvx::plugin::HideRule::WhenVisible});
    if (tvx::plugin::PageEntry* info = p.Find(1, 1)) info->templateModule = std::string(kResourceModule);
    p.ReplacePage(7, 1, {0, 0, 19049, "CAmplitudeCalDlg", nullptr, tvx::plugin::HideRule::WhenVisible});
    p.SetOptions(1, 4, DeviceInfoListForm());
    p.SetMenu(MenuSizes());
    for (tvx::plugin::PageEntry& e : p.pages)
        if (std::find(kBuiltEntries.begin(), kBuiltEntries.end(), std::pair{e.button, e.sub}) == kBuiltEntries.end())
            e.make = nullptr;
    p.units = &Units();
    p.decoder = &Decoder();
    return p;
}

}  // namespace kalvent
