/*
 * Two pages that trim the sensor. On the first, the user picks the upper or lower point and enters
 * a value, which goes out with the PV unit of the record. A successful write is followed at once
 * by a read of the calibration state and both trim points, the same read that the second button
 * starts. The other page sends one zero command without data and reports how it went.
 */
#include "tvx/pages/fenrow/fenrow_trim_dlgs.h"

#include <optional>
#include <string>

#include "controls/message_box.h"
#include "fenrow_boxes.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/fenrow/fenrow_commands.h"
#include "tvx/plugin/point_memory.h"
#include "tvx/texts/texts.h"

namespace tvx::pages::fenrow {

namespace {

constexpr int kUpperTrimCommand = 130, kLowerTrimCommand = 131;
constexpr int kZeroCommand = 43;

std::string SixDecimals(float value) { return FenrowFormat("%f", static_cast<double>(value)); }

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
        FenrowBox(kSpecialUnitText, "", 0);
        return;
    }
    // An empty or non-numeric value is refused; it is never sent as 0.
    const std::optional<float> value = FenrowNumber(GetItemText(kValue));
    if (!value) {
        FenrowBox(Entry().options.Get<SensorTrimOptions>().emptyValueText, "", 0);
        return;
    }
    hart::StartProgress(4);
    const int point = GetCombo(kPoint).GetCurSel();
    // A list without a selection, or with another position, sends nothing; 0 is the upper point
    // and 1 the lower one.
    if (point != 0 && point != 1) return;
    hart::StartProgress(3);
    hart::RequestWriter request;
    request.Byte(Record().pvUnit).Float(*value);
    if (hart::SendRequest(point == 0 ? kUpperTrimCommand : kLowerTrimCommand, request) == 1) {
        // The page shows what the instrument reports after the trim, not the value that was typed.
        OnReadTrimData();
        return;
    }
    controls::ShowMessageBox(kTrimFailedText, texts::Warnings().warnTitle, controls::kBoxNotice);
}

void CSensorTrimDlg::OnReadTrimData() {
    const auto read = [](ReadBackKind kind) { return hart::SendRequest(kReadBackCommand, ReadBack(kind)) == 1; };
    const auto failed = [] { FenrowBox(kReadBackFailedText, kReadBackFailedCaption, ui::kMbIconWarning); };
    if (!read(ReadBackKind::CalState) || !read(ReadBackKind::UpperTrim)) return failed();
    // The lower point is read after r is bound, so r has to refer to the live record; a copy would
    // show the old lower values.
    const hart::DeviceRecord& r = Record();
    SetItemText(kUpperState, (r.calState & hart::kFenrowUpperTrimmed) ? kCalibratedText : kNotCalibratedText);
    SetItemText(kUpperFirst, SixDecimals(r.upperTrimPoint.value1));
    SetItemText(kUpperSecond, SixDecimals(r.upperTrimPoint.value2));
    // The upper point is already on the page here, and it stays there if this read fails. The
    // state bits for both points come from the one CalState read above.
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
        FenrowNotice(kZeroDoneText);
    else
        FenrowWarning(kZeroFailedText);
}

}  // namespace tvx::pages::fenrow
