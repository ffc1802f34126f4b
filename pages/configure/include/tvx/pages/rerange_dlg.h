// Page 2.2: the present range (command 15) and the two transfers onto the
// present process value: zero transfer (command 37, lower range value) and
// span transfer (command 36, upper range value), each after the user has
// confirmed in the P.V. transfer popup (its options: the entry's
// popups::TransferOptions). The range is read again after a transfer.
#pragma once

#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CRerangeDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19007;
    static constexpr int kZeroButton = 19000;
    static constexpr int kSpanButton = 19001;

    explicit CRerangeDlg(const plugin::PageEntry& entry);

    void OnZeroTransfer();
    void OnSpanTransfer();

protected:
    void InitPage() override;

private:
    void Transfer(int mode);
};

}  // namespace tvx::pages
