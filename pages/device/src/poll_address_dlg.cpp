/*
 * Shows the instrument's long address and polling address and writes changes to them. The
 * constructor ties both controls to the record and adds one edit group for each address that may
 * be written. InitPage attaches the number check that the long address group relies on and puts
 * the host's polling address into the record, so that the list can show it without a command
 * having brought it.
 */
#include "tvx/pages/poll_address_dlg.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/plugin/field_text.h"

namespace tvx::pages {

using hart::DeviceRecord;
using namespace plugin;

namespace {
// Must agree with the number of choices given to the polling list in the constructor.
constexpr int kPollingAddresses = 16;
}  // namespace

CPollAddressDlg::CPollAddressDlg(const PageEntry& entry) : MenuPage(entry) {
    SetReadCommands(entry.options.Get<PollAddressOptions>().readCommands);
    SetFills({
        {kLongAddressId, Id24Of(&DeviceRecord::deviceId)},
        {kPollingListId, ChoiceOf(&DeviceRecord::pollingAddress,
                                  {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
    });
    std::vector<EditGroup> groups;
    // Without this option the long address is still shown but has no group to write it. With it,
    // its group stands ahead of the polling address.
    if (entry.options.Get<PollAddressOptions>().writesLongAddress)
        groups.push_back({{kLongAddressId},
                          [](const Entries& e) { return WriteLongAddress(e.Text(kLongAddressId)) == 1; },
                          // The number edit's own check (its message) on a changed long address.
                          [this](const Entries& e) { return !e.Changed(kLongAddressId) || longAddress_.Validate() == 0; }});
    groups.push_back({{kPollingListId},
                      [](const Entries& e) {
                          // The item's index is itself the address, because the choices run from 0
                          // to 15 in order. No selection is negative and fails here with nothing
                          // sent.
                          const int address = e.Selection(kPollingListId);
                          if (address < 0 || address >= kPollingAddresses) return false;
                          return hart::SendRequest(6, hart::RequestWriter().Byte(static_cast<std::uint8_t>(address))) == 1;
                      }});
    SetEditGroups(std::move(groups));
}

// The fraction is dropped before the range is tested, so 12.9 gives 12 and -0.5 gives 0, while -1
// is refused. Text that is no number gives nullopt.
std::optional<std::uint32_t> CPollAddressDlg::LongAddressOf(const std::string& text) {
    const std::optional<double> value = plugin::ParseNumber(text);
    if (!value) return std::nullopt;
    const double whole = std::trunc(*value);
    if (whole < 0 || whole > kMaxLongAddress) return std::nullopt;
    return static_cast<std::uint32_t>(whole);
}

// Text that LongAddressOf refuses returns 0 before anything is sent.
int CPollAddressDlg::WriteLongAddress(const std::string& text) {
    const std::optional<std::uint32_t> id = LongAddressOf(text);
    if (!id) return 0;
    const int written = hart::SendRequest(181, hart::RequestWriter().U24(*id));
    // Command 0 follows whatever 181 answered: the record's identity again.
    const int reread = hart::RunHartCommand(0);
    // A write that succeeded still counts as failed when command 0 fails after it.
    return written == 1 && reread == 1 ? 1 : 0;
}

void CPollAddressDlg::InitPage() {
    // The check in the constructor's edit group calls Validate on this object, so it has to be
    // attached and given its range before an update.
    longAddress_.SubclassDlgItem(kLongAddressId, *this);
    longAddress_.SetRange(static_cast<float>(kMaxLongAddress), 0.0f);
    longAddress_.mode = 0;         // the whole text is checked
    longAddress_.rangeCheck = 1;
    // The host's address goes into the shared record under the transport's
    // lock, as every transaction's answer does, and counts as read: the
    // instrument answers there.
    const std::uint8_t address = hart::QueryPollingAddress();
    hart::PluginTransport().WithRecord([address](hart::DeviceRecord& r) { r.pollingAddress = address; });
    hart::PluginTransport().SetKnown(Record().pollingAddress);
}

void CPollAddressDlg::FillControls() {
    MenuPage::FillControls();
    // Comes after the base class has filled the controls, for entries that ask for the focus on
    // the update button.
    if (Entry().options.Get<PollAddressOptions>().focusUpdateAfterFill) Item(kUpdateButtonId).SetFocus();
}

}  // namespace tvx::pages
