/*
 * Configures one settings page from the options its entry carries: a transfer-function list, a
 * damping value and, where the options name one, a cut-off edit. The constructor decides which
 * reads run, what each control shows from the device record, and which command each edit group
 * sends and in what order. The writers dereference their numbers untested, relying on the check
 * attached to the same group to have refused empty or non-numeric text. After that, the page's own
 * work is to keep the cut-off edit enabled or disabled in step with the list and the record.
 */
#include "tvx/pages/damping_dlg.h"

#include <optional>
#include <utility>
#include <vector>

#include "tvx/pages/configure_options.h"
#include "tvx/pages/configure_texts.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages {

using hart::DeviceRecord;
using hart::RequestWriter;
using namespace plugin;

namespace {

constexpr int kDamping = 19007;
constexpr int kTransfer = 19018;
constexpr int kReadParameter = 144, kWriteParameter = 145;
constexpr std::uint8_t kSquareRoot = 1;

// The cut-off's range check: an empty, non-numeric or out-of-range text is
// refused whether the edit is usable or not.
std::function<bool(const Entries&)> CutoffInRange(const CutoffParameter& cutoff) {
    return [cutoff](const Entries& e) {
        const std::optional<double> value = e.Number(cutoff.control);
        // Both ends of the range are allowed, and a NaN is refused because it fails either
        // comparison.
        if (value && *value >= cutoff.lowest && *value <= cutoff.highest) return true;
        const Plugin* p = Plugin::Current();
        ui::MessageBox(p ? p->HostWindow() : ui::Window{}, cutoff.refusalText, cutoff.refusalCaption,
                       ui::kMbOk | ui::kMbIconWarning);
        return false;
    };
}

}  // namespace

// A form that supplies shownCharacteristic gets a list that is filled but not written: no transfer
// group is built and InitPage attaches no handler.
CDampingDlg::CDampingDlg(const PageEntry& entry)
    : MenuPage(entry), characteristicShownOnly_(entry.options.Get<DampingOptions>().shownCharacteristic.has_value()) {
    const DampingOptions& options = entry.options.Get<DampingOptions>();
    if (const std::optional<CutoffParameter>& cutoff = options.cutoff) {
        // The cut-off parameter after the read commands, in one progress
        // run; a read that fails leaves nothing of an earlier one shown.
        ReadSequence read;
        for (int command : options.readCommands) read.steps.push_back(Reads(command));
        // The index is copied into the builder, which runs after this constructor's references are
        // gone.
        read.steps.push_back(ReadsWith(kReadParameter, [index = cutoff->index](RequestWriter& r) { r.Byte(index); }));
        SetReadSequence(std::move(read));
    } else {
        SetReadCommands(options.readCommands);
    }
    // With the default codes {0, 1} the list position equals the code, and command 47 relies on
    // that by sending the position as it is. Other codes come in only with shownCharacteristic,
    // where nothing is sent.
    std::vector<FieldFill> fills = {
        {kTransfer,
         ChoiceOf(&DeviceRecord::transferFunction, options.shownCharacteristic.value_or(std::vector<int>{0, 1}))},
        {kDamping, FloatOf(&DeviceRecord::damping, 3)},
    };
    const std::optional<double> quiet = options.quietRefusalValue;
    std::optional<EditGroup> transfer;
    if (!characteristicShownOnly_)
        transfer = EditGroup{{kTransfer}, Sends(47, [](RequestWriter& r, const Entries& e) {
                                 r.Byte(static_cast<std::uint8_t>(e.Selection(kTransfer)));
                             })};
    EditGroup damping{{kDamping},
                      [quiet](const Entries& e) {
                          const double value = *e.Number(kDamping);
                          RequestWriter r;
                          r.Float(static_cast<float>(value));
                          // A failed write still counts as done when the entry equals the quiet
                          // value. The comparison is exact and uses the double as entered, not the
                          // float that was sent.
                          if (hart::SendRequest(34, r) == 1) return true;
                          return quiet && value == *quiet;
                      },
                      NumbersRequired({kDamping}, kUnreasonableValueText, kUnreasonableValueCaption)};
    std::vector<EditGroup> groups;
    // The two dampingFirst tests exclude each other, so the transfer group is moved from once at
    // most.
    if (transfer && !options.dampingFirst) groups.push_back(std::move(*transfer));
    groups.push_back(std::move(damping));
    if (transfer && options.dampingFirst) groups.push_back(std::move(*transfer));
    if (const std::optional<CutoffParameter>& cutoff = options.cutoff) {
        fills.push_back({cutoff->control, FloatOf(&DeviceRecord::cutoffValue, 3)});
        groups.push_back({{cutoff->control},
                          Sends(kWriteParameter,
                                [control = cutoff->control, index = cutoff->index](RequestWriter& r, const Entries& e) {
                                    // The unit as the cut-off's read brought it.
                                    r.Byte(index).RecordByte(Record().cutoffUnit).Float(static_cast<float>(*e.Number(control)));
                                }),
                          CutoffInRange(*cutoff)});
    }
    SetFills(std::move(fills));
    SetEditGroups(std::move(groups));
}

void CDampingDlg::InitPage() {
    if (characteristicShownOnly_) return;
    OnNotify(kTransfer, ui::Notify::SelChange, [this] {
        Item(kUpdateButtonId).SetFocus();
        if (const auto& cutoff = Entry().options.Get<DampingOptions>().cutoff)
            Item(cutoff->control).Enable(GetCombo(kTransfer).GetCurSel() == kSquareRoot);
    });
}

// The base fill runs first, so the cut-off's own rule has the last word on whether the edit is
// usable.
void CDampingDlg::FillControls() {
    MenuPage::FillControls();
    // The cut-off counts only for the square root, and only while writable.
    if (const auto& cutoff = Entry().options.Get<DampingOptions>().cutoff)
        Item(cutoff->control).Enable(Record().writeProtect != 1 && Record().transferFunction == kSquareRoot);
}

}  // namespace tvx::pages
