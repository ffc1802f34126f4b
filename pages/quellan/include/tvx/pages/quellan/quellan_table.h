// The Quellan layer: the displacer level transmitters whose production
// keeps a factory inspection record (Quellan, and Rostiv derived from it),
// on the level family's room.
//
// What the layer changes of the level family:
//  - the menu: nine main buttons with 3, 3, 1, 4, 1, 2, 3, 1, 3 entries;
//    the entry keys keep their numbers in the family's full menu (1.3 and
//    2.3 "IDC_BUTTON4", 6.1 "IDC_BUTTON2", 6.2 "IDC_BUTTON3", 9.3
//    "IDC_BUTTON4"), main button 8 "IDC_BUTTON10" of "ListBtn" with its
//    section "FRAME10"; every caption narrower than 10 columns padded to
//    10, "Not Found" and "Not found" outside the menu as they stand;
//  - page 2.1 of its own (quellan_range_setup_dlg.h: range, damping and
//    the local display on one page) and the monitor 3.1 on the layer's
//    template (quellan_pv_monitor_dlg.h), the displacer parameters 8.1
//    with the tag and the nameplate of 128 and 129
//    (quellan_displacer_param_dlg.h);
//  - the family's pages at the layer's entries: the device list at 1.3,
//    write protection at 2.3, self-test at 6.1, the key test at 6.2; the
//    tag page, the print header and the materials page have no entry;
//  - the page objects in the layer's order (kObjectOrder), which the hide
//    and destroy passes follow;
//  - the record: the installation data of 128 and 129 (quellan_layouts.h),
//    no decoder for 132;
//  - page 1.3 lists the 25 standard rows, rows 8 to 10 with fixed titles;
//  - the value-acquisition popup names the unit of the device variable in
//    mode 250;
//  - the device data report of 9.2 answers a file it cannot create with
//    "数据保存失败!", as a failed report, before anything is read;
//  - the automatic configuration 9.3 offers the constant-voltage sensor
//    too, on the layer's template.
//
// The layer's plug-ins are always Chinese: they export no GetLanguage
// (TAVRIX_DEFINE_CHINESE_PLUGIN) and read only <model>_CH.INI.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "tvx/hart/response_decoders.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/plugin/menu_captions.h"
#include "tvx/plugin/profile.h"
#include "tvx/popups/value_capture_dlg.h"

namespace tvx::pages::quellan {

// The layer's texts (resources/texts/quellan) and templates.
inline constexpr std::string_view kResourceModule = "quellan";

// The layer's menu.
std::vector<int> MenuSizes();

// The 26 page objects of the layer's instruments, by template, in the order
// they are made, hidden and destroyed. Five of them have no menu entry
// (19003, 19008, 19040, 19041 and the free-standing inspection record
// 19096) and are not built: their windows never exist.
inline constexpr std::array<int, 26> kObjectOrder = {
    19001, 19002, 19003, 19004, 19006, 19007, 19008, 19009, 19011, 19016, 19017, 19018, 19019,
    19039, 19040, 19096, 19041, 19042, 19043, 19045, 19047, 19049, 19050, 19053, 19054, 19056,
};

// The entries of `p` in the order of kObjectOrder (after a derivation moved
// some of them).
void InObjectOrder(plugin::PluginProfile& p);

// Where the menu's captions stand in the layer's language file.
plugin::MenuCaptions Captions();

// Page 1.3: the family's chain (0, 12, 13, 14, 15, 16, 162, 144, 144,
// block 19, 172, then block 255 in every case) and the 25 standard rows
// with "产品编号", "仪表型号" and "工位号" in rows 8 to 10.
DeviceInfoListOptions DeviceListForm();

// The value-acquisition popup: the family's (one poll after the other,
// modes 0 and 1 in the PV unit from millimetres, mode 4 the raw reading
// with "℃"), mode 250 "%.03f" of device variable 4 with its unit's name.
popups::CaptureOptions CaptureForm();

// The level family's decoded commands with the installation data of 128
// and 129; nothing decodes 132.
const hart::ResponseDecoder<hart::DeviceRecord>& Decoder();

// The layer's profile for the model word (a literal): the level family's
// with the changes above, resource modules "quellan" first.
plugin::PluginProfile Profile(std::string_view modelWord);

}  // namespace tvx::pages::quellan
