/*
 * Describes the Kestrin_RP plug-in as data for the shared tvx plug-in code. PageTable lists the
 * pages by menu position, and MakeProfile joins that list with the button counts, the unit table,
 * the decoder, the limits and the names of the settings sections.
 */
#include "profile.h"

#include "tvx/pages/device_info_dlg.h"

namespace kestrin_rp {

namespace {

using tvx::plugin::HideRule;
using tvx::plugin::PageEntry;

// Pages of later groups join this table with their factory; until then an
// entry has none and shows nothing.
std::vector<PageEntry> PageTable() {
    // A row holds the button, the sub-button (both counted from 1), the dialog id, the class name,
    // the factory and the hide rule. For example, {3, 1, 19011, ...} belongs to setBtnDown(3, 1).
    return {
        {1, 1, 19001, "CDeviceInfoDlg", &tvx::plugin::MakePage<tvx::pages::CDeviceInfoDlg>, HideRule::WhenVisible},
        {1, 2, 19002, "CPollAddressDlg", nullptr, HideRule::WhenVisible},
        {1, 3, 19003, "CTagDateDlg", nullptr, HideRule::ByPlacing},
        {1, 4, 19004, "CDeviceInfoListDlg", nullptr, HideRule::ByPlacing},
        {2, 1, 19006, "CRangeSetupDlg", nullptr, HideRule::ByPlacing},
        {2, 2, 19007, "CRerangeDlg", nullptr, HideRule::ByPlacing},
        {2, 3, 19008, "CDampingDlg", nullptr, HideRule::ByPlacing},
        {2, 4, 19009, "CWriteProtectDlg", nullptr, HideRule::ByPlacing},
        {3, 1, 19011, "CPvMonitorDlg", nullptr, HideRule::ByPlacing},
        {4, 1, 19016, "CLoopCurrentDlg", nullptr, HideRule::ByPlacing},
        {4, 2, 19017, "CSensorTrimDlg", nullptr, HideRule::ByPlacing},
        {4, 3, 19018, "CZeroBiasDlg", nullptr, HideRule::ByPlacing},
        {4, 4, 19019, "CCancelTrimDlg", nullptr, HideRule::WhenVisible},
        {5, 1, 19039, "CLinearityTestDlg", nullptr, HideRule::WhenVisible},
        {5, 2, 19040, "CPrintInfoDlg", nullptr, HideRule::WhenVisible},
        {6, 1, 19041, "CMaterialsDlg", nullptr, HideRule::WhenVisible},
        {6, 2, 19042, "CSelfTestDlg", nullptr, HideRule::WhenVisible},
        {6, 3, 19043, "CKeyTestDlg", nullptr, HideRule::WhenVisible},
        {7, 1, 19045, "CUserTrimDlg", nullptr, HideRule::WhenVisible},
        {7, 2, 19047, "CUserExplainDlg", nullptr, HideRule::WhenVisible},
        {8, 1, 19049, "CLinearTrimDlg", nullptr, HideRule::WhenVisible},
        {8, 2, 19050, "CTempCompDlg", nullptr, HideRule::WhenVisible},
        {8, 3, 19052, "CExplainDlg", nullptr, HideRule::WhenVisible},
        {9, 1, 19053, "CSensorConfigDlg", nullptr, HideRule::WhenVisible},
        {9, 2, 19054, "CSettingsDlg", nullptr, HideRule::WhenVisible},
        {9, 3, 19055, "CRtdTrimDlg", nullptr, HideRule::WhenVisible},
        {9, 4, 19056, "CSensorAutoConfigDlg", nullptr, HideRule::WhenVisible},
    };
}

tvx::plugin::PluginProfile MakeProfile() {
    tvx::plugin::PluginProfile p;
    p.modelWord = "Kestrin_RP";
    // Sub-buttons per button, with button 1 at index 0. The counts must match the rows of
    // PageTable: button 3 has the count 1 and the single row 3.1, and the sum 27 is the number of
    // rows.
    p.subButtons = {4, 4, 1, 4, 2, 3, 2, 3, 4};
    p.pages = PageTable();
    p.resourceModules = {"Kestrin_RP", "framework"};
    // The profile keeps only the addresses of the shared unit table and decoder; it does not own
    // them.
    p.units = &tvx::hart::DefaultUnitTable();
    p.decoder = &tvx::hart::StandardDecoder();
    // The limit itself still passes: revision 16 gives no warning, 17 does.
    p.softwareRevisionLimit = 16;
    p.monitorPause = std::chrono::milliseconds(700);
    p.printSection = "Kestrin_RP_PRINT";
    // Section of Infor.sys that holds nFlag. With another name here, a flag already saved under
    // this one would no longer be found.
    p.rangeFlagSection = "TRIMPRESSTOMETER Kestrin_RP";
    return p;
}

}  // namespace

const tvx::plugin::PluginProfile& Profile() {
    static const tvx::plugin::PluginProfile profile = MakeProfile();
    return profile;
}

}  // namespace kestrin_rp
