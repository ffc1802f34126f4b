// Elvaro's forms of the room's pages 1.4 and 2.1 to 2.3, which its profile
// sets at those entries.
#pragma once

#include <cstdint>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/device_info_options.h"

namespace tvx::pages::corvel::elvaro {

// Page 1.4: 0, 12, 13, 14, 15, 16, 162, 172, block 255, then 144 for the
// controller offset (parameter 3), the first failure ending the read with
// the failure box; the level rows with the version from the record's
// version byte and the controller offset ("控制器偏移量", "%.03f") last, in
// place of the displacer height.
tvx::pages::DeviceInfoListOptions DeviceListForm();
std::vector<tvx::pages::DeviceListRow> DeviceListRows();
std::uint8_t VersionByte(const tvx::hart::DeviceRecord& record);

// Page 2.2: the room's page on Elvaro's template with two display
// variables and their decimals (0 to 3); the variables' items by what is
// connected (DisplayVariables), rebuilt at every fill; a list without a
// selection sends its byte as read; the read 15, 164 and block 0.
tvx::pages::DampingDisplayOptions DampingDisplayForm();
// "电流值" 0, "百分比" 1, "液位值" 2, with the temperature sensor "温度值" 3,
// with the second float "第二浮子电流值" 7, "第二浮子百分比" 8 and
// "第二浮子液位值" 9, in that order.
std::vector<tvx::pages::CodedItem> DisplayVariables(const tvx::hart::DeviceRecord& record);

// Page 2.3: the room's page with the first float's alarm limits (probe
// parameters 5 and 6 in the PV unit), read 15, block 0, 144 [05] and
// 144 [06]; under protection only the protect list and the buttons usable.
tvx::pages::WriteProtectOptions WriteProtectForm();

// Page 2.1: the room's page with the four length units of Elvaro's
// template, m, cm, mm and the special unit "Specl" (45, 48, 49, 253); any
// other unit shows no selection and goes back as read.
tvx::pages::RangeUnitOptions RangeUnitForm();

}  // namespace tvx::pages::corvel::elvaro
