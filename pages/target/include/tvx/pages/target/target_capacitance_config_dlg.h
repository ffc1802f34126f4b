// Page 9.1 of the capacitive target flowmeters (Yorvant, Zelvain): the
// instrument's automatic configuration of its capacitive sensor, and its
// result. Showing reads the state (246, no data) and then, only when that
// answered, the raw capacitances (33 for device variables 7, 8, 11, 0),
// without a box either way: the fields show what the record holds. The
// state is byte 7 of the 246 answer as its text; the common-mode and
// differential-mode capacitances are slots 1 and 2 of command 33 with six
// decimals. The button is enabled only without write protection; it asks
// first, then under the wait cursor starts the configuration (248 with the
// guard alone), waits 2000 ms whatever came back, and reads the state and
// the capacitances again (33 for 7, 8, 0, 0), each only after the one
// before answered. All good: the fields refilled and "提示: 操作完成!";
// else "错误: 命令发送失败!" and the fields as they were. The page's texts
// are its template's and its own, in both languages.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages::target {

class CCapacitanceConfigDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19053;
    static constexpr int kConfigButton = 19000;
    static constexpr int kStateField = 19007;
    static constexpr int kCommonModeField = 19008;
    static constexpr int kDifferentialModeField = 19009;

    static constexpr int kStartCommand = 248;
    static constexpr int kStateCommand = 246;
    static constexpr int kVariablesCommand = 33;
    // The device variables asked for on showing and after a configuration:
    // 7 the common-mode and 8 the differential-mode capacitance.
    static constexpr std::array<std::uint8_t, 4> kShowVariables = {7, 8, 11, 0};
    static constexpr std::array<std::uint8_t, 4> kConfiguredVariables = {7, 8, 0, 0};
    // The instrument's time to configure, before the state is read.
    static constexpr std::chrono::milliseconds kConfigWait{2000};

    static constexpr const char* kQuestionText = "提示: 是否要进行'传感器电容自动配置'操作?";
    static constexpr const char* kQuestionCaption = "提示";
    static constexpr const char* kDoneText = "提示: 操作完成!";
    static constexpr const char* kDoneCaption = "提示";
    static constexpr const char* kFailedText = "错误: 命令发送失败!";
    static constexpr const char* kFailedCaption = "错误";

    // The text of a configuration state code.
    static std::string StateText(std::uint8_t code);

    explicit CCapacitanceConfigDlg(const plugin::PageEntry& entry);

    // The button "传感器电容自动配置" (also called by tests).
    void CapacitanceAutoConfig();

protected:
    // 246, then 33 only when 246 answered; no box. 1 when both answered.
    int ReadDevice() override;
    void InitPage() override;
};

}  // namespace tvx::pages::target
