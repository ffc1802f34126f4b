// Lumvar's page 9.1 for instruments of odd software revision: the input
// window of the analog front end, one of four windows centred on 0
// (command 142), and the sensor's maker and range code with the sensor
// limits in kPa (command 132).
//
// Read ("读取" and every show): 14, 15, 128, 141; a failure stops the read
// with "     命令发送失败！   " / "错误" and the page is filled all the same.
// Write ("写入"): the ADC list's text and the two limit texts against those
// of the last fill; a changed ADC window sends 142 (its refusal sends
// nothing more), changed limits send 132 with the chosen maker and range,
// then 14 whether 132 went through or not. The maker and range lists alone
// write nothing: choosing a range puts its limits into the edits, and the
// edits are what counts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages::lumvar {

// The four ADC windows of list 19018: the six configuration bytes command
// 142 carries (byte 0 is the request guard's first byte) and the window's
// upper edge in mV (the lower edge is its negative).
struct AdcWindowRow {
    std::array<std::uint8_t, 5> bytes1to5;
    float upperMv;
};
inline constexpr std::array<AdcWindowRow, 4> kAdcWindows{{
    {{0x5F, 0x60, 0x78, 0x00, 0x04}, 25.0f},    // gain 50
    {{0x5F, 0x50, 0x64, 0x00, 0x04}, 75.0f},    // gain 16.67
    {{0x5B, 0x40, 0x78, 0x00, 0x04}, 125.0f},   // gain 10
    {{0x5B, 0x40, 0x64, 0x00, 0x04}, 150.0f},   // gain 8.33
}};
// The row taken while no window is chosen.
inline constexpr int kDefaultAdcWindow = 2;

class CAdcRangeDlg : public tvx::plugin::MenuPage {
public:
    static constexpr int kDialogId = 19079;
    static constexpr int kAdcList = 19018, kMaker = 19019, kRange = 19032;
    static constexpr int kUpperLimit = 19007, kLowerLimit = 19008;
    static constexpr int kReadButton = 19000, kWriteButton = 19001;

    static constexpr const char* kReadFailureText = "     命令发送失败！   ";
    static constexpr const char* kReadFailureCaption = "错误";
    static constexpr const char* kUnreasonableText = "数据不合理";

    explicit CAdcRangeDlg(const tvx::plugin::PageEntry& entry);

    // Selection handlers of the maker and range lists (also called by tests).
    void OnMakerChanged();
    void OnRangeChanged();

    // Byte i (0..5) of the chosen window's configuration, i = 6 their XOR.
    std::uint8_t AdcPatternByte(int i) const;
    // The chosen window's upper edge in mV, or its lower edge (upper false).
    float AdcRangeLimit(bool upper) const;

protected:
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;
    void SaveSettings() override;
    void GetSettings() override;
    // Changed limits need two numbers and a chosen range.
    bool ValidateInput() override;
    // Transactions of the write: 1 for the window, 2 for the limits.
    int CountChangedItems() override;
    void WriteChanges() override { WriteAdcRange(); }

private:
    // The ADC list's text and the two limit texts.
    struct Settings {
        std::string adc, upper, lower;
    };
    bool WriteAdcRange();
    // Write protection 1 disables the ADC list and the limits, 0 enables
    // them; another value leaves them as they are.
    void EnableWriteControls();
    int ChosenWindow() const;
    bool LimitsChanged() const { return current_.upper != remembered_.upper || current_.lower != remembered_.lower; }

    Settings remembered_;
    Settings current_;
};

}  // namespace tvx::pages::lumvar
