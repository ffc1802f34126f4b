#include "tvx/pages/user_trim_dlg.h"

#include <cstdio>

#include "controls/message_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/texts/texts.h"

namespace tvx::pages {

using hart::RequestWriter;
using plugin::IsPvUnitSpecial;

namespace {

constexpr const char* kWarnSection = "IDD_TRIMWARN";
constexpr std::uint8_t kKpa = 12;
constexpr std::uint8_t kUserCalibration = 0x04;
constexpr std::uint8_t kKeptByUserCalibration = 0xC3;   // linearisation, compensation, 0x40, 0x80
constexpr std::uint8_t kUserFalling = 0x02;

std::string CalibratedText(int n) { return "已经过" + std::to_string(n) + "点用户校准"; }

}  // namespace

CUserTrimDlg::CUserTrimDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

void CUserTrimDlg::InitPage() {
    OnClick(kReadButton, [this] { OnReadCalData(); });
    OnClick(kDownloadButton, [this] { OnDownload(); });
    OnClick(kSpreadButton, [this] { OnSpreadPressures(); });
    for (int i = 0; i < kPoints; ++i) OnClick(kAcquire[i], [this, i] { OnAcquirePoint(i); });
    OnNotify(kCount, ui::Notify::SelChange, [this] { OnPointCountChange(); });
}

void CUserTrimDlg::Refresh() {
    RunReadSequence({15});   // a failure has shown its box; the page shows the record as it is
    ResetPage();
}

void CUserTrimDlg::ResetPage() {
    GetCombo(kCount).SetCurSel(-1);
    for (int id : {kCollectedUnit, kStandardUnit, kUpper, kLower, kInfo}) SetItemText(id, "");
    for (int i = 0; i < kPoints; ++i) {
        SetItemText(kCollected[i], "");
        SetItemText(kStandard[i], "");
    }
    Item(kUpper).Enable(false);
    Item(kLower).Enable(false);
    OpenRows(0);
    const std::string unit = UnitText(Record().pvUnit);
    const std::string pointUnit = IsPvUnitSpecial(Record()) ? "kPa" : unit;
    SetItemText(kCollectedUnit, pointUnit);
    SetItemText(kStandardUnit, pointUnit);
    SetItemText(kPvUnit, unit);
    SetItemText(kUpper, hart::FormatFloat(Record().upperRange, 3));
    SetItemText(kLower, hart::FormatFloat(Record().lowerRange, 3));
    EnableWriteControls();
}

int CUserTrimDlg::PointCount() const {
    const int sel = GetCombo(kCount).GetCurSel();
    return sel < 0 ? 0 : sel + 2;
}

void CUserTrimDlg::OpenRows(int n) {
    for (int i = 0; i < kPoints; ++i) {
        Item(kCollected[i]).Enable(i < n);
        Item(kStandard[i]).Enable(i < n);
        Item(kAcquire[i]).Enable(i < n);
    }
}

void CUserTrimDlg::OnPointCountChange() {
    Item(kUpper).Enable(true);
    Item(kLower).Enable(true);
    OpenRows(PointCount());
}

void CUserTrimDlg::DisablePointFields() {
    for (int i = 0; i < kPoints; ++i) {
        Item(kCollected[i]).Enable(false);
        Item(kStandard[i]).Enable(false);
    }
}

void CUserTrimDlg::Refuse(const std::string& text) {
    controls::ShowMessageBox(text, texts::Warnings().warnTitle, controls::kBoxNotice);
}

bool CUserTrimDlg::ReadBlock(int block, int index) {
    RequestWriter r;
    r.Guard().Byte(static_cast<std::uint8_t>(block)).Byte(static_cast<std::uint8_t>(index)).Byte(0);
    return hart::SendRequest(202, r) == 1;
}

bool CUserTrimDlg::WriteBlock(int block, std::uint8_t p1, std::uint8_t p2, std::optional<std::array<float, 3>> values) {
    RequestWriter r;
    r.Guard().Byte(static_cast<std::uint8_t>(block)).Byte(p1).Byte(p2);
    for (int k = 0; k < 3; ++k) {
        r.Byte(values ? kKpa : 0);
        r.Float(values ? (*values)[k] : 0.0f);
    }
    return hart::SendRequest(201, r) == 1;
}

void CUserTrimDlg::OnReadCalData() {
    ResetPage();
    int n = 0;
    bool ok = ReadBlock(0, 0);
    const bool calibrated = ok && (Record().calBlock.param1 & kUserCalibration) != 0;
    std::string info = kNotCalibratedText;
    if (ok) {
        ok = ReadBlock(3, 0);
        if (ok) {
            if (calibrated) {
                // The count indexes nothing past the page's five rows.
                n = std::min<int>(Record().calBlock.param1, kPoints);
                info = CalibratedText(Record().calBlock.param1);
                if (n >= 2) {
                    GetCombo(kCount).SetCurSel(n - 2);
                    Item(kUpper).Enable(true);
                    Item(kLower).Enable(true);
                }
            } else {
                n = kPoints;
            }
            SetItemText(kInfo, info);
        }
    }
    hart::StartProgress(n);
    if (ok) {
        DisablePointFields();
        for (int i = 0; i < n && ok; ++i) {
            ok = ReadBlock(5, i);
            if (ok) ShowCalPoint(i, calibrated);
        }
    }
    if (!ok) Refuse(kReadFailedText);
}

void CUserTrimDlg::ShowCalPoint(int i, bool calibrated) {
    if (i < 0 || i >= kPoints) return;
    const hart::CalBlock& b = Record().calBlock;
    const auto& units = *Profile().units;
    const float collected = static_cast<float>(hart::KpaToUnit(Record().pvUnit, b.value1, units));
    const float standard = static_cast<float>(hart::KpaToUnit(Record().pvUnit, b.value2, units));
    const std::string collectedText = popups::FormatReading(collected);
    const std::string standardText = popups::FormatReading(standard);
    SetItemText(kCollected[i], collectedText);
    SetItemText(kStandard[i], standardText);
    memory_.Remember(kCollected[i], collected, collectedText);
    memory_.Remember(kStandard[i], standard, standardText);
    if (calibrated) {
        Item(kCollected[i]).Enable(true);
        Item(kStandard[i]).Enable(true);
        Item(kAcquire[i]).Enable(true);
    }
}

bool CUserTrimDlg::AnyPointEmpty(int n) const {
    return !plugin::ColumnNumbers(*this, kCollected, n) || !plugin::ColumnNumbers(*this, kStandard, n);
}

bool CUserTrimDlg::StandardMonotonic(int n) const {
    const auto values = plugin::ColumnNumbers(*this, kStandard, n);
    return values && plugin::StrictRun(*values) != plugin::ColumnRun::Neither;
}

bool CUserTrimDlg::CollectedIncreasing(int n) const {
    const auto values = plugin::ColumnNumbers(*this, kCollected, n);
    return values && plugin::StrictRun(*values) == plugin::ColumnRun::Rising;
}

bool CUserTrimDlg::CollectedDecreasing(int n) const {
    const auto values = plugin::ColumnNumbers(*this, kCollected, n);
    return values && plugin::StrictRun(*values) == plugin::ColumnRun::Falling;
}

void CUserTrimDlg::SavePointTexts() {
    for (int i = 0; i < kPoints; ++i) {
        memory_.Take(kCollected[i], GetItemText(kCollected[i]));
        memory_.Take(kStandard[i], GetItemText(kStandard[i]));
    }
}

namespace {

std::optional<float> ToKpa(std::optional<float> value, int unit, const hart::UnitTable& units) {
    if (!value) return std::nullopt;
    const float kpa = static_cast<float>(hart::UnitToKpa(unit, *value, units));
    if (!std::isfinite(kpa)) return std::nullopt;
    return kpa;
}

}  // namespace

std::optional<float> CUserTrimDlg::CollectedValueKpa(int i) const {
    return ToKpa(memory_.Value(kCollected[i]), Record().pvUnit, *Profile().units);
}

std::optional<float> CUserTrimDlg::StandardValueKpa(int i) const {
    return ToKpa(memory_.Value(kStandard[i]), Record().pvUnit, *Profile().units);
}

std::optional<std::string> CUserTrimDlg::WorkOutPoints(int n) {
    pointValues_.clear();
    SavePointTexts();
    std::vector<std::array<float, 3>> points;
    for (int i = 0; i < n && i < kPoints; ++i) {
        // Each value as the float it is sent as: a number that is none in
        // single precision refuses the download before any write.
        const std::optional<float> collected = CollectedValueKpa(i);
        if (!collected) return texts::GetLangText(kWarnSection, "IDW_TRIMWARNING1");
        const std::optional<float> standard = StandardValueKpa(i);
        if (!standard) return std::string(kStandardText);
        points.push_back({*collected, *standard, 0.0f});
    }
    pointValues_ = std::move(points);
    return std::nullopt;
}

bool CUserTrimDlg::DownloadSequence(int n, int direction, std::span<const std::uint8_t> closing) {
    if (!ReadBlock(0, 0)) return false;
    const hart::CalBlock state = Record().calBlock;
    if (!WriteBlock(0, state.param1 & kKeptByUserCalibration, state.param2)) return false;
    if (!WriteBlock(3, static_cast<std::uint8_t>(n), 0)) return false;
    // The points as the checks before the question worked them out.
    if (pointValues_.size() != static_cast<std::size_t>(n)) return false;
    for (std::size_t i = 0; i < pointValues_.size(); ++i)
        if (!WriteBlock(5, static_cast<std::uint8_t>(i), 0, pointValues_[i])) return false;
    if (!ReadBlock(0, 0)) return false;
    const hart::CalBlock now = Record().calBlock;
    const std::uint8_t p2 = direction == 0 ? (now.param2 & ~kUserFalling) : (now.param2 | kUserFalling);
    if (!WriteBlock(0, now.param1 | kUserCalibration, static_cast<std::uint8_t>(p2))) return false;
    // The closing writes: the block number, the rest zeros.
    for (std::uint8_t block : closing)
        if (!WriteBlock(block, 0, 0)) return false;
    return true;
}

CUserTrimDlg::DownloadResult CUserTrimDlg::Download(int n, int direction) {
    hart::StartProgress(DownloadSteps(n));
    return DownloadSequence(n, direction, kClosingBlocks) ? DownloadResult::Written : DownloadResult::Failed;
}

void CUserTrimDlg::OnDownload() {
    if (IsPvUnitSpecial(Record())) return Refuse(kSpecialUnitText);
    const int n = PointCount();
    if (n < 2) return;
    if (AnyPointEmpty(n)) return Refuse(texts::GetLangText(kWarnSection, "IDW_TRIMWARNING1"));
    if (!StandardMonotonic(n)) return Refuse(kStandardText);
    int direction = 0;
    if (CollectedIncreasing(n)) direction = 0;
    else if (CollectedDecreasing(n)) direction = 1;
    else return Refuse(texts::GetLangText(kWarnSection, "IDW_TRIMWARNING2"));
    if (const std::optional<std::string> refusal = WorkOutPoints(n)) return Refuse(*refusal);
    if (!controls::AskGoOn(texts::GetLangText(kWarnSection, "IDW_TRIMWARNING3"), texts::Warnings().warnTitle)) return;
    switch (Download(n, direction)) {
        case DownloadResult::Written:
            SetItemText(kInfo, CalibratedText(n));
            break;
        case DownloadResult::Failed:
            Refuse(kFailedText);
            SetItemText(kInfo, "");
            break;
        case DownloadResult::Stopped:
            break;
    }
}

std::optional<double> CUserTrimDlg::Capture() {
    popups::CValueCaptureDlg capture(Resources(), Entry().options.Get<UserTrimOptions>().capture, *Profile().units);
    capture.mode = 1;
    capture.DoModal(GetWindow());
    if (!capture.accepted) return std::nullopt;
    return capture.capturedValue;
}

void CUserTrimDlg::OnAcquirePoint(int point) {
    if (point < 0 || point >= kPoints) return;
    if (GetItemText(kStandard[point]).empty()) return Refuse(texts::Warnings().warning[5]);
    if (const std::optional<double> value = Capture()) SetItemText(kCollected[point], popups::FormatReading(*value));
}

void CUserTrimDlg::OnSpreadPressures() {
    const int n = PointCount();
    if (n < 2) return;
    const std::optional<double> upper = plugin::ParseNumber(GetItemText(kUpper));
    const std::optional<double> lower = plugin::ParseNumber(GetItemText(kLower));
    if (!upper || !lower) return Refuse(texts::Warnings().warning[3]);
    const float u = static_cast<float>(*upper);
    const float l = static_cast<float>(*lower);
    if (!std::isfinite(u) || !std::isfinite(l)) return Refuse(texts::Warnings().warning[3]);
    const float step = (u - l) / static_cast<float>(n - 1);
    for (int k = 1; k <= n; ++k)
        SetItemText(kStandard[k - 1], hart::FormatFloat(u - static_cast<float>(n - k) * step, 3));
    SetItemText(kUpper, hart::FormatFloat(u, 3));
    SetItemText(kLower, hart::FormatFloat(l, 3));
}

}  // namespace tvx::pages
