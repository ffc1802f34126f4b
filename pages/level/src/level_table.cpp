#include "tvx/pages/level/level_table.h"

#include <string>

#include "tvx/hart/families/level_layouts.h"
#include "tvx/pages/device_info_dlg.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/pages/poll_address_dlg.h"

namespace tvx::pages::level {

using plugin::HideRule;
using plugin::PageEntry;
using plugin::PageOptions;

std::vector<int> MenuSizes() { return {4, 4, 1, 4, 2, 3, 3, 1, 3}; }

std::vector<PageEntry> PageTable(std::string_view) {
    constexpr HideRule kVisible = HideRule::WhenVisible;
    return {
        {1, 1, CDeviceInfoDlg::kDialogId, "CDeviceInfoDlg", &plugin::MakePage<CDeviceInfoDlg>, kVisible,
         PageOptions::Of(DeviceInfoOptions{kRevisionLimit})},
        {1, 2, CPollAddressDlg::kDialogId, "CPollAddressDlg", &plugin::MakePage<CPollAddressDlg>, kVisible,
         PageOptions::Of(PollAddressOptions{.focusUpdateAfterFill = false})},
        {1, 3, 19003, "CTagDateDlg"},
        {1, 4, 19004, "CDeviceInfoListDlg"},
        {2, 1, 19006, "CRangeSetupDlg"},
        {2, 2, 19007, "CRerangeDlg"},
        {2, 3, 19008, "CDampingDlg"},
        {2, 4, 19009, "CWriteProtectDlg"},
        {3, 1, 19011, "CPvMonitorDlg"},
        {4, 1, CLoopCurrentDlg::kDialogId, "CLoopCurrentDlg", &plugin::MakePage<CLoopCurrentDlg>, kVisible,
         PageOptions::Of(LoopCurrentForm())},
        {4, 2, 19017, "CSensorTrimDlg"},
        {4, 3, 19018, "CFixedPointTrimDlg"},
        {4, 4, 19019, "CCancelTrimDlg"},
        {5, 1, 19039, "CLinearityTestDlg"},
        {5, 2, 19040, "CPrintInfoDlg"},
        {6, 1, 19041, "CMaterialsDlg"},
        {6, 2, 19042, "CSelfTestDlg"},
        {6, 3, 19043, "CKeyTestDlg"},
        {7, 1, 19045, "CUserTrimDlg"},
        {7, 2, 19050, "CTempCompDlg"},
        {7, 3, 19047, "CUserExplainDlg"},
        {8, 1, 19049, "CDisplacerParamDlg"},
        {9, 1, 19053, "CSensorConfigDlg"},
        {9, 2, 19054, "CSettingsDlg"},
        {9, 3, 19056, "CSensorAutoConfigDlg"},
    };
}

plugin::MenuCaptions Captions() {
    plugin::MenuCaptions c;
    c.buttons[8] = {"IDC_BUTTON10", "FRAME10"};
    c.entries[{9, 3}] = {.key = "IDC_BUTTON4"};
    c.noMainCaption = {"Not Found", false};
    return c;
}

LoopCurrentOptions LoopCurrentForm() {
    LoopCurrentOptions o;
    o.calibrationLeft = {plugin::PageText::Literal(kCalibrationLeftText)};
    o.testLeft = {plugin::PageText::Literal(kTestLeftText)};
    return o;
}

const hart::ResponseDecoder<hart::DeviceRecord>& Decoder() {
    static const hart::ResponseDecoder<hart::DeviceRecord> decoder = [] {
        hart::ResponseDecoder<hart::DeviceRecord> d{hart::StandardDecodedCommands()};
        for (const auto& c : hart::LevelLayouts<hart::DeviceRecord>::kCommands) d.Add(c);
        return d;
    }();
    return decoder;
}

plugin::PluginProfile Profile(std::string_view modelWord) {
    plugin::PluginProfile p;
    p.modelWord = modelWord;
    p.subButtons = MenuSizes();
    p.pages = PageTable(modelWord);
    p.resourceModules = {std::string(kResourceModule), std::string(plugin::kPagesResourceModule), "framework"};
    p.captions = Captions();
    p.units = &UnitNames();
    p.decoder = &Decoder();
    return p;
}

}  // namespace tvx::pages::level
