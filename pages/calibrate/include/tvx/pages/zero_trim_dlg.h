// Page 4.3 of the Lumvar family: the zero trim. "主变量调零" makes the
// present primary variable zero (command 43, after a question); "读取"
// shows block 0's zero-trim state and block 9's value in the PV unit;
// "下载" stores a typed value (kPa) in block 9 and marks the zero trim as
// done. Cancelling it is page 4.4's. What a family's form changes (the
// conversion, the special-unit rule, the closing blocks, the read) is the
// entry's ZeroTrimOptions.
#pragma once

#include <string>

#include "tvx/pages/calibrate_options.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CZeroTrimDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19018;
    static constexpr int kZeroButton = 19000, kReadButton = 19001, kDownloadButton = 19002;
    static constexpr int kState = 19007, kValue = 19008, kUnit = 19024;
    static constexpr int kZeroCommand = 43;

    // The question and the refusal of command 43 (language texts).
    static constexpr const char* kQuestionSection = "IDD_DIALOG2_2";
    static constexpr const char* kUnreasonableText = "数据不合理 !";
    static constexpr const char* kCalibratedText = "已校准";
    static constexpr const char* kNotCalibratedText = "未校准";

    explicit CZeroTrimDlg(const plugin::PageEntry& entry);

    void OnZeroPv();
    void OnReadZeroTrim();
    void OnDownloadZeroTrim();

    // The value text the last successful read showed.
    const std::string& RememberedValue() const { return remembered_; }

protected:
    // Blocks 0 and 9 when the entry's form reads them on showing, else its
    // read commands.
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;

private:
    const ZeroTrimOptions& Options() const;
    // The special PV unit, where the entry's rule refuses it.
    bool SpecialUnitRefused() const;
    // Whether a download with `entered` would start on what no read of this
    // showing brought (the form that reads the trim on showing).
    bool DownloadCarriesUnread(const std::string& entered) const;
    // Whether the label and a typed value would be in a PV unit no read of
    // this connection brought (the form without a label of its own).
    bool PvUnitUnread() const;

    std::string remembered_;
};

}  // namespace tvx::pages
