#include "tvx/pages/write_protect_dlg.h"

#include "tvx/pages/configure_options.h"

namespace tvx::pages {

using hart::DeviceRecord;
using hart::RequestWriter;
using namespace plugin;

namespace {

constexpr int kProtect = 19018;
constexpr int kAlarm = 19019;

}  // namespace

CWriteProtectDlg::CWriteProtectDlg(const PageEntry& entry) : MenuPage(entry) {
    SetReadCommands({15, 162});
    SetFills({
        {kProtect, ChoiceOf(&DeviceRecord::writeProtect, {0, 1})},
        {kAlarm, ChoiceOf(&DeviceRecord::alarmCurrentSelect, {0, 1})},
    });
    // Protection first, so that lifting it lets the alarm write through.
    SetEditGroups({
        {{kProtect}, Sends(169, [](RequestWriter& r, const Entries& e) {
             r.Byte(static_cast<std::uint8_t>(e.Selection(kProtect)));
         })},
        {{kAlarm}, Sends(163, [](RequestWriter& r, const Entries& e) {
             r.Byte(static_cast<std::uint8_t>(e.Selection(kAlarm)));
         })},
    });
}

void CWriteProtectDlg::FillControls() {
    MenuPage::FillControls();
    const WriteProtectOptions& options = Entry().options.Get<WriteProtectOptions>();
    if (!options.revisionLocksLists) return;
    if (Record().writeProtect == 1) return;   // the standard rule stands
    const bool unlocked = options.sensorConfigPageFlag ? *options.sensorConfigPageFlag == 1
                                                       : (Record().softwareRevision & 1) == 0;
    Item(kProtect).Enable(unlocked);
    Item(kAlarm).Enable(unlocked);
}

}  // namespace tvx::pages
