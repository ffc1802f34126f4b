// Page 4.2 of the target flowmeters: the PV zero. The page reads nothing;
// its one button asks "确定要执行“主变量调零”操作吗？" (going on only with
// Yes) and sends command 43 with two zero bytes, then tells the result in a
// plain box. Whether write protection disables the button is the entry's
// PvZeroOptions (off: the instrument refuses a protected zero itself and
// the page reports the failure).
#pragma once

#include "tvx/plugin/menu_page.h"

namespace tvx::pages::target {

struct PvZeroOptions {
    bool protectsButton = false;
};

class CZeroTrimDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19018;
    static constexpr int kZeroButton = 19001;
    static constexpr int kZeroCommand = 43;

    static constexpr const char* kQuestionText = "确定要执行“主变量调零”操作吗？";
    static constexpr const char* kQuestionCaption = "提示";
    static constexpr const char* kDoneText = "     “主变量调零”操作成功!     ";
    static constexpr const char* kDoneCaption = "提示";
    static constexpr const char* kFailedText = "    命令发送失败!     ";
    static constexpr const char* kFailedCaption = "警告";

    explicit CZeroTrimDlg(const plugin::PageEntry& entry);

    void OnZeroPv();

protected:
    // Nothing read; the button follows the protection when the options say so.
    void Refresh() override;
    void InitPage() override;
};

}  // namespace tvx::pages::target
