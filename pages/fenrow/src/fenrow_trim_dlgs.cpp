#include "tvx/pages/fenrow/fenrow_trim_dlgs.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "controls/message_box.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/fenrow/fenrow_commands.h"
#include "tvx/plugin/plugin.h"
#include "tvx/plugin/point_memory.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace tvx::pages::fenrow {

namespace {

constexpr int kUpperTrimCommand = 130, kLowerTrimCommand = 131;
constexpr int kZeroCommand = 43;

void FenrowTrimBox(const std::string& text, const std::string& caption, unsigned icon) {
    const plugin::Plugin* p = plugin::Plugin::Current();
    ui::MessageBox(p ? p->HostWindow() : ui::Window{}, text, caption, ui::kMbOk | icon);
}

std::string SixDecimals(float value) {
    char text[96];
    const int n = std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return n < 0 ? std::string() : std::string(text);
}

std::optional<float> TrimValue(const std::string& text) {
    const std::optional<double> v = plugin::ParseNumber(text);
    if (!v || !std::isfinite(*v) || std::fabs(*v) > FLT_MAX) return std::nullopt;
    return static_cast<float>(*v);
}

}  // namespace

// ---- 4.2 ----

CSensorTrimDlg::CSensorTrimDlg(const plugin::PageEntry& entry) : pages::CSensorTrimDlg(entry) {
    SetReadCommands({1, 15});
}

void CSensorTrimDlg::InitPage() {
    OnClick(kSendButton, [this] { OnSendTrim(); });
    OnClick(kReadButton, [this] { OnReadTrimData(); });
}

void CSensorTrimDlg::OnSendTrim() {
    if (plugin::IsPvUnitSpecial(Record())) {
        FenrowTrimBox(kSpecialUnitText, "", 0);
        return;
    }
    // An empty or non-numeric value is refused; it is never sent as 0.
    const std::optional<float> value = TrimValue(GetItemText(kValue));
    if (!value) {
        FenrowTrimBox(Entry().options.Get<SensorTrimOptions>().emptyValueText, "", 0);
        return;
    }
    hart::StartProgress(4);
    const int point = GetCombo(kPoint).GetCurSel();
    if (point != 0 && point != 1) return;
    hart::StartProgress(3);
    hart::RequestWriter request;
    request.Byte(Record().pvUnit).Float(*value);
    if (hart::SendRequest(point == 0 ? kUpperTrimCommand : kLowerTrimCommand, request) == 1) {
        OnReadTrimData();
        return;
    }
    controls::ShowMessageBox(kTrimFailedText, texts::Warnings().warnTitle, controls::kBoxNotice);
}

void CSensorTrimDlg::OnReadTrimData() {
    const auto read = [](ReadBackKind kind) { return hart::SendRequest(kReadBackCommand, ReadBack(kind)) == 1; };
    const auto failed = [] { FenrowTrimBox(kReadBackFailedText, kReadBackFailedCaption, ui::kMbIconWarning); };
    if (!read(ReadBackKind::CalState) || !read(ReadBackKind::UpperTrim)) return failed();
    const hart::DeviceRecord& r = Record();
    SetItemText(kUpperState, (r.calState & hart::kFenrowUpperTrimmed) ? kCalibratedText : kNotCalibratedText);
    SetItemText(kUpperFirst, SixDecimals(r.upperTrimPoint.value1));
    SetItemText(kUpperSecond, SixDecimals(r.upperTrimPoint.value2));
    if (!read(ReadBackKind::LowerTrim)) return failed();
    SetItemText(kLowerState, (r.calState & hart::kFenrowLowerTrimmed) ? kCalibratedText : kNotCalibratedText);
    SetItemText(kLowerFirst, SixDecimals(r.lowerTrimPoint.value1));
    SetItemText(kLowerSecond, SixDecimals(r.lowerTrimPoint.value2));
}

// ---- 4.3 ----

CZeroTrimDlg::CZeroTrimDlg(const plugin::PageEntry& entry) : MenuPage(entry) { SetReadCommands({1, 15}); }

void CZeroTrimDlg::InitPage() { OnClick(kZeroButton, [this] { OnZeroPv(); }); }

void CZeroTrimDlg::OnZeroPv() {
    if (hart::SendRequest(kZeroCommand, hart::RequestWriter{}) == 1)
        FenrowTrimBox(kZeroDoneText, "提示", ui::kMbIconInformation);
    else
        FenrowTrimBox(kZeroFailedText, "警告", ui::kMbIconWarning);
}

}  // namespace tvx::pages::fenrow
