// The profile of the Elvaro two-float level transmitter plug-in.
#pragma once

#include <cstdint>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/plugin/profile.h"

namespace elvaro {

// The file stem of the language files ("Elvarine_CH.INI", "Elvarine_EN.INI"),
// which differs from the model and the library's name.
inline constexpr const char* kLanguageStem = "Elvarine";

// The torque-tube room for the stem "Elvarine", its print header in
// "ElvaroPRINT", with Elvaro's menu (4, 3, 1, 4, 2, 3, 2, 2, 1: the probe
// parameters at 8.1 and the second float at 8.2, captions "IDC_BUTTON1" and
// "IDC_BUTTON2" of "FRAME10"), its templates (module "Elvaro"), its
// decoders, its forms of pages 1.4 and 2.1 to 2.3, its calibration pages
// in length units (4.2, 4.3 and 7.1, elvaro_calibration.h), its forms of
// 6.1 and 6.3 (elvaro_service_pages.h) and its pages of menu 8
// (elvaro_probe_pages.h).
tvx::plugin::PluginProfile Profile();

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

}  // namespace elvaro
