#include "profile.h"

#include <vector>

#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/explain_options.h"
#include "tvx/pages/materials_dlg.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/fenrow/fenrow_commands.h"
#include "tvx/pages/fenrow/fenrow_fail_safe_dlg.h"
#include "tvx/pages/fenrow/fenrow_linear_trim_dlg.h"
#include "tvx/pages/fenrow/fenrow_pv_monitor_dlg.h"
#include "tvx/pages/fenrow/fenrow_range_setup_dlg.h"
#include "tvx/pages/fenrow/fenrow_self_test_dlg.h"
#include "tvx/pages/fenrow/fenrow_sensor_config_dlg.h"
#include "tvx/pages/fenrow/fenrow_temp_comp_dlg.h"
#include "tvx/pages/fenrow/fenrow_user_trim_dlg.h"
#include "tvx/pages/fenrow/fenrow_trim_dlgs.h"
#include "tvx/pages/pressure/pressure_table.h"
#include "tvx/pages/tag_date_options.h"

namespace fenrow {

namespace {

using tvx::pages::DeviceListRead;
using tvx::plugin::HideRule;
using tvx::plugin::MakePage;
using tvx::plugin::PageOptions;
namespace own = tvx::pages::fenrow;

// Page 1.4: the identity and configuration reads without 162 and without
// the calibration block, and the standard rows without the version row.
tvx::pages::DeviceInfoListOptions DeviceListForm() {
    tvx::pages::DeviceInfoListOptions list;
    for (int command : {0, 12, 13, 14, 15, 16}) list.chain.push_back(DeviceListRead::Command(command));
    list.blocksAfter = {};
    list.rows = tvx::pages::CDeviceInfoListDlg::StandardRows();
    list.rows.erase(list.rows.begin());
    return list;
}

// Page 2.1: the template's 18 units, the reads of the standard page.
tvx::pages::RangeUnitOptions RangeUnitForm() {
    tvx::pages::RangeUnitOptions units;
    units.units = own::CRangeSetupDlg::RangeUnits();
    units.firstItemKey = 0;
    return units;
}

}  // namespace

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::pressure::Profile("Fenrow");
    p.AddResourceModule("fenrow");   // its own templates of 2.1, 2.4, 4.3, 7.1, 8.1, 8.2 and 9.1
    p.SetMenu(std::vector<int>(std::begin(kMenu), std::end(kMenu)));
    // Pages 1.2 and 1.3 read the write protection too, so that their write
    // controls follow it.
    tvx::pages::PollAddressOptions poll;
    poll.readCommands = {0, 15};
    p.SetOptions(1, 2, poll);
    tvx::pages::TagDateOptions tagDate;
    tagDate.readCommands = {12, 13, 15, 16};
    p.SetOptions(1, 3, tagDate);
    p.SetOptions(1, 4, DeviceListForm());
    // Menus 2 to 4: Fenrow's own 2.1, 2.4, 4.2 and 4.3, and the standard
    // monitor with Fenrow's lists and display.
    p.ReplacePage(2, 1, {0, 0, 19006, "CRangeSetupDlg", &MakePage<own::CRangeSetupDlg>, HideRule::ByPlacing,
                         PageOptions::Of(RangeUnitForm())});
    p.ReplacePage(2, 4, {0, 0, own::CWriteProtectDlg::kDialogId, "CWriteProtectDlg", &MakePage<own::CWriteProtectDlg>,
                         HideRule::ByPlacing});
    p.ReplacePage(3, 1, {0, 0, 19011, "CPvMonitorDlg", &MakePage<own::CPvMonitorDlg>, HideRule::ByPlacing,
                         PageOptions::Of(own::PvMonitorOptionsForFenrow())});
    p.ReplacePage(4, 2, {0, 0, 19017, "CSensorTrimDlg", &MakePage<own::CSensorTrimDlg>, HideRule::ByPlacing,
                         PageOptions::Of(tvx::pages::SensorTrimOptions{})});
    p.ReplacePage(4, 3, {0, 0, own::CZeroTrimDlg::kDialogId, "CZeroTrimDlg", &MakePage<own::CZeroTrimDlg>,
                         HideRule::ByPlacing});
    // Menu 5: the linearity test reads 14 and 15 alone (its report never
    // draws the compensation line); menu 6: the materials read 15 first, the
    // self-test is Fenrow's own.
    tvx::pages::PrintHeaderOptions linearity{"Fenrow_PRINT"};
    linearity.readsCompensationBlocks = false;
    p.SetOptions(5, 1, linearity);
    tvx::pages::MaterialsOptions materials;
    materials.readCommands = {15, 128};
    p.SetOptions(6, 1, materials);
    p.ReplacePage(6, 2, {0, 0, own::CSelfTestDlg::kDialogId, "CSelfTestDlg", &MakePage<own::CSelfTestDlg>,
                         HideRule::WhenVisible});
    // Menus 7 and 9: the guided user calibration and the excitation and
    // backup page are Fenrow's own.
    p.ReplacePage(7, 1, {0, 0, own::CUserTrimDlg::kDialogId, "CUserTrimDlg", &MakePage<own::CUserTrimDlg>,
                         HideRule::WhenVisible});
    // Menu 8: the maker's linearisation and compensation are Fenrow's own;
    // the explanation has one more blank line after its fifteenth paragraph.
    p.ReplacePage(8, 1, {0, 0, own::CLinearTrimDlg::kDialogId, "CLinearTrimDlg", &MakePage<own::CLinearTrimDlg>,
                         HideRule::WhenVisible});
    p.ReplacePage(8, 2, {0, 0, own::CTempCompDlg::kDialogId, "CTempCompDlg", &MakePage<own::CTempCompDlg>,
                         HideRule::WhenVisible});
    p.SetOptions(8, 3, tvx::pages::ExplainOptions{"LINEEXPLAIN", 19, 15});
    p.ReplacePage(9, 1, {0, 0, own::CSensorConfigDlg::kDialogId, "CSensorConfigDlg", &MakePage<own::CSensorConfigDlg>,
                         HideRule::WhenVisible});
    p.decoder = &tvx::pages::fenrow::Decoder();
    return p;
}

}  // namespace fenrow
