#include "tvx/pages/target/target_table.h"

#include <chrono>
#include <utility>

#include "tvx/hart/families/level_layouts.h"
#include "tvx/hart/families/target_layouts.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/target/target_units.h"

namespace tvx::pages::target {

namespace {

using R = hart::DeviceRecord;

// Entries whose pages come later: the template and class stand, no factory.
plugin::PageEntry Awaited(int dialogId, std::string_view className) { return {0, 0, dialogId, className}; }

}  // namespace

std::vector<int> MenuSizes() { return {4, 3, 1, 3, 2, 3, 2, 1, 3}; }

plugin::MenuCaptions Captions() {
    plugin::MenuCaptions c = level::Captions();
    c.entries[{2, 2}] = {.key = "IDC_BUTTON3"};
    c.entries[{2, 3}] = {.key = "IDC_BUTTON4"};
    c.entries[{4, 2}] = {.key = "IDC_BUTTON3"};
    c.entries[{4, 3}] = {.key = "IDC_BUTTON4"};
    c.entries[{7, 2}] = {.key = "IDC_BUTTON3"};
    return c;
}

std::span<const hart::DecodedCommand<R>> DecodedCommands() {
    static const std::vector<hart::DecodedCommand<R>> commands = [] {
        std::vector<hart::DecodedCommand<R>> all(hart::StandardDecodedCommands().begin(),
                                                 hart::StandardDecodedCommands().end());
        const auto put = [&all](const hart::DecodedCommand<R>& own) {
            for (auto& c : all)
                if (c.command == own.command) {
                    c = own;
                    return;
                }
            all.push_back(own);
        };
        for (const auto& c : hart::LevelLayouts<R>::kCommands) put(c);
        for (const auto& c : hart::TargetLayouts<R>::kCommands) put(c);
        return all;
    }();
    return commands;
}

const hart::ResponseDecoder<R>& Decoder() {
    static const hart::ResponseDecoder<R> decoder{DecodedCommands()};
    return decoder;
}

plugin::PluginProfile Profile(std::string_view modelWord, std::string printSection) {
    auto p = level::Profile(modelWord);
    p.AddResourceModule(std::string(kResourceModule));
    // The pages that move up one place, with their language sections.
    p.MovePage(2, 3, 2, 2);
    p.MovePage(2, 4, 2, 3);
    p.MovePage(7, 3, 7, 2);
    p.SetMenu(MenuSizes());
    // Pages of the room's own, or the room's forms of the level pages.
    p.ReplacePage(1, 4, Awaited(19004, "CDeviceInfoListDlg"));
    p.ReplacePage(2, 1, Awaited(19006, "CRangeSetupDlg"));
    p.ReplacePage(2, 2, Awaited(19008, "CDampingDlg"));
    p.ReplacePage(4, 2, Awaited(19018, "CZeroTrimDlg"));
    p.ReplacePage(4, 3, Awaited(19019, "CCancelTrimDlg"));
    p.ReplacePage(8, 1, Awaited(19049, "CProductionInfoDlg"));
    p.ChangeOptions<PvMonitorOptions>(3, 1, [](PvMonitorOptions& o) { o.pause = std::chrono::milliseconds(kMonitorPauseMs); });
    for (int sub : {1, 2}) p.SetOptions(5, sub, PrintHeaderOptions{.section = printSection});
    p.captions = Captions();
    p.units = &UnitNames();
    p.decoder = &Decoder();
    return p;
}

}  // namespace tvx::pages::target
