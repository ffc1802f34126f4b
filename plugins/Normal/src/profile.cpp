#include "profile.h"

#include <cstdint>
#include <limits>

#include "tvx/pages/device_info_dlg.h"

namespace normal {

namespace {

using tvx::plugin::HideRule;
using tvx::plugin::PageEntry;

// The instrument may be of any maker, so the plug-in only reads what every
// HART instrument answers: the device information page (commands 0, 12, 14
// and 15). One main button with that one entry.
tvx::plugin::PluginProfile MakeProfile() {
    tvx::plugin::PluginProfile p;
    p.modelWord = "Normal";
    p.subButtons = {1};
    p.pages = {
        {1, 1, tvx::pages::CDeviceInfoDlg::kDialogId, "CDeviceInfoDlg", &tvx::plugin::MakePage<tvx::pages::CDeviceInfoDlg>,
         HideRule::WhenVisible},
    };
    // The standard pages' template, skin and cursors.
    p.resourceModules = {"Kestrin_RP", "framework"};
    p.units = &tvx::hart::DefaultUnitTable();
    p.decoder = &tvx::hart::StandardDecoder();
    // The software revision of another maker's instrument says nothing about
    // what this plug-in supports (universal commands only), so page 1.1
    // never warns about it.
    p.softwareRevisionLimit = std::numeric_limits<std::uint8_t>::max();
    // No page of this plug-in monitors, prints or linearises: the monitor
    // pause and the Data.tva and Infor.sys sections are not used.
    return p;
}

}  // namespace

const tvx::plugin::PluginProfile& Profile() {
    static const tvx::plugin::PluginProfile profile = MakeProfile();
    return profile;
}

}  // namespace normal
