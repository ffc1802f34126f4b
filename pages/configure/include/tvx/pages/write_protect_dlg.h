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
// Its own code is only where the entry decides which controls follow
// protection (or the revision) and which controls it names the template
// lacks: no declaration enables a control by the entry's rule.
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
};

}  // namespace tvx::pages
