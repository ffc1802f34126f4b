// The torque-tube room's service pages of menus 6 and 8:
//  - 6.1 the materials with the nameplate (CMaterialsDlg below): the level
//    room's seven coded installation lists (a position is its code, 129
//    with bytes 7 to 10 as 255) read with 13, 12, 172 and 128, and the
//    product number (the message, 17), the inspector, the model (the
//    descriptor, 18), the float number and the manufacture and installation
//    dates (the nameplate, 173);
//  - 6.3 the key test of four keys A, B, C and D;
//  - 8.1 the displacer and torque-tube parameters
//    (corvel_displacer_param_dlg.h).
#pragma once

#include <array>
#include <cstdint>

#include "tvx/pages/key_test_dlg.h"
#include "tvx/pages/materials_dlg.h"

namespace tvx::pages::corvel {

// The language section of 6.1's two buttons.
inline constexpr const char* kMaterialsSection = "Corvel_IDD_DIALOG6_1";
MaterialsOptions MaterialsForm();

// Page 6.1: the shared materials page with the nameplate part. Four groups
// are written, each only when it changed and in this order, the first
// failure ending them with "命令发送失败!" (caption "警告"): the
// installation lists (129), the product number (17), the nameplate (the
// six date lists, the inspector and the float number: 173), the model (18,
// with the record's tag and date); the progress counts the changed groups.
class CMaterialsDlg : public pages::CMaterialsDlg {
public:
    static constexpr int kProductNumber = 19007, kInspector = 19008, kModel = 19009, kFloatNumber = 19010;
    static constexpr std::array<int, 3> kManufactureDate{19046, 19047, 19048};
    static constexpr std::array<int, 3> kInstallDate{19049, 19050, 19051};
    // The highest byte each date list shows (year - 2000 up to 2030, month - 1, day - 1).
    static constexpr std::array<std::uint8_t, 3> kDateLimits{30, 11, 30};

    explicit CMaterialsDlg(const plugin::PageEntry& entry);

private:
    bool Written(int command, const hart::RequestWriter& request) const;
};

// Page 6.3: A 0x10, B 0x04, C 0x08 and D 0x02 of the key byte, otherwise
// the level room's form.
PictureKeyTestOptions KeyTestForm();

// 6.1, 6.3 and 8.1 on a profile of the room.
void SetServicePages(plugin::PluginProfile& p);

}  // namespace tvx::pages::corvel
