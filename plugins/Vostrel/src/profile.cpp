/*
 * Builds the plugin's profile by starting from the profile shared by the level plugins and
 * changing only what differs: pages, menu, captions and page options. Pages are addressed by menu
 * and item, so 7, 2 is page 7.2. The decoder is made the same way, from the shared one plus
 * further command layouts, and the profile points to it.
 */
#include "profile.h"

#include <chrono>
#include <string>

#include "tvx/hart/families/vostrel_layouts.h"
#include "tvx/pages/density_temp_comp_dlg.h"
#include "tvx/pages/level/displacer_config_dlg.h"
#include "tvx/pages/level/level_density_comp.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/settings_dlg.h"

namespace vostrel {

namespace {

using tvx::hart::DeviceRecord;

}  // namespace

const tvx::hart::ResponseDecoder<DeviceRecord>& Decoder() {
    // Built on the first call and kept, because Profile hands out its address.
    static const tvx::hart::ResponseDecoder<DeviceRecord> decoder = [] {
        // A copy, so the layouts added here do not reach the shared decoder.
        tvx::hart::ResponseDecoder<DeviceRecord> d = tvx::pages::level::Decoder();
        for (const auto& c : tvx::hart::VostrelLayouts<DeviceRecord>::kCommands) d.Add(c);
        return d;
    }();
    return decoder;
}

tvx::plugin::PluginProfile Profile() {
    namespace level = tvx::pages::level;
    auto p = level::Profile("Vostrel");
    // 7.2: the density compensation in three columns by the measurement type.
    p.ReplacePage(7, 2, {0, 0, tvx::pages::CDensityTempCompDlg::kDialogId, "CDensityTempCompDlg",
                         &tvx::plugin::MakePage<tvx::pages::CDensityTempCompDlg>, tvx::plugin::HideRule::WhenVisible,
                         tvx::plugin::PageOptions::Of(level::DensityCompForm())});
    // Goes with the page put in at 7.2.
    p.AddResourceModule(std::string(level::kDensityCompResourceModule));
    p.ReplacePage(9, 1, level::DisplacerConfigEntry());
    p.SetMenu({4, 4, 1, 4, 2, 3, 3, 1, 2});
    // The menu above gives the ninth entry two items, so a caption for 9.3 would have no page.
    p.captions.entries.erase({9, 3});
    p.ChangeOptions<tvx::pages::PvMonitorOptions>(
        3, 1, [](tvx::pages::PvMonitorOptions& o) { o.pause = std::chrono::milliseconds(kMonitorPauseMs); });
    p.ChangeOptions<tvx::pages::PrintHeaderOptions>(5, 1,
                                                    [](tvx::pages::PrintHeaderOptions& o) { o.section = kPrintSection; });
    p.ChangeOptions<tvx::pages::PrintHeaderOptions>(5, 2,
                                                    [](tvx::pages::PrintHeaderOptions& o) { o.section = kPrintSection; });
    // The text record of 9.2 reads the compensation points where the
    // decoder puts them.
    p.ChangeOptions<tvx::pages::SettingsOptions>(9, 2, [](tvx::pages::SettingsOptions& o) { o.compTableApart = true; });
    p.decoder = &Decoder();
    return p;
}

}  // namespace vostrel
