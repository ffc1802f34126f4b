#include "profile.h"

#include <vector>

#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/fenrow/fenrow_commands.h"
#include "tvx/pages/pressure/pressure_table.h"
#include "tvx/pages/tag_date_options.h"

namespace fenrow {

namespace {

using tvx::pages::DeviceListRead;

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

}  // namespace

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::pressure::Profile("Fenrow");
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
    // Page 9.1 is Fenrow's own sensor-excitation and backup page, not built
    // yet; the shared page of that entry reads 141 without Fenrow's guard,
    // which the instrument refuses, so until then the entry shows nothing.
    p.ReplacePage(9, 1, {0, 0, 19053, "CSensorConfigDlg"});
    p.decoder = &tvx::pages::fenrow::Decoder();
    return p;
}

}  // namespace fenrow
