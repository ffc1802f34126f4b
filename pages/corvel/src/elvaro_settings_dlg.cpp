#include "tvx/pages/corvel/elvaro_settings_dlg.h"

#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "controls/message_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/families/elvaro_record.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::corvel::elvaro {

using tvx::hart::CalBlock;

namespace {

constexpr std::uint8_t kStateBlock = 0, kCorrectionBlock = 8, kCloseBlock = 255;
// The first flag byte: the temperature correction of block 8 in force.
constexpr std::uint8_t kCorrectionOn = 0x40;
// The second flag byte: the primary variable is the difference of the floats.
constexpr std::uint8_t kDifferenceMode = 0x20;
constexpr int kOutputRead = 239, kUserUnitWrite = 238, kProbeRead = 144, kLiveRead = 33;
constexpr std::uint8_t kTemperatureVariable = 3;
constexpr std::size_t kUnitChars = 5;
constexpr std::uint8_t kBlankCode = 26;
constexpr double kFactorScale = 1000.0;
// The stored factor as the page shows it.
constexpr double kFactorShown = 0.001;
// The highest code whose character (c + 65) is a printable one.
constexpr std::uint8_t kLastPrintableCode = '~' - 'A';

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

tvx::plugin::PageEntry SettingsEntry() {
    tvx::pages::SettingsOptions o = tvx::pages::corvel::SettingsForm();
    o.unitCharacters = {{'/', 27}, {'-', 28}};
    for (char digit = '0'; digit <= '9'; ++digit)
        o.unitCharacters.emplace_back(digit, static_cast<std::uint8_t>(30 + (digit - '0')));
    return {9,
            1,
            CSettingsDlg::kDialogId,
            "CSettingsDlg",
            &tvx::plugin::MakePage<CSettingsDlg>,
            tvx::plugin::HideRule::WhenVisible,
            tvx::plugin::PageOptions::Of(std::move(o))};
}

CSettingsDlg::CSettingsDlg(const tvx::plugin::PageEntry& entry) : tvx::pages::corvel::CSettingsDlg(entry) {
    // Block 0 with both flag bytes, block 255 with the version byte, then
    // from that version on 239; two progress steps, the read-failure box at
    // the first failure. What this show does not read of the flags shows
    // nothing; a command is taken back only when it is sent, so below the
    // version the user unit held stays.
    tvx::plugin::ReadSequence read;
    read.steps.push_back(tvx::plugin::ReadsBlock(kStateBlock, [this] { return KeepFlags(); }));
    read.steps.push_back(tvx::plugin::ReadsBlock(kCloseBlock, [this] { return VersionRead(); }));
    read.steps.push_back(tvx::plugin::Reads(kOutputRead));
    read.steps.back().when = [] { return Record().versionByte >= kUserUnitVersion; };
    read.progress = 2;
    read.forget = [this] { flagsRead_ = false; };
    read.withdrawFirst = false;
    SetReadSequence(std::move(read));
    // The user unit and its factor only from an answer of this connection
    // (none shown, none sent back untouched); a stored factor that is no
    // number shows none (and is never sent back).
    const auto unitRead = [](const tvx::plugin::FillSource& s) {
        return s.Known(s.record.outputBlock.userUnitCodes) && s.Known(s.record.outputBlock.userUnitFactor);
    };
    SetFills({
        {kUnitText,
         [this, unitRead](const tvx::plugin::FillSource& s) {
             return unitRead(s) ? tvx::plugin::FilledValue{UnitShown(s.record)} : tvx::plugin::UnreadValue();
         }},
        {kUnitFactor,
         [unitRead](const tvx::plugin::FillSource& s) {
             if (!unitRead(s)) return tvx::plugin::UnreadValue();
             const float factor = s.record.outputBlock.userUnitFactor;
             return tvx::plugin::FilledValue{Finite(factor) ? tvx::hart::FormatFloat(factor * kFactorShown, 3) : ""};
         }},
    });
}

void CSettingsDlg::InitPage() {
    // The storage group alone: the cut-off controls stay without actions.
    backupQuestion_ = LevelOptions().backupQuestion.Resolve(Section());
    OnClick(kBackup, [this] { OnBackup(); });
    OnClick(kSave, [this] { SaveDataRecord(); });
    OnNotify(kSensorState, ui::Notify::SelChange, [this] { OnTempSensorStateChanged(); });
    OnClick(kWriteSensorState, [this] { OnWriteTempSensorState(); });
    OnClick(kCalibrateTemperature, [this] { OnCalibrateTemperature(); });
    OnClick(kWriteUnit, [this] { OnWriteUserUnit(); });
    OnClick(kWriteOutputMode, [this] { OnWriteOutputMode(); });
}

void CSettingsDlg::Box(const char* text, const char* caption) const {
    const bool error = std::string(caption) == kErrorCaption;
    ui::MessageBox(tvx::plugin::BoxOwner(), text, caption,
                   ui::kMbOk | (error ? ui::kMbIconError : ui::kMbIconInformation));
}

// ---- Read and fill ----

bool CSettingsDlg::FlagsAnswered() const {
    // Both flag bytes must be block 0's, of this answer: a short one or
    // one of another block brings neither.
    const tvx::hart::CalBlock& b = Record().calBlock;
    return b.blockNumber == kStateBlock && tvx::hart::PluginTransport().Known(b.param1) &&
           tvx::hart::PluginTransport().Known(b.param2);
}

bool CSettingsDlg::ReadFlags() { return tvx::plugin::ReadBlock(kStateBlock) == 1 && FlagsAnswered(); }

bool CSettingsDlg::KeepFlags() {
    if (!FlagsAnswered()) return false;
    flagsRead_ = true;
    calFlags_ = Record().calBlock.param1;
    secondFlags_ = Record().calBlock.param2;
    return true;
}

// The room's page reads blocks 0 and 10; this one its declared sequence.
int CSettingsDlg::ReadDevice() { return tvx::plugin::MenuPage::ReadDevice(); }

bool CSettingsDlg::VersionRead() const { return tvx::hart::PluginTransport().Known(Record().versionByte); }

std::string CSettingsDlg::UnitShown(const tvx::hart::DeviceRecord& r) const {
    std::string unit;
    for (std::uint8_t code : r.outputBlock.userUnitCodes) unit += UnitCharOfCode(code);
    while (!unit.empty() && unit.back() == ' ') unit.pop_back();
    return unit;
}

char CSettingsDlg::UnitCharOfCode(std::uint8_t code) const {
    if (code < kBlankCode) return static_cast<char>('A' + code);
    if (code == kBlankCode) return ' ';
    for (const auto& [c, k] : LevelOptions().unitCharacters)
        if (k == code) return c;
    // A code beyond the printable characters shows as a question mark.
    return code <= kLastPrintableCode ? static_cast<char>(code + 'A') : '?';
}

void CSettingsDlg::FillControls() {
    const tvx::hart::DeviceRecord& r = Record();
    // The flags of a block 0 this show did not read select nothing.
    const bool connected = flagsRead_ && r.tempSensorConnected == 1;
    GetCombo(kSensorState).SetCurSel(!flagsRead_ ? -1 : connected ? kConnectedItem : kNotConnectedItem);
    // Unread flags leave the correction usable: it says the read failed.
    Item(kReference).Enable(connected || !flagsRead_);
    Item(kCalibrateTemperature).Enable(connected || !flagsRead_);
    GetCombo(kOutputMode).SetCurSel(!flagsRead_ ? -1 : (secondFlags_ & kDifferenceMode) ? 1 : 0);
    // The unit and its factor.
    tvx::plugin::MenuPage::FillControls();
    EnableWriteControls();
}

void CSettingsDlg::EnableWriteControls() {
    if (Record().writeProtect != 1) {
        for (int id : {kSensorState, kUnitText, kUnitFactor, kWriteUnit, kBackup, kSave, kWriteCutoff, kOutputMode})
            Item(id).Enable(true);
    } else {
        // "数据保存" stays as it was.
        for (int id : {kSensorState, kReference, kCalibrateTemperature, kUnitText, kUnitFactor, kWriteUnit, kBackup,
                       kWriteCutoff, kOutputMode})
            Item(id).Enable(false);
    }
    // A version no read brought leaves the unit usable: its write says the
    // read failed.
    const bool unitOffered = !VersionRead() || Record().versionByte >= kUserUnitVersion;
    if (!unitOffered) {
        for (int id : {kUnitText, kUnitFactor, kWriteUnit}) Item(id).Enable(false);
    }
    for (int id : kUnitLabels) Item(id).Enable(unitOffered);
    // The two write buttons of the sensor state and the output mode stay usable.
    Item(kWriteSensorState).Enable(true);
    Item(kWriteOutputMode).Enable(true);
}

// ---- The temperature sensor ----

void CSettingsDlg::OnTempSensorStateChanged() {
    const bool connected = GetCombo(kSensorState).GetCurSel() == kConnectedItem;
    Item(kReference).Enable(connected);
    Item(kCalibrateTemperature).Enable(connected);
}

void CSettingsDlg::OnWriteTempSensorState() {
    const int item = GetCombo(kSensorState).GetCurSel();
    if (item != kConnectedItem && item != kNotConnectedItem) {
        // No state shown or chosen: nothing to write.
        tvx::plugin::ShowReadFailure();
        return;
    }
    bool ok = ReadFlags();
    if (ok) {
        CalBlock state{kStateBlock, Record().calBlock.param1, Record().calBlock.param2};
        if (item == kConnectedItem) state.param2 |= tvx::hart::kTempSensorConnectedBit;
        else if (item == kNotConnectedItem) state.param2 &= static_cast<std::uint8_t>(~tvx::hart::kTempSensorConnectedBit);
        ok = tvx::plugin::WriteBlock(state) == 1 && tvx::plugin::WriteBlock(CalBlock{kCloseBlock}) == 1;
    }
    if (ok) Box(kSensorSetText, kInfoCaption);
    else Box(kSensorSetFailedText, kErrorCaption);
}

bool CSettingsDlg::MeasureAndCorrect(float reference) {
    tvx::plugin::PageWait(std::chrono::milliseconds(kSettleMs));
    tvx::hart::RequestWriter live;
    live.Bytes(std::array<std::uint8_t, 4>{kTemperatureVariable, kTemperatureVariable, kTemperatureVariable,
                                           kTemperatureVariable});
    if (tvx::hart::SendRequest(kLiveRead, live) != 1) return false;
    const float offset = reference - Record().variables[0].value;
    if (!Finite(offset)) return false;
    CalBlock correction{kCorrectionBlock};
    correction.unit1 = 1;
    correction.unit2 = 2;
    correction.value2 = offset;
    correction.unit3 = 3;
    if (!tvx::plugin::WriteBlock(correction)) return false;
    if (!ReadFlags()) return false;
    const CalBlock on{kStateBlock, static_cast<std::uint8_t>(Record().calBlock.param1 | kCorrectionOn),
                      Record().calBlock.param2};
    return tvx::plugin::WriteBlock(on) == 1 && tvx::plugin::WriteBlock(CalBlock{kCloseBlock}) == 1;
}

void CSettingsDlg::OnCalibrateTemperature() {
    if (!flagsRead_) {
        tvx::plugin::ShowReadFailure();
        return;
    }
    if (Record().tempSensorConnected == 0) {
        Box(kNotConnectedText, kErrorCaption);
        return;
    }
    // An empty or non-numeric reference is refused, never taken as 0.
    const std::optional<double> typed = tvx::plugin::ParseNumber(GetItemText(kReference));
    if (!typed) {
        Box(kBadInputText, kErrorCaption);
        return;
    }
    const float reference = static_cast<float>(*typed);
    bool ok = false, restored = true;
    {
        ui::WaitCursor wait;
        if (ReadFlags()) {
            const CalBlock read{kStateBlock, Record().calBlock.param1, Record().calBlock.param2};
            const CalBlock off{kStateBlock, static_cast<std::uint8_t>(read.param1 & ~kCorrectionOn), read.param2};
            if (tvx::plugin::WriteBlock(off)) {
                ok = MeasureAndCorrect(reference);
                // The correction as it was before the calibration began.
                if (!ok) restored = tvx::plugin::WriteBlock(read) == 1;
            }
        }
    }
    if (ok) Box(kCalibratedText, kInfoCaption);
    else Box(restored ? kCalibrationFailedText : kCorrectionMayBeOffText, kErrorCaption);
}

// ---- The user unit ----

bool CSettingsDlg::IsUserUnitValid(const std::string& unit) const {
    if (unit.empty() || unit.size() > kUnitChars) return false;
    for (char c : unit) {
        const bool taken = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '/';
        if (!taken) return false;
    }
    return true;
}

void CSettingsDlg::OnWriteUserUnit() {
    // Whether the instrument keeps a user unit is its version's to say.
    if (!VersionRead()) {
        tvx::plugin::ShowReadFailure();
        return;
    }
    const std::string unit = GetItemText(kUnitText);
    if (!IsUserUnitValid(unit)) {
        Box(kBadInputText, kErrorCaption);
        return;
    }
    // An untouched factor goes back as the instrument holds it; a typed
    // one must be a number the instrument can keep.
    const std::string factorText = GetItemText(kUnitFactor);
    std::optional<float> factor;
    const float stored = Record().outputBlock.userUnitFactor;
    if (factorText == FilledText(kUnitFactor) && !factorText.empty() && Finite(stored)) {
        factor = stored;
    } else if (const std::optional<double> typed = tvx::plugin::ParseNumber(factorText)) {
        const float scaled = static_cast<float>(*typed * kFactorScale);
        if (Finite(scaled)) factor = scaled;
    }
    if (!factor) {
        Box(kBadInputText, kErrorCaption);
        return;
    }
    std::array<std::uint8_t, kUnitChars> codes{};
    for (std::size_t i = 0; i < kUnitChars; ++i)
        codes[i] = i < unit.size() ? UserUnitCharCode(unit[i]).value_or(kBlankCode) : kBlankCode;
    tvx::hart::StartProgress(1);
    tvx::hart::RequestWriter request;
    request.Guard().Bytes(codes).Float(*factor).Byte(0);
    if (tvx::hart::SendRequest(kUserUnitWrite, request) != 1) tvx::plugin::ShowReadFailure();
}

// ---- The output mode ----

void CSettingsDlg::OnWriteOutputMode() {
    const int item = GetCombo(kOutputMode).GetCurSel();
    if (item != 0 && item != 1) {
        Box(kChooseModeText, kErrorCaption);
        return;
    }
    bool ok = ReadFlags();
    if (ok) {
        CalBlock state{kStateBlock, Record().calBlock.param1, Record().calBlock.param2};
        if (item == 0) state.param2 &= static_cast<std::uint8_t>(~kDifferenceMode);
        else state.param2 |= kDifferenceMode;
        ok = tvx::plugin::WriteBlock(state) == 1 && tvx::plugin::WriteBlock(CalBlock{kCloseBlock}) == 1 &&
             ReadFlags();
    }
    if (!ok) {
        Box(kModeFailedText, kErrorCaption);
        return;
    }
    secondFlags_ = Record().calBlock.param2;
    GetCombo(kOutputMode).SetCurSel((secondFlags_ & kDifferenceMode) ? 1 : 0);
}

// ---- The text file ----

int CSettingsDlg::DesignParamsSection(std::string& out) {
    namespace h = tvx::hart;
    out += Heading("设计参数");
    const std::pair<std::uint8_t, const char*> lines[] = {
        {h::kProbeRodLength, "杆长："},
        {h::kProbeBottomOffset, "底部偏移量："},
        {h::kProbeMinimumLevel, "最小液位值："},
        {h::kProbeSpeedOfSound, "声速："},
    };
    for (const auto& [number, label] : lines) {
        h::RequestWriter request;
        request.Byte(number);
        if (h::SendRequest(kProbeRead, request) != 1) return 0;
    }
    std::string s;
    for (const auto& [number, label] : lines)
        s += DesignLine(label, Record().probeParams[number], number == h::kProbeSpeedOfSound ? "m/s" : "mm");
    out += s;
    return 1;
}

}  // namespace tvx::pages::corvel::elvaro
