/*
 * Supplies the options of the configuration pages for an instrument whose lists depend on what is
 * connected to it. The forms derive from the room's own, except the device list, which is put
 * together from scratch with rows adapted from the level room. Where a list or text depends on the
 * instrument, the form carries a function on the device record, so the reads named in the same
 * form have to bring the fields that function uses.
 */
#include "tvx/pages/corvel/elvaro_configure_forms.h"

#include <utility>

#include "tvx/hart/codecs.h"
#include "tvx/hart/families/elvaro_record.h"
#include "tvx/pages/corvel/corvel_table.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/plugin/page_text.h"

namespace tvx::pages::corvel::elvaro {

namespace {

// Page 1.4 reads the version from block 255 and the controller offset.
constexpr std::uint8_t kElvaroVersionBlock = 255;
constexpr int kProbeReadCommand = 144;

}  // namespace

// The first three items are there in every case, the rest only while their flag is exactly 1. With
// the second float alone connected the codes are 0, 1, 2, 7, 8, 9, so the fourth item has code 7
// and not 3: position and code must be kept apart.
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
    // Handed over as a function rather than a finished list, because the flags are not known when
    // the form is built.
    o.variableItems = &DisplayVariables;
    // Block 0 brings the connection flags the lists are built from.
    o.reads = {PageRead::Command(15), PageRead::Command(164), PageRead::Block(0)};
    return o;
}

tvx::pages::WriteProtectOptions WriteProtectForm() {
    using tvx::pages::PageRead;
    tvx::pages::WriteProtectOptions o = tvx::pages::corvel::WriteProtectForm();
    // Must be set before protectedControls, which takes the two edit controls' ids out of this
    // group; reading them from an empty optional would be undefined.
    o.parameterLimits = tvx::pages::ParameterLimitGroup{
        .lowerNumber = tvx::hart::kProbeFirstAlarmLower, .upperNumber = tvx::hart::kProbeFirstAlarmUpper};
    o.protectedControls = std::vector<int>{19019, o.parameterLimits->lowerEdit, o.parameterLimits->upperEdit};
    // Command 144 names one parameter per request, so the two limits take two reads.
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
    // Only the first and last rows change, so the level room's list must not be empty, and its
    // last row must stay the one to give up for the controller offset.
    std::vector<tvx::pages::DeviceListRow> rows = tvx::pages::level::DeviceListRows();
    // The standard row is copied within this statement, before the list it comes from can go away.
    rows.front() = CDeviceInfoListDlg::StandardRows(&VersionByte).front();
    rows.back() = {PageText::Literal("控制器偏移量"), [](const DeviceListSource& s) {
                       return tvx::hart::FormatFloat(s.record.probeParams[tvx::hart::kProbeControllerOffset], 3);
                   }};
    return rows;
}

tvx::pages::DeviceInfoListOptions DeviceListForm() {
    using tvx::pages::DeviceListRead;
    tvx::pages::DeviceInfoListOptions o;
    // The order of these calls is the order of the chain: eight commands, then block 255, then the
    // controller offset.
    for (int command : {0, 12, 13, 14, 15, 16, 162, 172}) o.chain.push_back(DeviceListRead::Command(command));
    o.chain.push_back(DeviceListRead::Block(kElvaroVersionBlock));
    DeviceListRead offset = DeviceListRead::Command(kProbeReadCommand);
    // The command alone does not say which parameter is wanted; this byte selects the controller
    // offset that the last row shows.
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
    // The two density units of the room's list give way to the special unit.
    o.units = {level::kUnitMetre, level::kUnitCentimetre, level::kUnitMillimetre, level::kUnitSpecial};
    return o;
}

}  // namespace tvx::pages::corvel::elvaro
