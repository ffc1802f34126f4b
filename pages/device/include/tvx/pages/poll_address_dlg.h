// Page 1.2, the polling and long address page: shows the instrument's
// polling address (list 19018, items 0 to 15) and its long address (the
// 24-bit device id, 19007, read-only in the template) and gives it a new
// polling address with command 6.
//
// Its own code: the long-address edit is a CNumberEdit (0 to 16777215,
// whole-text check, range check on); the host's polling address is taken
// into the record when the window is made; after a fill the focus goes to
// the update button (unless the entry's PollAddressOptions say otherwise). The long-address write (command 181, then 0 whatever
// 181 answered) is carried although the template keeps the field
// read-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "controls/number_edit.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CPollAddressDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19002;
    static constexpr int kLongAddressId = 19007;
    static constexpr int kPollingListId = 19018;
    static constexpr std::uint32_t kMaxLongAddress = 16777215;

    explicit CPollAddressDlg(const plugin::PageEntry& entry);

    // The long-address write: `text` read as a number and cut to an integer
    // (0 to 16777215; anything else sends nothing and gives 0), command 181
    // with its three bytes most significant first, then command 0 with no
    // data. 1 when both succeeded.
    static int WriteLongAddress(const std::string& text);
    // The long address of a text, or nothing when it is empty, not a number
    // or outside 0 to 16777215.
    static std::optional<std::uint32_t> LongAddressOf(const std::string& text);

protected:
    void InitPage() override;
    void FillControls() override;

private:
    controls::CNumberEdit longAddress_;
};

}  // namespace tvx::pages
