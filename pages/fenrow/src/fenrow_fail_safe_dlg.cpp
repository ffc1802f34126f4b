/*
 * Shows the alarm current selection in a list and writes a changed choice back with the guarded
 * fail-safe request.
 */
#include "tvx/pages/fenrow/fenrow_fail_safe_dlg.h"

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/fenrow/fenrow_commands.h"

namespace tvx::pages::fenrow {

using hart::DeviceRecord;
using plugin::Entries;

CWriteProtectDlg::CWriteProtectDlg(const plugin::PageEntry& entry) : MenuPage(entry) {
    SetReadCommands({kFailSafeReadCommand, 15});
    SetFills({
        {kFailSafeList, plugin::ChoiceOf(&DeviceRecord::alarmCurrentSelect, {0, 1})},
    });
    SetEditGroups({
        {{kFailSafeList}, [](const Entries& e) {
             const int position = e.Selection(kFailSafeList);
             if (position != 0 && position != 1) return true;   // nothing chosen: nothing sent
             // The list position is itself the selection byte, so reordering the list would change
             // what is sent; an answer other than 1 fails the group.
             return hart::SendRequest(kFailSafeWriteCommand, FailSafe(static_cast<std::uint8_t>(position))) == 1;
         }},
    });
}

}  // namespace tvx::pages::fenrow
