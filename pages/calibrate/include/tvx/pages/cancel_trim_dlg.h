// Page 4.4: cancelling calibrations. Shows which calibrations the
// instrument holds (the calibration state of block 0) and cancels the
// ticked ones by clearing their bits and writing block 0 back.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tvx/pages/calibrate_options.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CCancelTrimDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19019;
    static constexpr int kSendButton = 19000;

    // One row per calibration: its state text, its box, its bit and the
    // mask its cancelling applies (user, upper, lower, zero, in this order).
    // Cancelling the user calibration cancels every calibration; cancelling
    // a trim point cancels the bias registration too.
    using Row = CancelTrimRow;
    static constexpr std::array<Row, 4> kRows{{
        {19007, 19098, 0x04, 0xC3},
        {19008, 19099, 0x08, 0xD7},
        {19009, 19100, 0x10, 0xCF},
        {19010, 19101, 0x20, 0xDF},
    }};

    static constexpr const char* kCalibratedText = "已校准";
    static constexpr const char* kNotCalibratedText = "未校准";

    explicit CCancelTrimDlg(const plugin::PageEntry& entry);

    void OnSend();
    void RereadState();

    // The state byte with the masks of the ticked rows applied (the
    // standard rows, or the given ones).
    static std::uint8_t CancelFlags(std::uint8_t state, const std::array<bool, 4>& ticked);
    static std::uint8_t CancelFlags(std::uint8_t state, const std::vector<Row>& rows, const std::vector<bool>& ticked);

protected:
    // The rows the entry's options give (the standard rows unless a family
    // gives its own), less those outside `rowBoxes`.
    std::vector<Row> Rows() const;
    // Block 0.
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;

private:
    // Block 0's state as the last fill showed it.
    std::uint8_t filledState_ = 0;
};

}  // namespace tvx::pages
