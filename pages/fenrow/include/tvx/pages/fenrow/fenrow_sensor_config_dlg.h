// Page 9.1 of the Fenrow transmitter: the excitation current of the
// diffused-silicon sensor (141 with the marker 0x55), the AD converter's
// range (137) and the EEPROM backup (223). Reads 15, 138 and 142; a changed
// current goes out first, and its failure keeps the AD range from being
// sent. The backup asks nothing first.
#pragma once

#include <array>
#include <cstdint>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages::fenrow {

class CSensorConfigDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19053;
    static constexpr int kModeList = 19018, kCurrentList = 19019, kAdRangeList = 19032, kSensorKind = 19020;
    static constexpr int kExplanation = 19027, kBackupButton = 19002;
    // Current list position -> 141's code (code / 255 mA).
    static constexpr std::array<std::uint8_t, 10> kCurrentCodes{25, 51, 76, 102, 128, 153, 179, 204, 230, 255};
    static constexpr int kAdRanges = 8;

    static constexpr const char* kReadFailedText = " 读取命令发送失败! ";
    static constexpr const char* kWriteFailedText = "命令发送失败！";
    static constexpr const char* kBackupDoneText = "数据备份操作成功！";
    static constexpr const char* kBackupFailedText = "    EEPROM数据备份失败！  ";

    explicit CSensorConfigDlg(const plugin::PageEntry& entry);

    void BackupEeprom();

protected:
    int ReadDevice() override;
    void InitPage() override;
};

}  // namespace tvx::pages::fenrow
