#include "profile.h"

#include <algorithm>
#include <string>
#include <utility>

#include "tvx/pages/corvel/elvaro_calibration.h"
#include "tvx/pages/corvel/elvaro_decoder.h"
#include "tvx/pages/corvel/elvaro_probe_pages.h"
#include "tvx/pages/corvel/elvaro_settings_dlg.h"
#include "tvx/pages/corvel/elvaro_service_pages.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/families/elvaro_record.h"
#include "tvx/pages/corvel/corvel_table.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/plugin/page_text.h"

namespace elvaro {

// The torque-tube room's Elvaro forms.
namespace forms = tvx::pages::corvel::elvaro;

namespace {

// Elvaro's templates (resources/templates/Elvaro), searched first.
constexpr const char* kElvaroResourceModule = "Elvaro";
constexpr const char* kElvaroPrintSection = "ElvaroPRINT";


// Page 1.4 reads the version from block 255 and the controller offset.
constexpr std::uint8_t kElvaroVersionBlock = 255;
constexpr int kProbeReadCommand = 144;

}  // namespace

std::vector<tvx::pages::CodedItem> DisplayVariables(const tvx::hart::DeviceRecord& record) {
    std::vector<tvx::pages::CodedItem> items = {{"电流值", 0}, {"百分比", 1}, {"液位值", 2}};
    if (record.tempSensorConnected == 1) items.push_back({"温度值", 3});
    if (record.secondFloatConnected == 1)
        items.insert(items.end(), {{"第二浮子电流值", 7}, {"第二浮子百分比", 8}, {"第二浮子液位值", 9}});
    return items;
}

tvx::pages::DampingDisplayOptions DampingDisplayForm() {
    using tvx::pages::CodedList;
    using tvx::pages::PageRead;
    constexpr int kReadButton = 19000;
    constexpr int kFocusStays = 0;
    tvx::pages::DampingDisplayOptions o = tvx::pages::corvel::DampingDisplayForm();
    // The variables' codes come from the record; a list without a selection
    // sends its byte as read.
    o.firstVariable = CodedList{{}, -1, 0, true, {}, kReadButton};
    o.secondVariable = CodedList{{}, -1, 0, true, {}, kFocusStays};
    o.firstDecimals = CodedList{{0, 1, 2, 3}, -1, 0, true, {}, kFocusStays};
    o.secondDecimals = o.firstDecimals;
    o.variableItems = &DisplayVariables;
    // Block 0 brings the connection flags the lists are built from.
    o.reads = {PageRead::Command(15), PageRead::Command(164), PageRead::Block(0)};
    return o;
}

tvx::pages::WriteProtectOptions WriteProtectForm() {
    using tvx::pages::PageRead;
    tvx::pages::WriteProtectOptions o = tvx::pages::corvel::WriteProtectForm();
    o.parameterLimits = tvx::pages::ParameterLimitGroup{
        .lowerNumber = tvx::hart::kProbeFirstAlarmLower, .upperNumber = tvx::hart::kProbeFirstAlarmUpper};
    o.protectedControls = std::vector<int>{19019, o.parameterLimits->lowerEdit, o.parameterLimits->upperEdit};
    o.reads = {PageRead::Command(15), PageRead::Block(0),
               PageRead::Bytes(144, {tvx::hart::kProbeFirstAlarmLower}),
               PageRead::Bytes(144, {tvx::hart::kProbeFirstAlarmUpper})};
    return o;
}

std::uint8_t VersionByte(const tvx::hart::DeviceRecord& record) { return record.versionByte; }

std::vector<tvx::pages::DeviceListRow> DeviceListRows() {
    using tvx::pages::CDeviceInfoListDlg;
    using tvx::pages::DeviceListSource;
    using tvx::plugin::PageText;
    std::vector<tvx::pages::DeviceListRow> rows = tvx::pages::level::DeviceListRows();
    rows.front() = CDeviceInfoListDlg::StandardRows(&VersionByte).front();
    rows.back() = {PageText::Literal("控制器偏移量"), [](const DeviceListSource& s) {
                       return tvx::hart::FormatFloat(s.record.probeParams[tvx::hart::kProbeControllerOffset], 3);
                   }};
    return rows;
}

tvx::pages::DeviceInfoListOptions DeviceListForm() {
    using tvx::pages::DeviceListRead;
    tvx::pages::DeviceInfoListOptions o;
    for (int command : {0, 12, 13, 14, 15, 16, 162, 172}) o.chain.push_back(DeviceListRead::Command(command));
    o.chain.push_back(DeviceListRead::Block(kElvaroVersionBlock));
    DeviceListRead offset = DeviceListRead::Command(kProbeReadCommand);
    offset.request = [](const tvx::hart::DeviceRecord&) {
        return std::vector<std::uint8_t>{tvx::hart::kProbeControllerOffset};
    };
    o.chain.push_back(std::move(offset));
    // Block 255 is read within the chain, so a failure before it skips it.
    o.blocksAfter = {};
    o.blocksAfterFailure = false;
    o.versionByte = &VersionByte;
    o.rows = DeviceListRows();
    return o;
}

tvx::pages::RangeUnitOptions RangeUnitForm() {
    namespace level = tvx::pages::level;
    tvx::pages::RangeUnitOptions o = tvx::pages::corvel::RangeUnitForm();
    o.units = {level::kUnitMetre, level::kUnitCentimetre, level::kUnitMillimetre, level::kUnitSpecial};
    return o;
}

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::corvel::Profile(kLanguageStem, kElvaroPrintSection);
    p.AddResourceModule(kElvaroResourceModule);
    p.SetMenu({4, 3, 1, 4, 2, 3, 2, 2, 1});
    // Menu 8: the probe parameters in place of the displacer, and the
    // second float.
    p.ReplacePage(8, 1, {8, 1, forms::CProbeParamDlg::kDialogId, "CProbeParamDlg",
                         &tvx::plugin::MakePage<forms::CProbeParamDlg>});
    p.Add({8, 2, forms::CSecondFloatDlg::kDialogId, "CSecondFloatDlg", &tvx::plugin::MakePage<forms::CSecondFloatDlg>});
    // 9.1: the temperature sensor, user unit and output mode with the room's storage.
    p.ReplacePage(9, 1, forms::SettingsEntry());
    // The table in menu order: HideAllPages and TerminalDll go through it.
    std::stable_sort(p.pages.begin(), p.pages.end(), [](const auto& a, const auto& b) {
        return std::pair(a.button, a.sub) < std::pair(b.button, b.sub);
    });
    p.SetOptions(1, 4, DeviceListForm());
    p.SetOptions(2, 1, RangeUnitForm());
    p.SetOptions(2, 2, DampingDisplayForm());
    p.SetOptions(2, 3, WriteProtectForm());
    forms::SetCalibrationPages(p);
    forms::SetServicePages(p);
    p.decoder = &forms::Decoder();
    return p;
}

}  // namespace elvaro
