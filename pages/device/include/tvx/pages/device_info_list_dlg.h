// Page 1.4, the device information list: everything the plug-in knows of
// the instrument in one two-column table of 25 rows (title, value), list
// 19107 handled by a CColumnSortList. Nothing on it can be changed.
//
// Its own code: the read (commands 0, 12, 13, 14, 15, 16 and 162, the
// first failure ending that chain, then in every case command 202 for
// block 255, whose byte 1 is the firmware version; one read-failure box
// when anything failed) and the rows, rebuilt from the record on every
// fill. A heading click sorts the rows; the next fill restores their order.
// A family's form gives its own chain, blocks and rows
// (DeviceInfoListOptions).
#pragma once

#include <string>
#include <vector>

#include "controls/sort_list.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CDeviceInfoListDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19004;
    static constexpr int kListId = 19107;
    static constexpr int kRows = 25;
    static constexpr std::uint8_t kFirmwareBlock = 255;
    static constexpr const char* kColumns = " ,198;,398 ";

    explicit CDeviceInfoListDlg(const plugin::PageEntry& entry);

    controls::CColumnSortList& List() { return list_; }

    // The firmware byte as "<high nibble>.<low nibble>" (0x12 gives "1.2").
    static std::string FirmwareText(std::uint8_t byte);
    // The standard 25 rows; `versionByte` as DeviceInfoListOptions holds it.
    static std::vector<DeviceListRow> StandardRows(std::uint8_t (*versionByte)(const hart::DeviceRecord&) = nullptr);

protected:
    void InitPage() override;
    int ReadDevice() override;
    void FillControls() override;

private:
    void InitListRows();
    void FillListValues();

    controls::CColumnSortList list_;
    std::vector<DeviceListRow> rows_;
    std::vector<std::string> titles_;
    std::string deviceName_;
};

}  // namespace tvx::pages
