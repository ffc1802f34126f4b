// Page 4.3: zero and bias. A bias (offset) of the primary variable is
// registered in the instrument: the present pressure reading (the zero and
// the confirm buttons) or a typed value (the set button). The bias lives in
// block 9 (kPa), bit 0x20 of block 0's calibration state marks it, and each
// registration shifts the range (command 35) by the change of the bias.
//
// The template also holds zero-trim controls that it keeps hidden (read
// and download of block 9); their handlers are here all the same. Where a
// plug-in's template keeps the bias, and whether it has the zero-trim
// controls, are the entry's ZeroBiasOptions. Its read (command 1, then
// block 9) is declared; the registrations stay its own code: questions, the
// reading taken as the bias and the range moved by it, which no
// declaration states.
#pragma once

#include <optional>
#include <string>

#include "tvx/pages/calibrate_options.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CZeroBiasDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19018;
    static constexpr int kZeroButton = 19000, kConfirmButton = 19003, kSetButton = 19039;
    static constexpr int kBias = 19009, kBiasUnit = 19028;
    // Hidden zero-trim controls.
    static constexpr int kReadZeroButton = 19001, kDownloadZeroButton = 19002;
    static constexpr int kZeroState = 19007, kZeroValue = 19008, kZeroUnit = 19024;

    static constexpr const char* kConfirmText = "确定要进行“偏压登陆”操作吗？";
    static constexpr const char* kConfirmCaption = "提示";
    static constexpr const char* kConfirmFailedText = "“确认偏压登陆”操作失败！";
    static constexpr const char* kSetFailedText = "“设置偏压登陆”操作失败！";
    static constexpr const char* kFailedCaption = "警告";
    static constexpr const char* kUnreasonableText = "数据不合理 ! ! !";
    static constexpr const char* kSpecialUnitText = kSpecialUnitRefusal;
    static constexpr const char* kCalibratedText = "已校准";
    static constexpr const char* kNotCalibratedText = "未校准";

    explicit CZeroBiasDlg(const plugin::PageEntry& entry);

    // Both register the present reading, after the confirmation.
    void OnConfirmBias();
    void OnZeroPv();
    // Registers the typed value.
    void OnSetBias();
    void OnReadZeroTrim();
    void OnDownloadZeroTrim();

protected:
    void FillControls() override;
    void InitPage() override;

private:
    void RegisterPresentReading();
    // Steps from the state read on: the range shifted by the change of the
    // bias, the new bias `biasKpa` written and marked. True when all went.
    bool RegisterBias(float biasKpa);
    // The re-read, then the failure box when `ok` is false.
    void FinishRegistration(bool ok, const char* failedText);
    // A typed value in the PV unit, in kPa; nothing for an empty or
    // non-numeric text.
    std::optional<float> TypedKpa(const std::string& text) const;

    // Whether the PV unit is of an answer of this connection: a value in it
    // is neither shown nor converted otherwise.
    bool UnitKnown() const;

    ZeroBiasOptions options_;
    std::string zeroTrimShown_;
    // The show's read brought the unit and the bias block.
    bool biasRead_ = false;
};

}  // namespace tvx::pages
