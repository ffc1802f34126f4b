#include "tvx/pages/flow/flow_table.h"

#include <string>

#include "tvx/hart/families/flow_layouts.h"
#include "tvx/pages/flow/flow_conversion.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/loop_current_dlg.h"
#include "tvx/pages/lumvar/lumvar_table.h"
#include "tvx/pages/morvane/morvane_table.h"
#include "tvx/pages/three_key_test_dlg.h"
#include "tvx/pages/user_explain_dlg.h"

namespace tvx::pages::flow {

using plugin::HideRule;

namespace {

// Hidden by placing them at the page position: 1.3 to 4.2.
bool HiddenByPlacing(int button, int sub) {
    const int position = button * 10 + sub;
    return position >= 13 && position <= 42;
}

}  // namespace

std::vector<int> MenuSizes() { return {4, 4, 1, 2, 2, 3, 2, 1, 1}; }

plugin::MenuCaptions Captions() {
    plugin::MenuCaptions c = level::Captions();
    c.entries.erase({9, 3});
    c.entries[{4, 2}] = {.key = "IDC_BUTTON3"};
    c.entries[{9, 1}] = {.key = "IDC_BUTTON2"};
    return c;
}

const hart::ResponseDecoder<hart::DeviceRecord>& Decoder() {
    static const hart::ResponseDecoder<hart::DeviceRecord> decoder = [] {
        hart::ResponseDecoder<hart::DeviceRecord> d{hart::StandardDecodedCommands()};
        for (const auto& c : hart::FlowLayouts<hart::DeviceRecord>::kCommands) d.Add(c);
        return d;
    }();
    return decoder;
}

popups::CaptureOptions CaptureForm() { return morvane::CaptureForm(); }

plugin::PluginProfile Profile(std::string_view modelWord) {
    auto p = level::Profile(modelWord);
    p.AddResourceModule(std::string(kResourceModule));
    p.SetMenu(MenuSizes());
    p.captions = Captions();
    p.units = &UnitNames();
    p.decoder = &Decoder();

    p.SetOptions(2, 2, morvane::TransferForm());
    // 4.1: the standard page on its own template with its own messages.
    plugin::PageEntry loop{0, 0, CLoopCurrentDlg::kDialogId, "CLoopCurrentDlg", &plugin::MakePage<CLoopCurrentDlg>};
    loop.templateModule = std::string(plugin::kPagesResourceModule);
    p.ReplacePage(4, 1, std::move(loop));
    // The family's own pages, where the level family has others.
    p.ReplacePage(4, 2, {0, 0, 19018, "CZeroTrimDlg"});
    p.ReplacePage(5, 1, {0, 0, 19039, "CLinearityTestDlg"});
    p.ReplacePage(5, 2, {0, 0, 19040, "CPrintInfoDlg"});
    p.ReplacePage(6, 1, {0, 0, 19041, "CMaterialsDlg"});
    p.ReplacePage(6, 2, {0, 0, 19042, "CSelfTestDlg"});
    plugin::PageEntry keys{0, 0, CThreeKeyTestDlg::kDialogId, "CThreeKeyTestDlg", &plugin::MakePage<CThreeKeyTestDlg>};
    keys.templateModule = std::string(lumvar::kResourceModule);
    p.ReplacePage(6, 3, std::move(keys));
    p.ReplacePage(7, 1, {0, 0, 19045, "CUserTrimDlg"});
    p.ReplacePage(7, 2, {0, 0, CUserExplainDlg::kDialogId, "CUserExplainDlg", &plugin::MakePage<CUserExplainDlg>});
    p.ReplacePage(8, 1, {0, 0, 19049, "CProductionInfoDlg"});
    p.ReplacePage(9, 1, {0, 0, 19054, "CSettingsDlg"});

    for (plugin::PageEntry& e : p.pages)
        e.hide = HiddenByPlacing(e.button, e.sub) ? HideRule::ByPlacing : HideRule::WhenVisible;
    return p;
}

}  // namespace tvx::pages::flow
