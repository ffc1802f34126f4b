// Pages 4.2 and 4.3 of the Fenrow transmitter.
//
// 4.2, the range-point trims: the standard page's controls and fill; the
// trim goes out with 130 (upper point) or 131 (lower point) with the PV
// unit and the value typed in it, and its result is read back with
// Fenrow's command 220: the calibration state, then the upper and the
// lower trim point, shown with six decimals as the instrument answers them.
//
// 4.3, the PV zero: command 43 without data, no question first.
#pragma once

#include "tvx/pages/sensor_trim_dlg.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages::fenrow {

class CSensorTrimDlg : public pages::CSensorTrimDlg {
public:
    static constexpr const char* kReadBackFailedText = "    读取校准数据失败！  ";
    static constexpr const char* kReadBackFailedCaption = "警告";

    explicit CSensorTrimDlg(const plugin::PageEntry& entry);

    void OnSendTrim();
    void OnReadTrimData();

protected:
    void InitPage() override;
};

class CZeroTrimDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19018;
    static constexpr int kZeroButton = 19000;
    static constexpr const char* kZeroDoneText = "   零点微调成功!  ";
    static constexpr const char* kZeroFailedText = "   零点微调失败!  ";

    explicit CZeroTrimDlg(const plugin::PageEntry& entry);

    void OnZeroPv();

protected:
    void InitPage() override;
};

}  // namespace tvx::pages::fenrow
