// Page 6.2 of the Fenrow transmitter: the standard self-test template and
// texts, but the instrument is asked nothing. On showing and on "读取自检信息"
// the page waits one second with the wait cursor, then shows the five items
// as not tested: a self-test that never ran is not reported as passed.
#pragma once

#include <array>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages::fenrow {

class CSelfTestDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19042;
    static constexpr const char* kNotTested = "未检测";
    static constexpr int kWaitMs = 1000;
    static constexpr std::array<int, 5> kFields{19007, 19008, 19009, 19010, 19011};

    explicit CSelfTestDlg(const plugin::PageEntry& entry);

protected:
    // The one-second wait in place of a read; no command.
    int ReadDevice() override;
};

}  // namespace tvx::pages::fenrow
