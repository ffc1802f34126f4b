// Page 2.3: damping (seconds) and transfer function, both from command 15;
// the transfer function is written with command 47, then the damping with
// command 34. A refused damping write of the entry's quiet value
// (DampingOptions) is not reported.
#pragma once

#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CDampingDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19008;
    explicit CDampingDlg(const plugin::PageEntry& entry);
};

}  // namespace tvx::pages
