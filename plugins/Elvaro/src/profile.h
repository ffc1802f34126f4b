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
// decoders and its forms of pages 1.4 and 2.1.
tvx::plugin::PluginProfile Profile();

// Page 1.4: 0, 12, 13, 14, 15, 16, 162, 172, block 255, then 144 for the
// controller offset (parameter 3), the first failure ending the read with
// the failure box; the level rows with the version from the record's
// version byte and the controller offset ("控制器偏移量", "%.03f") last, in
// place of the displacer height.
tvx::pages::DeviceInfoListOptions DeviceListForm();
std::vector<tvx::pages::DeviceListRow> DeviceListRows();
std::uint8_t VersionByte(const tvx::hart::DeviceRecord& record);

// Page 2.1: the room's page with the four length units of Elvaro's
// template, m, cm, mm and the special unit "Specl" (45, 48, 49, 253); any
// other unit shows no selection and goes back as read.
tvx::pages::RangeUnitOptions RangeUnitForm();

}  // namespace elvaro
