// Page 2.1: sensor data (command 14) and output range (command 15). The range
// values and the unit are written with command 35, the sensor serial number
// with 49 (update button); a unit chosen in the list is written at once with
// command 44 and read back. The unit list is the entry's RangeUnitOptions.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/number_edit.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CRangeSetupDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19006;
    static constexpr const char* kUnitChangeFailedText = "更新失败";

    explicit CRangeSetupDlg(const plugin::PageEntry& entry);

    // The list position of a unit code (-1 when it is not in the list), and
    // the code of a position (a position past the list passes unchanged).
    int UnitToIndex(std::uint8_t unit) const;
    std::uint8_t IndexToUnit(int index) const;

    // The unit list's selection change: 44, then 15, then 14 when 15 answered.
    void OnUnitChanged();

protected:
    void InitPage() override;
    void LoadComboLists() override;
    // The unit list rebuilt from the record first when the entry builds it.
    void FillControls() override;
    // The two standard groups in their order: the range with its unit
    // (command 35; no selection sends the PV unit as read), then the serial
    // number (49). A plug-in's form of the page adds its own after them.
    std::vector<plugin::EditGroup> StandardGroups();

private:
    // The groups of a range written apart from its unit list.
    std::vector<plugin::EditGroup> SeparateUnitGroups();
    void UnitChangedReadingAll(const std::vector<int>& reads);

    std::vector<std::uint8_t> units_;
    controls::CNumberEdit serialEdit_;
    controls::CNumberEdit upperEdit_;
    controls::CNumberEdit lowerEdit_;
};

}  // namespace tvx::pages
