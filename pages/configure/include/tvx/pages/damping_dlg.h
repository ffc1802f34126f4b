// Page 2.3: damping (seconds) and transfer function, both from command 15;
// the transfer function is written with command 47, then the damping with
// command 34. A refused damping write of the entry's quiet value
// (DampingOptions) is not reported; what the page reads is the entry's too,
// and so is a characteristic list that is only shown (never written).
// An entry with a flow cut-off (DampingOptions::cutoff) reads and writes it
// as a device parameter by index (its read after the entry's commands, in
// one read sequence); its edit is usable only for the square root.
// Its own code is only that: the list's handler and the fill's enabling of
// the cut-off edit by the transfer function, which no declaration states.
#pragma once

#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CDampingDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19008;
    explicit CDampingDlg(const plugin::PageEntry& entry);

protected:
    // A choice in the transfer-function list moves the focus to "写入"
    // (and makes the cut-off usable for the square root); a list only shown
    // has no handler.
    void InitPage() override;
    // The cut-off edit follows the transfer function as read.
    void FillControls() override;

private:
    bool characteristicShownOnly_ = false;
};

}  // namespace tvx::pages
