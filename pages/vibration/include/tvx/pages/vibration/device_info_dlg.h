// Page 1.1 of the vibration transmitter: product number, sensor serial
// number, range, the measurement type and the alarm limits of that type.
// Nothing on it can be changed; its captions are its template's in both
// languages, and it gives no software-revision warning.
//
// Read: commands 12, 14 and 15, then 148 for the measurement type and 148
// for the limits of that type, the first failure ending the read with one
// read-failure box. The type of the first 148 is shown even when the
// second fails.
#pragma once

#include <vector>

#include "tvx/pages/vibration/settings_reads.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages::vibration {

class CDeviceInfoDlg : public tvx::plugin::MenuPage {
public:
    static constexpr int kDialogId = 19001;

    explicit CDeviceInfoDlg(const tvx::plugin::PageEntry& entry);

protected:
    int ReadDevice() override;

private:
    std::vector<ReadStep> reads_;
};

}  // namespace tvx::pages::vibration
