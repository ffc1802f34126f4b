// Page 2.4 of the Fenrow transmitter: the fail-safe (alarm) current alone,
// on Fenrow's template. Read 162, then 15; the record's selection 0 or 1
// selects that item, any other none. "写入" with a changed selection sends
// 163 (guard, the position); without a choice nothing is sent. The fill
// afterwards shows the record as 163's answer left it.
#pragma once

#include "tvx/plugin/menu_page.h"

namespace tvx::pages::fenrow {

class CWriteProtectDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19009;
    static constexpr int kFailSafeList = 19019;

    explicit CWriteProtectDlg(const plugin::PageEntry& entry);
};

}  // namespace tvx::pages::fenrow
