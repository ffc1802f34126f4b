/*
 * Shows bias, lower trim, upper trim and an operation code, and writes them to the instrument by
 * parameter index. ReadDevice asks for the range and then for one parameter after another,
 * FillControls puts the decoded record on screen, and the button handlers send the writes. These
 * paths share fresh_ and unitKnown_, which Took sets after a good answer. FillControls blanks what
 * they do not vouch for and keeps the trim and bias buttons off until a unit is known, so a value
 * cannot go out in a unit no answer brought.
 */
#include "tvx/pages/pressure/trim_bias_dlg.h"

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "tvx/hart/families/indexed_parameter_record.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/pages/configure_texts.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::pressure {

using hart::DeviceRecord;
using hart::RequestWriter;
using namespace plugin;

namespace {

constexpr int kReadParameter = 144;
constexpr int kWriteParameter = 145;
constexpr int kReadRange = 15;
constexpr std::uint8_t kRegistration = 1;
// The group title "恢复出厂设置：" is a point larger than the captions.
constexpr int kTitleFontSize = 15;
constexpr int kTitleCaption = 19029;
constexpr const char* kErrorCaption = "错误";
constexpr const char* kWarningCaption = "警告";

}  // namespace

CTrimBiasDlg::CTrimBiasDlg(const PageEntry& entry) : MenuPage(entry) {
    std::vector<FieldFill> fills = {
        {kBiasEdit, FloatOf(&DeviceRecord::biasValue, 3)},
        {kLowerTrimEdit, FloatOf(&DeviceRecord::lowerTrimValue, 3)},
        {kUpperTrimEdit, FloatOf(&DeviceRecord::upperTrimValue, 3)},
        {kCodeEdit, [](const FillSource&) { return FilledValue{std::to_string(RecordedOperationCode())}; }},
    };
    // The unit fields all show the one rangeUnit; the record holds no separate unit for a trim or
    // the bias.
    for (int unit : kUnitFields) fills.push_back({unit, UnitOf(&DeviceRecord::rangeUnit)});
    SetFills(std::move(fills));
}

int CTrimBiasDlg::RecordedOperationCode() {
    const auto& code = Record().operationCode;
    // Byte 0 is the unit byte of the answer, so the code starts at byte 1, high byte first: {250,
    // 0x12, 0x34} gives 18 * 256 + 52 = 4660.
    return code[1] * 256 + code[2];
}

std::optional<std::uint16_t> CTrimBiasDlg::OperationCodeOf(const std::string& text) {
    const std::optional<int> code = ParseCount(text);
    // The range is checked on the int, before the cast: 65535 passes, while 65536 would wrap to 0
    // and go out as a different code.
    if (!code || *code < 0 || *code > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(*code);
}

void CTrimBiasDlg::InitPage() {
    if (auto* title = Label(kTitleCaption)) title->SetFontSize(kTitleFontSize);
    // These texts are locals, so the handlers below capture them by value; they run long after
    // InitPage has returned. A text is resolved only when a write fails.
    const PageText lowerFailed = PageText::Literal("传感器低限校正失败");
    const PageText upperFailed = PageText::Literal("传感器高限校正失败");
    const PageText biasFailed = PageText::Key("", kBiasFailedKey);
    OnClick(kLowerTrimButton, [this, lowerFailed] { WriteValue(kLowerTrimEdit, hart::kParameterLowerTrim, lowerFailed); });
    OnClick(kUpperTrimButton, [this, upperFailed] { WriteValue(kUpperTrimEdit, hart::kParameterUpperTrim, upperFailed); });
    OnClick(kBiasButton, [this, biasFailed] { WriteValue(kBiasEdit, hart::kParameterBias, biasFailed); });
    OnClick(kRegisterButton, [this] { OnConfirmBias(); });
    OnClick(kCodeButton, [this] { OnSendOperationCode(); });
}

int CTrimBiasDlg::ReadDevice() {
    constexpr std::uint8_t kParameters[] = {hart::kParameterBias, hart::kParameterLowerTrim,
                                            hart::kParameterUpperTrim, hart::kParameterOperationCode};
    // Cleared before the first request, so a read that fails midway leaves blanks rather than
    // values of an earlier read.
    fresh_ = {};
    hart::StartProgress(1 + static_cast<int>(std::size(kParameters)));
    // The range read carries no data bytes.
    hart::SetRequestLength(0);
    bool ok = hart::RunHartCommand(kReadRange) == 1;
    // The unit depends on the range read alone: a parameter that fails later blanks its own field
    // but leaves the unit known.
    unitKnown_ = ok;
    // Stops at the first failure. If the lower trim fails, the bias is shown and the lower trim,
    // upper trim and code stay blank.
    for (std::size_t i = 0; ok && i < std::size(kParameters); ++i) {
        ok = hart::SendRequest(kReadParameter, RequestWriter().Byte(kParameters[i])) == 1;
        if (ok) Took(kParameters[i]);
    }
    if (!ok) ShowError("命令发送失败!", kErrorCaption);
    return ok ? 1 : 0;
}

// Marks a parameter as answered. The slot numbers must follow the order of kValueFields, because
// FillControls uses one index for both. The operation code leaves unitKnown_ alone, since its
// answer brings no range unit.
void CTrimBiasDlg::Took(std::uint8_t index) {
    switch (index) {
    case hart::kParameterBias: fresh_[0] = unitKnown_ = true; break;
    case hart::kParameterLowerTrim: fresh_[1] = unitKnown_ = true; break;
    case hart::kParameterUpperTrim: fresh_[2] = unitKnown_ = true; break;
    case hart::kParameterOperationCode: fresh_[3] = true; break;
    default: break;
    }
}

void CTrimBiasDlg::FillControls() {
    MenuPage::FillControls();   // the buttons follow write protection (their template's "write")
    // Blanking has to come after the base class has filled the fields from the record, or the old
    // values would reappear.
    for (std::size_t i = 0; i < fresh_.size(); ++i)
        if (!fresh_[i]) SetItemText(kValueFields[i], "");
    if (!unitKnown_)
        for (int unit : kUnitFields) SetItemText(unit, "");
    // Only the value 1 counts as protected; other values leave the page writable.
    const bool writable = Record().writeProtect != 1;
    for (int edit : kValueFields) ui::Edit(Item(edit)).SetReadOnly(!writable);
    // Registration and operation code are sent with kParameterNoUnit, so their buttons do not wait
    // for a known unit.
    for (int button : {kLowerTrimButton, kUpperTrimButton, kBiasButton}) Item(button).Enable(writable && unitKnown_);
}

void CTrimBiasDlg::ShowError(const std::string& text, const char* caption) const {
    ui::MessageBox(BoxOwner(), text, caption, ui::kMbOk | ui::kMbIconError);
}

void CTrimBiasDlg::WriteValue(int edit, std::uint8_t index, const PageText& failure) {
    // Nothing goes out for an empty or non-numeric text, nor for a value a
    // single float cannot hold.
    const std::optional<double> value = ParseNumber(GetItemText(edit));
    // The check is made on the float that will be sent: 1e39 is a valid double but becomes
    // infinity as a float.
    if (!value || !std::isfinite(static_cast<float>(*value))) {
        ui::MessageBox(BoxOwner(), kUnreasonableValueText, kUnreasonableValueCaption, ui::kMbOk | ui::kMbIconWarning);
        return;
    }
    hart::StartProgress(1);
    RequestWriter request;
    // Six data bytes: index, unit, then the four of the float. The typed number is taken to be in
    // the record's range unit; nothing is converted.
    request.Byte(index).RecordByte(Record().rangeUnit).Float(static_cast<float>(*value));
    if (hart::SendRequest(kWriteParameter, request) == 1) Took(index);   // the echo carries value and unit
    else ShowError(failure.Resolve(Section()), kErrorCaption);
    // Runs after a failure too, so the typed text gives way to the last value the instrument
    // reported, or to a blank.
    FillControls();
}

void CTrimBiasDlg::OnConfirmBias() {
    hart::StartProgress(2);
    if (hart::SendRequest(kWriteParameter, RequestWriter()
                                               .Byte(hart::kParameterBiasRegistration)
                                               .Byte(hart::kParameterNoUnit)
                                               .Byte(kRegistration)) != 1)
        ShowError("偏压登录失败!", kErrorCaption);
    // The bias as the instrument now reports it, whatever the registration did.
    if (hart::SendRequest(kReadParameter, RequestWriter().Byte(hart::kParameterBias)) == 1) Took(hart::kParameterBias);
    else ShowError("读取偏压登录失败!", kErrorCaption);
    FillControls();
}

void CTrimBiasDlg::OnSendOperationCode() {
    const std::string text = GetItemText(kCodeEdit);
    if (text.empty()) return;
    // A code makes the instrument act: one outside 16 bits is never cut to
    // another.
    const std::optional<std::uint16_t> code = OperationCodeOf(text);
    if (!code) {
        ShowError(PageText::Key("", kCodeRangeKey).Resolve(Section()), kErrorCaption);
        return;
    }
    hart::StartProgress(1);
    RequestWriter request;
    request.Byte(hart::kParameterOperationCode).Byte(hart::kParameterNoUnit).Word(*code);
    if (hart::SendRequest(kWriteParameter, request) == 1) Took(hart::kParameterOperationCode);
    else ShowError("写入操作码失败!", kWarningCaption);
    // Refreshes the code field alone, leaving text typed in the other fields as it is. After a
    // failed write it shows the last code answered, if there was one.
    SetItemText(kCodeEdit, fresh_[3] ? std::to_string(RecordedOperationCode()) : std::string());
}

}  // namespace tvx::pages::pressure
