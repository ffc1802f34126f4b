#include "tvx/pages/damping_dlg.h"

#include <optional>
#include <utility>
#include <vector>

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
    : MenuPage(entry), readCommands_(entry.options.Get<DampingOptions>().readCommands),
      characteristicShownOnly_(entry.options.Get<DampingOptions>().shownCharacteristic.has_value()) {
    const DampingOptions& options = entry.options.Get<DampingOptions>();
    SetFills({
        {kTransfer,
         ChoiceOf(&DeviceRecord::transferFunction, options.shownCharacteristic.value_or(std::vector<int>{0, 1}))},
        {kDamping, FloatOf(&DeviceRecord::damping, 3)},
    });
    const std::optional<double> quiet = options.quietRefusalValue;
    std::vector<EditGroup> groups;
    if (!characteristicShownOnly_)
        groups.push_back({{kTransfer}, Sends(47, [](RequestWriter& r, const Entries& e) {
                              r.Byte(static_cast<std::uint8_t>(e.Selection(kTransfer)));
                          })});
    groups.push_back(
        {{kDamping},
         [quiet](const Entries& e) {
             const double value = *e.Number(kDamping);
             RequestWriter r;
             r.Float(static_cast<float>(value));
             if (hart::SendRequest(34, r) == 1) return true;
             return quiet && value == *quiet;
         },
         NumbersRequired({kDamping}, kUnreasonableValueText, kUnreasonableValueCaption)});
    SetEditGroups(std::move(groups));
}

void CDampingDlg::InitPage() {
    if (characteristicShownOnly_) return;
    OnNotify(kTransfer, ui::Notify::SelChange, [this] { Item(kUpdateButtonId).SetFocus(); });
}

int CDampingDlg::ReadDevice() { return readCommands_.empty() ? 1 : RunReadSequence(readCommands_); }

}  // namespace tvx::pages
