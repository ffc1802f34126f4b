#include "tvx/pages/damping_dlg.h"

#include "tvx/pages/configure_options.h"
#include "tvx/pages/configure_texts.h"
#include "tvx/hart/hart_transport.h"

namespace tvx::pages {

using hart::DeviceRecord;
using hart::RequestWriter;
using namespace plugin;

namespace {

constexpr int kDamping = 19007;
constexpr int kTransfer = 19018;

}  // namespace

CDampingDlg::CDampingDlg(const PageEntry& entry)
    : MenuPage(entry), readCommands_(entry.options.Get<DampingOptions>().readCommands) {
    SetFills({
        {kTransfer, ChoiceOf(&DeviceRecord::transferFunction, {0, 1})},
        {kDamping, FloatOf(&DeviceRecord::damping, 3)},
    });
    const std::optional<double> quiet = entry.options.Get<DampingOptions>().quietRefusalValue;
    SetEditGroups({
        {{kTransfer}, Sends(47, [](RequestWriter& r, const Entries& e) {
             r.Byte(static_cast<std::uint8_t>(e.Selection(kTransfer)));
         })},
        {{kDamping},
         [quiet](const Entries& e) {
             const double value = *e.Number(kDamping);
             RequestWriter r;
             r.Float(static_cast<float>(value));
             if (hart::SendRequest(34, r) == 1) return true;
             return quiet && value == *quiet;
         },
         NumbersRequired({kDamping}, kUnreasonableValueText, kUnreasonableValueCaption)},
    });
}

void CDampingDlg::InitPage() {
    OnNotify(kTransfer, ui::Notify::SelChange, [this] { Item(kUpdateButtonId).SetFocus(); });
}

int CDampingDlg::ReadDevice() { return readCommands_.empty() ? 1 : RunReadSequence(readCommands_); }

}  // namespace tvx::pages
