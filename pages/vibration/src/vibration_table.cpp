#include "tvx/pages/vibration/vibration_table.h"

#include <string>
#include <vector>

#include "tvx/hart/families/vibration_layouts.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/explain_options.h"
#include "tvx/pages/morvane/morvane_table.h"
#include "tvx/pages/vibration/amplitude_cal_dlg.h"
#include "tvx/pages/vibration/device_info_dlg.h"
#include "tvx/pages/vibration/measurement_types.h"
#include "tvx/pages/vibration/range_setup_dlg.h"
#include "tvx/pages/vibration/vibration_linearity_dlg.h"
#include "tvx/pages/vibration/vibration_monitor_dlg.h"
#include "tvx/pages/vibration/vibration_settings_dlg.h"

namespace tvx::pages::vibration {

using tvx::hart::DeviceRecord;
using tvx::pages::CDeviceInfoListDlg;
using tvx::pages::DeviceInfoListOptions;
using tvx::pages::DeviceListRead;
using tvx::pages::DeviceListRow;

namespace {

// The family's pages on the room's entries: (from) -> (to), in this order.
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

// Page 7.2: the five paragraphs of the amplitude calibration's instructions.
constexpr int kAmplitudeExplainParagraphs = 5;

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

// Page 2.1: the unit list's one item (242 written with the range), read
// and filled by the page itself; choosing the unit sends nothing.
tvx::pages::RangeUnitOptions RangeForm() {
    tvx::pages::RangeUnitOptions form;
    form.units = {kUnitMmPerSecond};
    form.unitChangeWrites = false;
    return form;
}

// Page 2.2: damping and the local display without the characteristic; the
// display variables have three items each, and one the lists cannot show
// goes back as read.
tvx::pages::DampingDisplayOptions DampingDisplayForm() {
    tvx::pages::DampingDisplayOptions form;
    form.hasCharacteristic = false;
    form.characteristicWritable = false;
    form.firstVariable = {{0, 1, 2}, -1, 0, true};
    form.secondVariable = {{0, 1, 2}, -1, 0, true};
    return form;
}

// Page 2.3: write protection alone, read with command 15.
tvx::pages::WriteProtectOptions WriteProtectForm() {
    tvx::pages::WriteProtectOptions form;
    form.readCommands = {15};
    form.alarmCurrent = false;
    return form;
}

// Page 4.2: blocks 0 and 9 read on showing, the value in the unit of the
// measurement type without conversion; the special PV unit refuses only the
// download.
tvx::pages::ZeroTrimOptions ZeroTrimForm() {
    tvx::pages::ZeroTrimOptions form;
    form.conversion = tvx::plugin::ScaledConversion(1.0);
    form.specialUnitRefusesZero = false;
    form.readTrimOnShow = true;
    form.skipDownload = tvx::pages::ZeroTrimOptions::Skip::Empty;
    form.unitLabel = [](const DeviceRecord& r) {
        const MeasurementType* type = FindMeasurementType(r.measurementType);
        return std::string(type ? type->unit : kNoTypeUnitText);
    };
    form.fields = tvx::pages::VibrationCalFields();
    return form;
}

// Page 4.3: the zero trim's row alone, block 0 in the vibration fields.
tvx::pages::CancelTrimOptions CancelTrimForm() {
    tvx::pages::CancelTrimOptions form;
    form.rowBoxes = {19101};
    form.sendSteps = 3;
    form.fields = tvx::pages::VibrationCalFields();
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

tvx::plugin::PluginProfile Profile(std::string_view modelWord) {
    auto p = tvx::pages::morvane::Profile(modelWord);
    // The plug-in's own resource module, searched before the family's.
    const std::string module(modelWord);
    p.AddResourceModule(module);
    for (const Move& m : kMoves) p.MovePage(m.fromButton, m.fromSub, m.toButton, m.toSub);
    // Its own pages: 1.1 on its template, 7.1 the amplitude calibration.
    p.ReplacePage(1, 1, {0, 0, CDeviceInfoDlg::kDialogId, "CDeviceInfoDlg",
                         &tvx::plugin::MakePage<CDeviceInfoDlg>, tvx::plugin::HideRule::WhenVisible});
    if (tvx::plugin::PageEntry* info = p.Find(1, 1)) info->templateModule = module;
    p.ReplacePage(7, 1, {0, 0, CAmplitudeCalDlg::kDialogId, "CAmplitudeCalDlg",
                         &tvx::plugin::MakePage<CAmplitudeCalDlg>, tvx::plugin::HideRule::WhenVisible});
    p.SetOptions(7, 2, tvx::pages::ExplainOptions{"LINEEXPLAIN", kAmplitudeExplainParagraphs});
    // 5.1 in its vibration form, with the family's print header.
    p.ReplacePage(5, 1, {0, 0, CVibrationLinearityDlg::kDialogId, "CLinearityTestDlg",
                         &tvx::plugin::MakePage<CVibrationLinearityDlg>, tvx::plugin::HideRule::WhenVisible,
                         tvx::plugin::PageOptions::Of(tvx::pages::morvane::PrintHeaderForm())});
    // 3.1 in its vibration form.
    p.ReplacePage(3, 1, {0, 0, CVibrationMonitorDlg::kDialogId, "CPvMonitorDlg",
                         &tvx::plugin::MakePage<CVibrationMonitorDlg>, tvx::plugin::HideRule::ByPlacing,
                         tvx::plugin::PageOptions::Of(VibrationMonitorForm())});
    p.SetOptions(1, 4, DeviceInfoListForm());
    // 2.1 in its vibration form; the other entries of menus 2 and 4 are the
    // family's pages with the room's options.
    p.ReplacePage(2, 1, {0, 0, CVibrationRangeDlg::kDialogId, "CRangeSetupDlg",
                         &tvx::plugin::MakePage<CVibrationRangeDlg>, tvx::plugin::HideRule::ByPlacing,
                         tvx::plugin::PageOptions::Of(RangeForm())});
    p.SetOptions(2, 2, DampingDisplayForm());
    p.SetOptions(2, 3, WriteProtectForm());
    p.SetOptions(4, 2, ZeroTrimForm());
    p.SetOptions(4, 3, CancelTrimForm());
    // 8.1 in its vibration form with the device data report.
    p.ReplacePage(8, 1, {0, 0, CVibrationSettingsDlg::kDialogId, "CSettingsDlg",
                         &tvx::plugin::MakePage<CVibrationSettingsDlg>, tvx::plugin::HideRule::WhenVisible,
                         tvx::plugin::PageOptions::Of(VibrationSettingsForm())});
    p.SetMenu(MenuSizes());
    p.units = &Units();
    p.decoder = &Decoder();
    return p;
}

}  // namespace tvx::pages::vibration
