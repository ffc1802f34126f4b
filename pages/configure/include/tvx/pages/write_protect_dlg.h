// Page 2.4: write protection (command 15, written with 169) and the alarm
// current selection (162, written with 163). The protect list stays usable
// under write protection so that protection can be lifted here. A family's
// form adds the alarm limits (commands 138 and 139) and its own lists
// (WriteProtectOptions), or limits kept as numbered device parameters
// (WriteProtectOptions::parameterLimits); the other maker's transmitters
// write protection as a device parameter by index
// (WriteProtectOptions::protectParameter); the float and vortex flowmeters
// add their alarm outputs kept as flow parameters (WriteProtectOptions::
// outputs) and limits on either side of a middle value (limitSides).
#pragma once

#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CWriteProtectDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19009;
    explicit CWriteProtectDlg(const plugin::PageEntry& entry);

protected:
    // The entry's enable rule after the standard one.
    void FillControls() override;
    // Notes the alarm-limit controls the template lacks.
    void InitPage() override;
    // Protection as a device parameter: its write and the read after it, or
    // nothing without a selection.
    int CountChangedItems() override;
    // The entry's reads when it names them.
    int ReadDevice() override;
    // The groups in order; with parameter limits, those go out only while
    // nothing before them failed (one box for all).
    void WriteChanges() override;

private:
    bool failedBeforeLimits_ = false;
};

}  // namespace tvx::pages
