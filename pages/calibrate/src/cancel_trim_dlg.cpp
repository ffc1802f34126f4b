#include "tvx/pages/cancel_trim_dlg.h"

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/plugin/block_requests.h"
#include "zero_trim_steps.h"

namespace tvx::pages {

namespace {

using calibrate::kCloseBlock;
using calibrate::kStateBlock;

}  // namespace

CCancelTrimDlg::CCancelTrimDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

void CCancelTrimDlg::InitPage() { OnClick(kSendButton, [this] { OnSend(); }); }

int CCancelTrimDlg::ReadDevice() {
    hart::StartProgress(1);
    if (!plugin::ReadBlock(kStateBlock)) {
        plugin::ShowReadFailure();
        return 0;
    }
    return 1;
}

void CCancelTrimDlg::FillControls() {
    const std::uint8_t state = Record().calBlock.param1;
    const bool writable = Record().writeProtect != 1;
    const bool protectAll = !Entry().options.Get<CancelTrimOptions>().protectUserBoxOnly;
    for (const Row& row : kRows) {
        const bool held = (state & row.bit) != 0;
        SetItemText(row.stateText, held ? kCalibratedText : kNotCalibratedText);
        if (!held) GetButton(row.box).SetCheck(0);
        Item(row.box).Enable(held && (writable || !protectAll));
    }
    if (!writable && !protectAll) {
        GetButton(kRows[0].box).SetCheck(0);
        Item(kRows[0].box).Enable(false);
    }
}

std::uint8_t CCancelTrimDlg::CancelFlags(std::uint8_t state, const std::array<bool, 4>& ticked) {
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (ticked[i]) state &= kRows[i].cancelMask;
    return state;
}

void CCancelTrimDlg::OnSend() {
    std::array<bool, 4> ticked{};
    bool any = false;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        ticked[i] = GetButton(kRows[i].box).GetCheck() == 1;
        any = any || ticked[i];
    }
    if (!any) return;
    hart::StartProgress(2);
    bool ok = plugin::ReadBlock(kStateBlock) == 1;
    if (ok) {
        hart::CalBlock state;
        state.blockNumber = kStateBlock;
        state.param1 = CancelFlags(Record().calBlock.param1, ticked);
        state.param2 = Record().calBlock.param2;
        const std::uint8_t userClose = Entry().options.Get<CancelTrimOptions>().userCloseBlock;
        const std::uint8_t close = ticked[0] && userClose != 0 ? userClose : kCloseBlock;
        ok = plugin::WriteBlock(state) && plugin::WriteBlock(hart::CalBlock{close});
    }
    if (!ok) plugin::ShowReadFailure();
    RereadState();
}

void CCancelTrimDlg::RereadState() {
    if (!plugin::ReadBlock(kStateBlock)) plugin::ShowReadFailure();
    FillControls();
}

}  // namespace tvx::pages
