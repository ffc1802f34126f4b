#include "tvx/pages/cancel_trim_dlg.h"

#include <algorithm>

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/plugin/block_requests.h"
#include "zero_trim_steps.h"

namespace tvx::pages {

namespace {

using calibrate::kCloseBlock;
using calibrate::kStateBlock;

bool Carries(const CancelTrimOptions& o, const CCancelTrimDlg::Row& row) {
    return std::find(o.rowBoxes.begin(), o.rowBoxes.end(), row.box) != o.rowBoxes.end();
}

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
    const CancelTrimOptions& options = Entry().options.Get<CancelTrimOptions>();
    const std::uint8_t state = options.fields.state(Record());
    const bool writable = Record().writeProtect != 1;
    const bool protectAll = !options.protectUserBoxOnly;
    for (const Row& row : kRows) {
        if (!Carries(options, row)) continue;
        const bool held = (state & row.bit) != 0;
        SetItemText(row.stateText, held ? kCalibratedText : kNotCalibratedText);
        if (!held) GetButton(row.box).SetCheck(0);
        Item(row.box).Enable(held && (writable || !protectAll));
    }
    if (!writable && !protectAll && Carries(options, kRows[0])) {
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
    const CancelTrimOptions& options = Entry().options.Get<CancelTrimOptions>();
    std::array<bool, 4> ticked{};
    bool any = false;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        ticked[i] = Carries(options, kRows[i]) && GetButton(kRows[i].box).GetCheck() == 1;
        any = any || ticked[i];
    }
    if (!any) return;
    hart::StartProgress(options.sendSteps);
    bool ok = plugin::ReadBlock(kStateBlock) == 1;
    if (ok) {
        hart::CalBlock state;
        state.blockNumber = kStateBlock;
        state.param1 = CancelFlags(options.fields.state(Record()), ticked);
        state.param2 = options.fields.flags(Record());
        const std::uint8_t userClose = options.userCloseBlock;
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
