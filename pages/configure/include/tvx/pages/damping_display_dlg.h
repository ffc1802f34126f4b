// Page 2.3 of the Lumvar family: damping, output characteristic (transfer
// function) and the instrument's local display (first and second display
// variable, their decimals). Read with commands 15 and 164; written in
// three groups: the characteristic with 47, the damping with 34, the four
// display bytes with 165. The lists' codes, items, whether the
// characteristic can be changed and what the page reads are the entry's
// DampingDisplayOptions.
#pragma once

#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CDampingDisplayDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19008;
    static constexpr int kDamping = 19007;
    static constexpr int kCharacteristic = 19018;
    static constexpr int kFirstVariable = 19019;
    static constexpr int kFirstDecimals = 19032;
    static constexpr int kSecondVariable = 19042;
    static constexpr int kSecondDecimals = 19043;

    explicit CDampingDisplayDlg(const plugin::PageEntry& entry);

protected:
    // A choice in any of the five lists sends the focus to the update button.
    void InitPage() override;
    // The entry's item keys in place of the template's items.
    void LoadComboLists() override;
    // The fill (the variable lists first rebuilt when the entry builds them
    // from the record); a characteristic that cannot be written stays
    // disabled.
    void FillControls() override;
    // The standard writes; with a factory-reset damping, its notice after
    // an update without failure that wrote it.
    void WriteChanges() override;

private:
    bool anyFailed_ = false;
    bool resetWritten_ = false;
};

}  // namespace tvx::pages
