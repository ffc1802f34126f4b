/*
 * Assembles the family's default profile, which plug-ins take and then alter. Profile joins the
 * menu sizes, the page table and pointers to the default unit table and the standard decoder.
 * PageTable ties each menu position to a dialog, a class and a factory, and for some pages to an
 * options record, part of them built from the model word. The menu sizes and the table are
 * separate lists that have to describe the same 27 positions.
 */
#include "tvx/pages/pressure/pressure_table.h"

#include <chrono>
#include <string>

#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/cancel_trim_dlg.h"
#include "tvx/pages/damping_dlg.h"
#include "tvx/pages/device_info_dlg.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/poll_address_dlg.h"
#include "tvx/pages/tag_date_dlg.h"
#include "tvx/pages/tag_date_options.h"
#include "tvx/pages/key_test_dlg.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/pages/loop_current_dlg.h"
#include "tvx/pages/linearity_test_dlg.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/print_info_dlg.h"
#include "tvx/pages/settings_dlg.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/explain_options.h"
#include "tvx/pages/materials_dlg.h"
#include "tvx/pages/self_test_dlg.h"
#include "tvx/pages/rtd_trim_dlg.h"
#include "tvx/pages/sensor_auto_config_dlg.h"
#include "tvx/pages/sensor_config_dlg.h"
#include "tvx/pages/sensor_trim_dlg.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/pages/user_explain_dlg.h"
#include "tvx/pages/user_trim_dlg.h"
#include "tvx/pages/range_setup_dlg.h"
#include "tvx/pages/rerange_dlg.h"
#include "tvx/pages/write_protect_dlg.h"
#include "tvx/pages/zero_bias_dlg.h"

namespace tvx::pages::pressure {

using plugin::HideRule;
using plugin::PageEntry;
using plugin::PageOptions;

namespace {

// The pages whose texts stand in a section of their own name, not their
// menu position's.
struct NamedSection {
    int button, sub;
    const char* section;
};
// Positions not listed, such as 6.3, 7.2 or 8.3, keep the section they already have. The match
// goes by position and not by class, so a page moved elsewhere in the menu needs its row here
// changed as well.
constexpr NamedSection kNamedSections[] = {
    {5, 1, "IDD_DIALOG5_1_001"}, {5, 2, "IDD_DIALOG5_2_001"}, {6, 1, "IDD_DIALOG6_1_001"},
    {6, 2, "IDD_DIALOG6_2_001"}, {7, 1, "IDD_DIALOG7_1_001"}, {8, 1, "IDD_DIALOG8_1_001"},
    {8, 2, "IDD_DIALOG8_2_001"}, {9, 1, "IDD_DIALOG9_1_001"}, {9, 2, "IDD_DIALOG9_2_001"},
};

}  // namespace

// Adds up to 27, one for each row of PageTable; the seventh main button, for instance, has 2
// entries and the table holds 7.1 and 7.2. A changed number needs a row added or removed there.
std::vector<int> MenuSizes() { return {4, 4, 1, 4, 2, 3, 2, 3, 4}; }

std::vector<PageEntry> PageTable(std::string_view modelWord) {
    // Copied into a string for the two joins below, so the section names do not depend on how long
    // the caller's text lives.
    const std::string model(modelWord);
    // One record serves both 5.1 and 5.2; the word "Lumvar" gives "Lumvar_PRINT".
    const PageOptions print = PageOptions::Of(PrintHeaderOptions{model + "_PRINT"});
    LinearTrimOptions linear;
    // The space belongs to the section name: "Lumvar" gives "TRIMPRESSTOMETER Lumvar". A plug-in
    // that has to keep another model's section must set these options anew, since the model word
    // alone decides it here.
    linear.rangeFlagSection = "TRIMPRESSTOMETER " + model;
    // Class name, dialog constant and factory in a row name the same class and have to be changed
    // together; 8.3 is the one row that gives its dialog as a plain number. Rows that end at the
    // hide rule leave their options default-constructed.
    std::vector<PageEntry> table{
        {1, 1, CDeviceInfoDlg::kDialogId, "CDeviceInfoDlg", &tvx::plugin::MakePage<CDeviceInfoDlg>, HideRule::WhenVisible,
         PageOptions::Of(DeviceInfoOptions{16})},
        {1, 2, CPollAddressDlg::kDialogId, "CPollAddressDlg", &tvx::plugin::MakePage<CPollAddressDlg>, HideRule::WhenVisible},
        {1, 3, CTagDateDlg::kDialogId, "CTagDateDlg", &tvx::plugin::MakePage<CTagDateDlg>, HideRule::ByPlacing,
         PageOptions::Of(TagDateOptions{})},
        {1, 4, CDeviceInfoListDlg::kDialogId, "CDeviceInfoListDlg", &tvx::plugin::MakePage<CDeviceInfoListDlg>,
         HideRule::ByPlacing},
        {2, 1, CRangeSetupDlg::kDialogId, "CRangeSetupDlg", &tvx::plugin::MakePage<CRangeSetupDlg>, HideRule::ByPlacing},
        {2, 2, CRerangeDlg::kDialogId, "CRerangeDlg", &tvx::plugin::MakePage<CRerangeDlg>, HideRule::ByPlacing},
        {2, 3, CDampingDlg::kDialogId, "CDampingDlg", &tvx::plugin::MakePage<CDampingDlg>, HideRule::ByPlacing},
        {2, 4, CWriteProtectDlg::kDialogId, "CWriteProtectDlg", &tvx::plugin::MakePage<CWriteProtectDlg>, HideRule::ByPlacing},
        {3, 1, CPvMonitorDlg::kDialogId, "CPvMonitorDlg", &tvx::plugin::MakePage<CPvMonitorDlg>, HideRule::ByPlacing,
         PageOptions::Of(PvMonitorOptions{std::chrono::milliseconds(700)})},
        {4, 1, CLoopCurrentDlg::kDialogId, "CLoopCurrentDlg", &tvx::plugin::MakePage<CLoopCurrentDlg>,
         HideRule::ByPlacing},
        {4, 2, CSensorTrimDlg::kDialogId, "CSensorTrimDlg", &tvx::plugin::MakePage<CSensorTrimDlg>, HideRule::ByPlacing,
         PageOptions::Of(SensorTrimOptions{})},
        {4, 3, CZeroBiasDlg::kDialogId, "CZeroBiasDlg", &tvx::plugin::MakePage<CZeroBiasDlg>, HideRule::ByPlacing},
        {4, 4, CCancelTrimDlg::kDialogId, "CCancelTrimDlg", &tvx::plugin::MakePage<CCancelTrimDlg>,
         HideRule::WhenVisible},
        {5, 1, CLinearityTestDlg::kDialogId, "CLinearityTestDlg", &tvx::plugin::MakePage<CLinearityTestDlg>,
         HideRule::WhenVisible, print},
        {5, 2, CPrintInfoDlg::kDialogId, "CPrintInfoDlg", &tvx::plugin::MakePage<CPrintInfoDlg>, HideRule::WhenVisible,
         print},
        {6, 1, CMaterialsDlg::kDialogId, "CMaterialsDlg", &tvx::plugin::MakePage<CMaterialsDlg>, HideRule::WhenVisible},
        {6, 2, CSelfTestDlg::kDialogId, "CSelfTestDlg", &tvx::plugin::MakePage<CSelfTestDlg>, HideRule::WhenVisible},
        {6, 3, CKeyTestDlg::kDialogId, "CKeyTestDlg", &tvx::plugin::MakePage<CKeyTestDlg>, HideRule::WhenVisible},
        {7, 1, CUserTrimDlg::kDialogId, "CUserTrimDlg", &tvx::plugin::MakePage<CUserTrimDlg>, HideRule::WhenVisible},
        {7, 2, CUserExplainDlg::kDialogId, "CUserExplainDlg", &tvx::plugin::MakePage<CUserExplainDlg>,
         HideRule::WhenVisible, PageOptions::Of(ExplainOptions{"USEREXPLAIN", 8})},
        {8, 1, CLinearTrimDlg::kDialogId, "CLinearTrimDlg", &tvx::plugin::MakePage<CLinearTrimDlg>,
         HideRule::WhenVisible, PageOptions::Of(linear)},
        {8, 2, CTempCompDlg::kDialogId, "CTempCompDlg", &tvx::plugin::MakePage<CTempCompDlg>, HideRule::WhenVisible},
        {8, 3, 19052, "CExplainDlg", &tvx::plugin::MakePage<CExplainDlg>, HideRule::WhenVisible,
         PageOptions::Of(ExplainOptions{"LINEEXPLAIN", 19})},
        {9, 1, CSensorConfigDlg::kDialogId, "CSensorConfigDlg", &tvx::plugin::MakePage<CSensorConfigDlg>,
         HideRule::WhenVisible},
        {9, 2, CSettingsDlg::kDialogId, "CSettingsDlg", &tvx::plugin::MakePage<CSettingsDlg>, HideRule::WhenVisible},
        {9, 3, CRtdTrimDlg::kDialogId, "CRtdTrimDlg", &tvx::plugin::MakePage<CRtdTrimDlg>, HideRule::WhenVisible},
        {9, 4, CSensorAutoConfigDlg::kDialogId, "CSensorAutoConfigDlg", &tvx::plugin::MakePage<CSensorAutoConfigDlg>,
         HideRule::WhenVisible},
    };
    // Runs once the table stands, because the rows themselves give no section. Each entry is
    // compared with each listed position, so the order of neither list matters: 8.1 gets
    // "IDD_DIALOG8_1_001", and an entry that matches nothing is left alone.
    for (PageEntry& e : table)
        for (const NamedSection& n : kNamedSections)
            if (e.button == n.button && e.sub == n.sub) e.section = n.section;
    return table;
}

plugin::PluginProfile Profile(std::string_view modelWord) {
    plugin::PluginProfile p;
    p.modelWord = modelWord;
    p.subButtons = MenuSizes();
    p.pages = PageTable(modelWord);
    // The order counts: the pages' templates come before the framework's, and a plug-in's own
    // module is put in front of both.
    p.resourceModules = {std::string(plugin::kPagesResourceModule), "framework"};
    // The profile points at shared objects here. A derived profile therefore sets the pointer to a
    // table or decoder of its own, which has to live as long as the profile does, and leaves the
    // shared one unchanged for other plug-ins.
    p.units = &hart::DefaultUnitTable();
    p.decoder = &hart::StandardDecoder();
    return p;
}

}  // namespace tvx::pages::pressure
