#include "tvx/pages/morvane/sensor_config_dlg.h"

#include <cmath>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/units.h"
#include "tvx/pages/sensor/sensor_table.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"

namespace tvx::pages::morvane {

namespace ss = sensor;

namespace {

constexpr double kMaxWindow = 2500.0;      // mV
constexpr double kSmallestWindow = 1.0;    // mV, of an adaptive window
constexpr float kLimitTolerance = 0.001f;  // kPa

using hart::Fixed3;

}  // namespace

void CSensorConfigDlg::InitPage() {
    pages::CSensorConfigDlg::InitPage();
    OnNotify(kMaker, ui::Notify::SelChange, [this] { OnMakerChange(); });
}

// ---- Read and fill ----

int CSensorConfigDlg::ReadDevice() {
    // What this read does not bring again is not shown as read.
    const int commands[] = {14, 128};
    hart::PluginTransport().Withdraw(commands);
    hart::StartProgress(2);
    hart::SetRequestLength(0);
    // The module data is read even when the limits did not arrive.
    const bool limits = hart::RunHartCommand(14) != 0;
    const bool module = hart::RunHartCommand(128) != 0;
    if (limits && module) return 1;
    plugin::ShowReadFailure();
    return 0;
}

int CSensorConfigDlg::RangeEntryOf(std::uint8_t rangeCode) {
    const ss::SensorCode code = ss::DecodeSensorCode(rangeCode);
    if (code.rangeIndex >= 0) return code.rangeIndex;
    if (code.type != ss::kMetalCapacitance && code.type != ss::kDiffusedSilicon) return -1;
    // The makers that a high nibble names only by falling through (4 for
    // "维恒", 8 to 10 for the diffused-silicon "其余") list their codes 2 to
    // 10 in the same places as their own nibble does.
    const int high = rangeCode >> 4;
    const int low = rangeCode & 0x0F;
    if (high == 6 || high == 7 || low < 2 || low > 10) return -1;
    return low - 2;
}

void CSensorConfigDlg::FillControls() {
    const hart::DeviceRecord& rec = Record();
    // 1. The excitation: constant current, as the instrument reports none.
    GetButton(kConstantCurrent).SetCheck(1);
    GetButton(kConstantVoltage).SetCheck(0);
    SetItemText(kManualCurrent, Fixed3(kShownExcitationMa));
    FillCurrentList();
    // 2. The ADC window as last decoded.
    ShowWindowFromRecord();
    // 3. and 4. Type and maker from the code byte.
    const ss::SensorCode code = ShowCodeByteFromRecord();
    // 5. to 7. The maker's ranges, the range of the code byte, the limits.
    FillRangeListForMaker(code.type, code.makerIndex);
    SelectRangeFromRecord(hart::PluginTransport().Known(rec.rangeCode) ? RangeEntryOf(rec.rangeCode) : -1);
    SaveSettings();
    EnableRangeControls();
}

void CSensorConfigDlg::EnableRangeControls() {
    if (Record().writeProtect == 1) {
        for (int id : kTypeRadios) Item(id).Enable(false);
        for (int id : {kConstantCurrent, kMaker, kRange, kCurrentList, kUpperLimit, kLowerLimit, kManualCurrent,
                       kSelectMode, kSetMode, kAdaptiveMode, kWriteButton})
            Item(id).Enable(false);
        return;
    }
    for (int id : {kTypeRadios[0], kMaker, kRange, kUpperLimit, kLowerLimit, kWriteButton}) Item(id).Enable(true);
}

void CSensorConfigDlg::OnMakerChange() {
    pages::CSensorConfigDlg::OnMakerChange();
    const int type = CheckedType();
    if (type == ss::kMetalCapacitance)
        SetItemText(kUnit, Entry().options.Get<SensorConfigOptions>().metalMakerUnit);
    else if (type == ss::kDiffusedSilicon)
        SetItemText(kUnit, std::string(ss::RangeUnitText(type, GetCombo(kMaker).GetCurSel())));
}

// ---- The write ----

bool CSensorConfigDlg::SettingsChanged() {
    GetSettings();
    const Settings& c = current_;
    const Settings& r = remembered_;
    return c.upper != r.upper || c.lower != r.lower || c.excitation != r.excitation || c.maker != r.maker ||
           c.type != r.type;
}

bool CSensorConfigDlg::ValidateModeWindow(int mode) const {
    // A preset needs a polarity and one of its windows.
    if (mode == 0) return ValidateWindow(mode);
    const std::optional<double> lower = plugin::ParseNumber(GetItemText(mode == 1 ? kSetLower : kZero));
    const std::optional<double> upper = plugin::ParseNumber(GetItemText(mode == 1 ? kSetUpper : kFull));
    if (!lower || !upper) return false;
    const double tenth = (*upper - *lower) / 10;
    const double lo = *lower - tenth;
    const double hi = *upper + tenth;
    if (lo > hi) return false;
    return mode == 1 ? std::fabs(hi - lo) <= kMaxWindow : std::fabs(hi - lo) >= kSmallestWindow;
}

bool CSensorConfigDlg::ValidateSensorLimits() const {
    // Both limits go out with command 132: both must be numbers.
    const std::optional<double> upperText = plugin::ParseNumber(current_.upper);
    const std::optional<double> lowerText = plugin::ParseNumber(current_.lower);
    if (!upperText || !lowerText) return false;
    const hart::UnitTable& units = *Profile().units;
    const int unit = LimitUnit();
    const std::uint8_t pv = Record().pvUnit;
    const auto inPvUnit = [&](double value) {
        return hart::KpaToUnit(pv, static_cast<float>(hart::UnitToKpa(unit, static_cast<float>(value), units)),
                               units);
    };
    const double upper = inPvUnit(*upperText);
    const double lower = inPvUnit(*lowerText);
    const double e = hart::KpaToUnit(pv, kLimitTolerance, units);
    if (!std::isfinite(upper) || !std::isfinite(lower) || !std::isfinite(e)) return false;
    return (upper >= e || upper == 0) && (lower <= -e || lower == 0);
}

bool CSensorConfigDlg::ValidateSettings() const {
    const int mode = ChangedMode();
    if (mode >= 0 && !ValidateModeWindow(mode)) return false;
    return ValidateSensorLimits();
}

bool CSensorConfigDlg::WriteChangedGroups() {
    if (!RangeGroupChanged()) return true;
    hart::StartProgress(2);
    if (WriteSensorRange()) return true;
    plugin::ShowReadFailure();
    return false;
}

}  // namespace tvx::pages::morvane
