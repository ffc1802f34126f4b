// Elvaro's monitor and service pages:
//  - 3.1 the Quellan layer's monitor (rows 3 and 4 labelled with the unit
//    the answer carries), read with 15, 14 and block 0 on showing, its
//    rows' lists and codes by the connection flags of block 0 and built
//    again only when a flag changed since the last build;
//  - 6.1 the torque-tube room's materials and nameplate page, unchanged in
//    its reads, lists, groups and writes, on Elvaro's template, its
//    language section "Elvaro_IDD_DIALOG6_1" and no key read from it: every
//    caption keeps the template's Chinese text in both languages;
//  - 6.3 the level room's key test of three keys (Z 0x02, S 0x04, M 0x10)
//    on Elvaro's template, where the fourth key's controls stay hidden and
//    bit 0x08 does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/pages/key_test_dlg.h"
#include "tvx/pages/materials_dlg.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::corvel::elvaro {

// Page 3.1: "液位值" and "电流值" in rows 1 and 2; rows 3 and 4 "百分比" 1
// and "传感器" (row 4 "传感器值") 4, with the temperature sensor "温度值" 3,
// with the second float "第2浮子电流值" 7, "第2浮子百分比" 8, "第2浮子液位值"
// 9 and "第2浮子传感器" 11; polled every 1000 ms.
tvx::pages::PvMonitorOptions PvMonitorForm();
std::vector<std::uint8_t> MonitorCodes(const tvx::hart::DeviceRecord& record);

inline constexpr const char* kMaterialsSection = "Elvaro_IDD_DIALOG6_1";
tvx::pages::MaterialsOptions MaterialsForm();
tvx::pages::PictureKeyTestOptions KeyTestForm();

// 3.1, 6.1 and 6.3 on Elvaro's profile.
void SetServicePages(tvx::plugin::PluginProfile& p);

}  // namespace tvx::pages::corvel::elvaro
