/*
 * Shows which calibrations block 0's state byte marks as done and cancels the ticked ones with a
 * read, mask, write and close sequence. Rows() settles which rows take part, FillControls() draws
 * them, and OnSend() gathers their ticks by the same index before masking. The record's
 * calibration block changes with the block that answers, so NoteStateBlock() keeps its own copy of
 * the state right after a block 0 answer. Failures show a box, and the page is then refilled from
 * what is known.
 */
#include "tvx/pages/cancel_trim_dlg.h"

#include <algorithm>

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/plugin.h"
#include "zero_trim_steps.h"

namespace tvx::pages {

namespace {

using calibrate::kCloseBlock;
using calibrate::kStateBlock;

bool Carries(const CancelTrimOptions& o, const CCancelTrimDlg::Row& row) {
    return std::find(o.rowBoxes.begin(), o.rowBoxes.end(), row.box) != o.rowBoxes.end();
}

// The family's box, or the read-failure box.
void ShowCancelFailure(const std::optional<plugin::PageBox>& box, const std::string& section) {
    if (box) {
        plugin::ShowPageBox(*box, section, plugin::BoxOwner());
    } else {
        plugin::ShowReadFailure();
    }
}

}  // namespace

CCancelTrimDlg::CCancelTrimDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

std::vector<CCancelTrimDlg::Row> CCancelTrimDlg::Rows() const {
    const CancelTrimOptions& options = Entry().options.Get<CancelTrimOptions>();
    std::vector<Row> rows;
    const auto take = [&](const Row& row) {
        // Rows keep their table order, which the ticks and masks rely on; an empty `rowBoxes`
        // leaves no rows at all.
        if (Carries(options, row)) rows.push_back(row);
    };
    if (options.rows.empty()) {
        std::for_each(kRows.begin(), kRows.end(), take);
    } else {
        std::for_each(options.rows.begin(), options.rows.end(), take);
    }
    return rows;
}

void CCancelTrimDlg::InitPage() {
    const CancelTrimOptions& options = Entry().options.Get<CancelTrimOptions>();
    OnClick(options.sendButton, [this] { OnSend(); });
    if (options.linkedTick) {
        for (int clicked : options.linkedTick->clicked) {
            OnClick(clicked, [this] {
                const CancelTrimLinkedTick& link = *Entry().options.Get<CancelTrimOptions>().linkedTick;
                // Uses the state of the last fill, not a new read; after a fill with an unknown
                // state it is 0, so no click ticks the linked box.
                if (filledState_ & link.whileBit) GetButton(link.box).SetCheck(1);
            });
        }
    }
}

int CCancelTrimDlg::ReadDevice() {
    // A state noted by an earlier show is not this show's.
    stateBlockState_.reset();
    hart::StartProgress(1);
    if (!plugin::ReadBlock(kStateBlock)) {
        ShowCancelFailure(Entry().options.Get<CancelTrimOptions>().readFailure, Section());
        return 0;
    }
    NoteStateBlock();
    return 1;
}

// Takes the state only while the record holds block 0: in the standard layout the same byte of
// another block is not the calibration state.
void CCancelTrimDlg::NoteStateBlock() {
    if (Record().calBlock.blockNumber == kStateBlock)
        stateBlockState_ = Entry().options.Get<CancelTrimOptions>().fields.state(Record());
}

void CCancelTrimDlg::FillControls() {
    const CancelTrimOptions& options = Entry().options.Get<CancelTrimOptions>();
    // The noted copy stands in only when another block has replaced block 0 in the record, for
    // example after the close block was answered but the read-back failed.
    const bool fromStateBlock =
        options.fillFromStateBlock && stateBlockState_ && Record().calBlock.blockNumber != kStateBlock;
    // A state no read brought shows empty, and no box of it can be ticked.
    const bool known = fromStateBlock || hart::PluginTransport().Known(options.fields.state(Record()));
    const std::uint8_t state = !known ? 0 : fromStateBlock ? *stateBlockState_ : options.fields.state(Record());
    filledState_ = state;
    const bool writable = Record().writeProtect != 1;
    const bool protectAll = !options.protectUserBoxOnly;
    const std::vector<Row> rows = Rows();
    for (const Row& row : rows) {
        if (!known) {
            SetItemText(row.stateText, "");
            GetButton(row.box).SetCheck(0);
            Item(row.box).Enable(options.boxesFollowProtection && writable);
            continue;
        }
        const bool held = (state & row.bit) != 0;
        SetItemText(row.stateText, held ? kCalibratedText : kNotCalibratedText);
        // A row without its bit has nothing to cancel, so its tick goes; a held row keeps its tick
        // over a refill unless the read-back belongs to the send.
        if (!held || options.readBackInSend) GetButton(row.box).SetCheck(0);
        const bool unprotected = std::find(options.unprotectedBoxes.begin(), options.unprotectedBoxes.end(),
                                           row.box) != options.unprotectedBoxes.end();
        Item(row.box).Enable(options.boxesFollowProtection ? writable
                                                            : held && (writable || !protectAll || unprotected));
    }
    // Must follow the loop, which leaves a held user row enabled when only that box is protected.
    if (!writable && !protectAll && options.rows.empty() && Carries(options, kRows[0])) {
        GetButton(kRows[0].box).SetCheck(0);
        Item(kRows[0].box).Enable(false);
    }
    // The send button of a template that marks it (the level family's).
    EnableWriteControls();
}

// Masks are ANDed, so the order of ticks does not matter. From 0x3C, upper alone (0xD7) gives
// 0x14, upper and lower together give 0x04, and user (0xC3) gives 0x00.
std::uint8_t CCancelTrimDlg::CancelFlags(std::uint8_t state, const std::array<bool, 4>& ticked) {
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (ticked[i]) state &= kRows[i].cancelMask;
    return state;
}

std::uint8_t CCancelTrimDlg::CancelFlags(std::uint8_t state, const std::vector<Row>& rows,
                                         const std::vector<bool>& ticked) {
    // The shorter list sets the end; a row without a tick entry cancels nothing.
    for (std::size_t i = 0; i < rows.size() && i < ticked.size(); ++i)
        if (ticked[i]) state &= rows[i].cancelMask;
    return state;
}

void CCancelTrimDlg::OnSend() {
    const CancelTrimOptions& options = Entry().options.Get<CancelTrimOptions>();
    const std::vector<Row> rows = Rows();
    std::vector<bool> ticked(rows.size());
    bool any = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ticked[i] = GetButton(rows[i].box).GetCheck() == 1;
        any = any || ticked[i];
    }
    if (!any) {
        if (options.readBackInSend) FillControls();
        return;
    }
    hart::StartProgress(options.sendSteps);
    // Masks a fresh state rather than the displayed one, so bits changed since the last fill are
    // not written back stale. If this read fails, nothing is written.
    bool ok = plugin::ReadBlock(kStateBlock) == 1;
    if (ok) NoteStateBlock();
    if (ok) {
        hart::CalBlock state;
        state.blockNumber = kStateBlock;
        state.param1 = CancelFlags(options.fields.state(Record()), rows, ticked);
        // The block is written with both bytes, so the further state bits are carried over
        // unchanged.
        state.param2 = options.fields.flags(Record());
        // The standard page's user-calibration row is its first.
        const bool userCancelled = options.rows.empty() && !rows.empty() && rows.front() == kRows[0] && ticked[0];
        const std::uint8_t userClose = options.userCloseBlock;
        // The comparison with kRows[0] matters because Rows() may have dropped the user row,
        // putting another row at index 0.
        const std::uint8_t close = userCancelled && userClose != 0 ? userClose : kCloseBlock;
        ok = plugin::WriteBlock(state);
        // Noted before the close is written, since the close's answer may take block 0's place in
        // the record.
        if (ok) NoteStateBlock();
        ok = ok && plugin::WriteBlock(hart::CalBlock{close});
    }
    if (!options.readBackInSend) {
        // The re-read follows a failed send too, so the page shows the instrument's state rather
        // than the intended one.
        if (!ok) plugin::ShowReadFailure();
        RereadState();
        return;
    }
    // The read-back is the send's last step.
    ok = ok && plugin::ReadBlock(kStateBlock);
    if (ok) NoteStateBlock();
    // One box covers a failure at any step, as `ok` stays false and the later steps are skipped.
    if (!ok) ShowCancelFailure(options.sendFailure, Section());
    FillControls();
}

void CCancelTrimDlg::RereadState() {
    if (plugin::ReadBlock(kStateBlock)) {
        NoteStateBlock();
    } else {
        ShowCancelFailure(Entry().options.Get<CancelTrimOptions>().readFailure, Section());
    }
    FillControls();
}

}  // namespace tvx::pages
