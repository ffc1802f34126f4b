// Page 6.2: the instrument's self-tests from its additional device status
// (command 48), each shown "正常" or "异常". Which status byte decides
// which test is SelfTestText.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CSelfTestDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19042;
    static constexpr const char* kNormal = "正常";
    static constexpr const char* kAbnormal = "异常";

    // The fields in order: A/D converter, internal RAM, external RAM,
    // EEPROM, system reset.
    enum class Test { Adc, InternalRam, ExternalRam, Eeprom, Reset };
    static constexpr std::array<int, 5> kFields{19007, 19008, 19009, 19010, 19011};

    explicit CSelfTestDlg(const plugin::PageEntry& entry);

    static bool Passed(Test test, const std::array<std::uint8_t, 6>& status);
    static std::string SelfTestText(Test test, const std::array<std::uint8_t, 6>& status) {
        return Passed(test, status) ? kNormal : kAbnormal;
    }
};

}  // namespace tvx::pages
