/*
 * Shows a transmitter's sensor type, range limits, excitation and ADC window, and writes back the
 * groups the user changed. A read fills the shared device record, FillControls turns the record
 * into controls, and SaveSettings keeps that state as the baseline. The handlers mostly alter
 * controls; OnWrite then captures them again, compares them with the baseline, validates them and
 * sends the changed groups in a fixed order. Every block read or write goes through the one
 * calBlock of the record, so a value needed later has to be copied out first. The ADC window
 * travels through the preset members and the shared pattern, which must be fitted before it is
 * sent.
 */
#include "tvx/pages/sensor_config_dlg.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_keys.h"
#include "tvx/hart/units.h"
#include "tvx/pages/sensor/excitation.h"
#include "tvx/pages/sensor/sensor_table.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages {

using hart::CalBlock;
using hart::RequestWriter;
namespace ss = sensor;

namespace {

// Excitation current: steps of 1 / 48.128 mA; 254 is off.
using ss::kExcitationOff;
using ss::kMilliampPerCode;

// Calibration blocks this page reads and writes.
constexpr std::uint8_t kConfigStateBlock = 0;
// Block 8 has its first value rescaled when the reference changes, and block 254 is written
// afterwards to close that update.
constexpr std::uint8_t kReferenceBlock = 8;
constexpr std::uint8_t kExcitationBlock = 16;
constexpr std::uint8_t kCloseReferenceBlock = 254;
constexpr std::uint8_t kExcitationWritten = 0x20;   // block 0 param1, cleared by an excitation write
constexpr std::uint8_t kFollowsReference = 0x40;    // block 0 param1: block 8 follows the reference

// The factors block 8 follows the reference by (one the other's reciprocal).
constexpr double kToConstantCurrent = 0.6103531271259363;
// The product of the two factors is 1 to within rounding, so switching the drive there and back
// restores the value: 1000 becomes about 610.353 and then 1000 again.
constexpr double kToConstantVoltage = 1.6383958;

// Widen a typed or adaptive window by a tenth on each side up to this width.
constexpr double kWidenUpTo = 2083.333;
// The widening bound is this limit divided by 1.2: a window of 2083.333 mV grows by a tenth on
// each side to 2500 mV, so widening cannot push an accepted window past the limit.
constexpr double kMaxWindow = 2500.0;
constexpr double kWindowStep = 1.0;   // a widened window must be at least 1 mV

// HART unit codes. The range write sends its limits in kPa whatever unit the page shows, so this
// code goes out with them.
constexpr std::uint8_t kKpa = 12;
constexpr std::uint8_t kPsi = 6;
// Stands in for a limit of zero: an upper limit that is not positive is sent as 0.0002 kPa, and a
// lower limit that is not negative as -0.0002 kPa.
constexpr float kSmallestUpperKpa = 0.0002f;
constexpr float kLimitTolerance = 0.001f;   // kPa

// Raw ADC counts of device variable 4 in mV (single-precision factor).
constexpr float kMillivoltsPerCount = 0.009538199f;
// The offset is subtracted after scaling, so 0 counts are -1250 mV and 200000 counts are about
// 657.64 mV.
constexpr float kCountOffsetMv = 1250.0f;

constexpr const char* kCurrentItems[] = {"OFF",   "0.2mA", "0.4mA", "0.6mA", "0.8mA", "1.0mA",
                                          "1.2mA", "1.4mA", "1.6mA", "1.8mA", "2.0mA"};
// Runs parallel to the item list above: the same index gives the text for the manual field. Index
// 0 is OFF and stays blank, which ExcitationCode reads as off.
constexpr const char* kCurrentTexts[] = {"", "0.2", "0.4", "0.6", "0.8", "1.0", "1.2", "1.4", "1.6", "1.8", "2.0"};

// One entry of an ADC range list, with its limits in mV. The position in the array is also the
// position in the combo box, so reordering or inserting entries has to keep both in step.
struct Preset {
    const char* text;
    float lower;
    float upper;
};
constexpr Preset kUnipolar[] = {
    {" -1  ~  5", -1, 5},      {" -1  ~  10", -1, 10},     {" -2  ~  20", -2, 20},   {" -3  ~  30", -3, 30},
    {" -4  ~  40", -4, 40},    {" -6  ~  60", -6, 60},     {" -8  ~  80", -8, 80},   {"-10  ~  100", -10, 100},
    {"-12  ~  120", -12, 120}, {"-15  ~  150", -15, 150}, {"-30  ~  300", -30, 300}, {"-50  ~  600", -50, 600},
    {"-50  ~  1200", -50, 1200}, {"-100 ~  2400", -100, 2400},
};
constexpr Preset kBipolar[] = {
    {"±5  ", -5, 5},       {"±10 ", -10, 10},     {"±20 ", -20, 20},     {"±30 ", -30, 30},   {"±40 ", -40, 40},
    {"±60 ", -60, 60},     {"±80 ", -80, 80},     {"±100 ", -100, 100},  {"±120 ", -120, 120}, {"±150 ", -150, 150},
    {"±300 ", -300, 300},  {"±600 ", -600, 600},  {"±1250 ", -1250, 1250},
};
// No polarity selected (-1) gives an empty span, which leaves the range list empty and makes the
// bounds check in OnAdcRangeChange reject any selection.
std::span<const Preset> Presets(int polarity) {
    if (polarity == 0) return kUnipolar;
    if (polarity == 1) return kBipolar;
    return {};
}

using hart::Fixed3;

// A lower limit shows "0.000" where "%.03f" would print "-0.000".
std::string LowerLimitText(float value) {
    // A lower limit of zero is sent as -0.0002 kPa, which comes back as "-0.000" after rounding to
    // three places; the sign is dropped so that the user sees the zero that was entered.
    std::string text = Fixed3(value);
    if (text == "-0.000") text = "0.000";
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

const SensorConfigOptions& Options(const plugin::PageEntry& entry) { return entry.options.Get<SensorConfigOptions>(); }

// The upper limit comes before the lower one, as in the request itself. A result of exactly 1 from
// SendRequest counts as success here and in the other writes.
bool SendFixedPattern(const ss::AdcPatternBytes& pattern, float upper, float lower) {
    return hart::SendRequest(ss::kAdcConfigCommand, ss::AdcConfigRequest(pattern, upper, lower)) == 1;
}

}  // namespace

SensorConfigOptions LumvarSensorConfigOptions() {
    SensorConfigOptions o;
    o.windowSend = ss::AdcSendForm::AsEncoded;
    o.constantVoltageMv = 4100.0f;
    o.voltageItem = "4100mV";
    o.voltageQuestion = "传感器驱动为4100mV恒压驱动,ADC测量范围为0 ～ 4100 mV,是否需要改动?";
    o.askZeroAboveFull = true;
    return o;
}

SensorConfigOptions MorvaneSensorConfigOptions() {
    SensorConfigOptions o;
    o.windowSend = ss::AdcSendForm::AsEncoded;
    return o;
}

CSensorConfigDlg::CSensorConfigDlg(const plugin::PageEntry& entry) : MenuPage(entry) {
    // The excitation block's code is kept: its bytes go with the next block read.
    SetReadSequence({{plugin::Reads(14), plugin::Reads(141), plugin::Reads(128), plugin::ReadsBlock(kConfigStateBlock),
                      plugin::ReadsBlock(ss::kExcitationReadBlock, [this] {
                          excitationCode_ = Record().calBlock.unit1;
                          excitationRead_ = true;
                          return true;
                      })}});
}

// ---- Set-up ----

void CSensorConfigDlg::InitPage() {
    const SensorConfigOptions& o = Options(Entry());
    // The maker lists: type 1 in the order 1002, 1003, 1004, 1001.
    const int metalKeys[] = {1002, 1003, 1004, 1001};
    // The position in this array is the maker index that DecodeSensorCode yields and
    // SelectMakerFromRecord selects, so the order of the keys decides which name a device shows.
    for (std::size_t i = 0; i < metalMakers_.size(); ++i)
        metalMakers_[i] = Text("IDC_LIST" + std::to_string(metalKeys[i]));
    for (std::size_t i = 0; i < siliconMakers_.size(); ++i)
        siliconMakers_[i] = Text("IDC_LIST" + std::to_string(2001 + i));

    ui::ComboBox reference = GetCombo(kReference);
    reference.ResetContent();
    reference.AddString("2500mV");
    reference.AddString(o.voltageItem);
    ui::ComboBox polarity = GetCombo(kPolarity);
    polarity.ResetContent();
    polarity.AddString("单极性");
    polarity.AddString("双极性");
    SetItemText(kVoltageField, std::to_string(static_cast<int>(std::lround(o.constantVoltageMv))) + " mV");

    manualEdit_.SubclassDlgItem(kManualCurrent, *this);
    setLowerEdit_.SubclassDlgItem(kSetLower, *this);
    setUpperEdit_.SubclassDlgItem(kSetUpper, *this);
    lowerEdit_.SubclassDlgItem(kLowerLimit, *this);
    upperEdit_.SubclassDlgItem(kUpperLimit, *this);

    // Types count from 1 while the radio array counts from 0, hence the shift by one here and in
    // the loops that check or read the radios.
    for (int type = 1; type <= 4; ++type)
        OnClick(kTypeRadios[static_cast<std::size_t>(type - 1)], [this, type] { OnTypeClicked(type); });
    for (int box : kModeBoxes) OnClick(box, [this, box] { OnModeClicked(box); });
    OnClick(kWriteButton, [this] { OnWrite(); });
    OnClick(kReadZero, [this] { OnReadZero(); });
    OnClick(kReadFull, [this] { OnReadFull(); });
    OnClick(kStartAdaptive, [this] { OnStartAdaptive(); });
    OnNotify(kMaker, ui::Notify::SelChange, [this] { OnMakerChange(); });
    OnNotify(kRange, ui::Notify::SelChange, [this] { OnRangeChange(); });
    OnNotify(kCurrentList, ui::Notify::SelChange, [this] { OnExcitationChange(); });
    OnNotify(kPolarity, ui::Notify::SelChange, [this] { OnPolarityChange(); });
    OnNotify(kAdcRange, ui::Notify::SelChange, [this] { OnAdcRangeChange(); });
    OnNotify(kReference, ui::Notify::SelChange, [this] { OnReferenceChange(); });

    // Metal capacitance until the first fill; no mode.
    for (int id : kTypeRadios) GetButton(id).SetCheck(id == kTypeRadios[0] ? 1 : 0);
    for (int box : kModeBoxes) GetButton(box).SetCheck(0);
    // These controls belong to an ADC mode, and none is ticked yet. OnModeClicked enables the ones
    // its mode needs.
    for (int id : {kPolarity, kAdcRange, kSetUpper, kSetLower, kReadZero, kReadFull, kStartAdaptive})
        Item(id).Enable(false);
    FillMakerList(ss::kMetalCapacitance);
}

// ---- Read and fill ----

int CSensorConfigDlg::ReadDevice() {
    // A read that stops before the excitation block brought no current.
    excitationRead_ = false;
    return MenuPage::ReadDevice();
}

void CSensorConfigDlg::FillCurrentList() {
    ui::ComboBox list = GetCombo(kCurrentList);
    list.ResetContent();
    for (const char* item : kCurrentItems) list.AddString(item);
}

// The entries must stay in the order of the arrays they come from, because the handlers look up
// the limits by the selected index and not by the text.
void CSensorConfigDlg::FillAdcRangeList(int polarity) {
    ui::ComboBox list = GetCombo(kAdcRange);
    list.ResetContent();
    // Under the constant-voltage drive its own lists: bipolar for index 1,
    // the unipolar list for any other.
    if (HasVoltageRanges() && GetButton(kConstantCurrent).GetCheck() != 1) {
        const SensorConfigOptions& o = Options(Entry());
        for (const SensorVoltageRange& r : polarity == 1 ? o.voltageBipolar : o.voltageUnipolar) list.AddString(r.text);
        return;
    }
    for (const Preset& p : Presets(polarity)) list.AddString(p.text);
}

// Both lists have to be filled for the constant-voltage drive to offer ranges; with only one of
// them the page behaves as if there were none.
bool CSensorConfigDlg::HasVoltageRanges() const {
    const SensorConfigOptions& o = Options(Entry());
    return !o.voltageUnipolar.empty() && !o.voltageBipolar.empty();
}

// True when the window to write comes from the drive's own lists: such lists exist, the drive is
// constant voltage and the preset mode is ticked. WriteAdcWindow uses it to pick the reference for
// the fit.
bool CSensorConfigDlg::VoltageRangeChosen() const {
    return HasVoltageRanges() && GetButton(kConstantVoltage).GetCheck() == 1 && GetButton(kSelectMode).GetCheck() == 1;
}

// Disables the fields and buttons of all ADC modes; the argument decides only whether a mode can
// be ticked again. The texts and ticks are left as they are.
void CSensorConfigDlg::SetAdcIdle(bool modeBoxesEnabled) {
    for (int id : {kPolarity, kAdcRange, kSetUpper, kSetLower, kZero, kFull, kStartAdaptive, kReadZero, kReadFull})
        Item(id).Enable(false);
    for (int box : kModeBoxes) Item(box).Enable(modeBoxesEnabled);
}

// The excitation controls for a drive: constant current with its current
// list and manual field, or the constant voltage with its fixed field.
void CSensorConfigDlg::ShowDrive(bool constantVoltage) {
    GetButton(kConstantCurrent).SetCheck(constantVoltage ? 0 : 1);
    GetButton(kConstantVoltage).SetCheck(constantVoltage ? 1 : 0);
    Item(kConstantCurrent).Enable(!constantVoltage);
    Item(kConstantVoltage).Enable(constantVoltage);
    Item(kCurrentList).Enable(!constantVoltage);
    Item(kManualCurrent).Enable(!constantVoltage);
    Item(kVoltageField).Enable(constantVoltage);
    // Under constant voltage the mode boxes are locked as well, unless the options supply range
    // lists for that drive; then the preset mode alone stays open.
    if (constantVoltage && HasVoltageRanges()) DisableAdcFieldsSelectOnly();
    else SetAdcIdle(!constantVoltage);
}

void CSensorConfigDlg::DisableAdcFieldsSelectOnly() {
    // A drive with range lists of its own keeps "选择量程" alone.
    SetAdcIdle(false);
    Item(kSelectMode).Enable(true);
}

void CSensorConfigDlg::ShowModesExcitationAndWindow() {
    // 1. No ADC mode.
    for (int box : kModeBoxes) GetButton(box).SetCheck(0);
    GetCombo(kPolarity).SetCurSel(-1);
    GetCombo(kAdcRange).SetCurSel(-1);
    for (int id : {kZero, kFull, kSetUpper, kSetLower}) SetItemText(id, "");
    // 2. The excitation current.
    FillCurrentList();
    if (!excitationRead_) {
        SetItemText(kManualCurrent, "");
        GetCombo(kCurrentList).SetCurSel(-1);
    } else if (excitationCode_ == kExcitationOff) {
        SetItemText(kManualCurrent, "");
        GetCombo(kCurrentList).SetCurSel(0);
    } else {
        // The list keeps no selection here, since the stored code need not match a listed current.
        // With the step given above, code 48 shows as "0.997" although the nearest entry is 1.0
        // mA.
        SetItemText(kManualCurrent, Fixed3(excitationCode_ * kMilliampPerCode));
    }
    // 3. The present window.
    ShowWindowFromRecord();
}

// A limit that no read brought leaves its field blank, so a missing value cannot be mistaken for
// 0.000.
void CSensorConfigDlg::ShowWindowFromRecord() {
    const hart::DeviceRecord& rec = Record();
    const hart::HartTransport& t = hart::PluginTransport();
    SetItemText(kWindowUpper, t.Known(rec.sensorConfig.windowUpper) ? Fixed3(rec.sensorConfig.windowUpper) : "");
    SetItemText(kWindowLower, t.Known(rec.sensorConfig.windowLower) ? Fixed3(rec.sensorConfig.windowLower) : "");
}

void CSensorConfigDlg::ShowDriveFromRecord() {
    const bool voltage = (Record().sensorConfig.pattern[5] & 0x01) != 0;
    // A pattern no read brought chooses no reference.
    const int reference = hart::PluginTransport().Known(Record().sensorConfig.pattern) ? (voltage ? 1 : 0) : -1;
    GetCombo(kReference).SetCurSel(reference);
    // This is the selection OnReferenceChange falls back to when its question is declined, so it
    // has to follow each fill as well as each accepted change.
    acceptedReference_ = reference;
    ShowDrive(voltage);
}

// Rebuilds the whole page from the record after a read, a write or an adaptive start. The baseline
// is saved only once the fields are filled; saved earlier, the fill itself would look like a
// change by the user.
void CSensorConfigDlg::FillControls() {
    const hart::DeviceRecord& rec = Record();
    // 1 to 3: no ADC mode, the excitation current, the present window.
    ShowModesExcitationAndWindow();
    // 4. Type and maker from the code byte.
    const ss::SensorCode code = ShowCodeByteFromRecord();
    const bool hasMakers = code.type == ss::kMetalCapacitance || code.type == ss::kDiffusedSilicon;
    Item(kMaker).Enable(hasMakers && code.makerIndex >= 0);
    Item(kRange).Enable(hasMakers);
    // 5. The drive from the reference bit of the pattern.
    ShowDriveFromRecord();
    // 6. The maker's ranges, the limits and the range of the code byte.
    FillRangeListForMaker(code.type, code.makerIndex);
    // Has to follow the refill of the range list, which would drop the selection. It also replaces
    // the maker's unit text with the unit of the record, the one the limits shown here are given
    // in.
    SelectRangeFromRecord(code.rangeIndex);
    // 7. Remembered, then the write protection.
    SaveSettings();
    const bool writable = rec.writeProtect != 1;
    if (!writable) {
        for (int id : kTypeRadios) Item(id).Enable(false);
        for (int id : {kConstantCurrent, kMaker, kRange, kCurrentList, kUpperLimit, kLowerLimit, kManualCurrent,
                       kSelectMode, kSetMode, kAdaptiveMode, kWriteButton})
            Item(id).Enable(false);
    } else {
        for (int id : kTypeRadios) Item(id).Enable(true);
        // The maker, range and drive controls are not touched here, because the steps above have
        // already enabled them according to the type and the drive.
        for (int id : {kUpperLimit, kLowerLimit, kWriteButton}) Item(id).Enable(true);
    }
}

// A decoded type outside 1 to 4 leaves every radio clear.
ss::SensorCode CSensorConfigDlg::ShowTypeAndMaker(std::uint8_t rangeCode) {
    const ss::SensorCode code = ss::DecodeSensorCode(rangeCode);
    for (std::size_t i = 0; i < kTypeRadios.size(); ++i)
        GetButton(kTypeRadios[i]).SetCheck(static_cast<int>(i) + 1 == code.type ? 1 : 0);
    SelectMakerFromRecord(code.type);
    return code;
}

// Clears typeChosen_, as the radios now show the record and not a click. RangeGroupUnread relies
// on this to tell whether the type and maker still rest on the code byte of the device.
ss::SensorCode CSensorConfigDlg::ShowCodeByteFromRecord() {
    typeChosen_ = false;
    if (hart::PluginTransport().Known(Record().rangeCode)) return ShowTypeAndMaker(Record().rangeCode);
    for (int id : kTypeRadios) GetButton(id).SetCheck(0);
    GetCombo(kMaker).ResetContent();
    return {};
}

// The list is filled before the selection is set, because filling resets it. For a type without
// makers the list is emptied and -1 is selected and returned.
int CSensorConfigDlg::SelectMakerFromRecord(int type) {
    int maker = -1;
    if (type == ss::kMetalCapacitance || type == ss::kDiffusedSilicon) {
        FillMakerList(type);
        maker = ss::DecodeSensorCode(Record().rangeCode).makerIndex;
    } else {
        GetCombo(kMaker).ResetContent();
    }
    GetCombo(kMaker).SetCurSel(maker);
    return maker;
}

void CSensorConfigDlg::FillMakerList(int type) {
    ui::ComboBox list = GetCombo(kMaker);
    list.ResetContent();
    if (type == ss::kMetalCapacitance)
        for (const std::string& maker : metalMakers_) list.AddString(maker);
    else if (type == ss::kDiffusedSilicon)
        for (const std::string& maker : siliconMakers_) list.AddString(maker);
}

// The range list of a maker (metal or silicon by the type) and the unit
// field; no maker leaves the list empty.
void CSensorConfigDlg::FillRangeListForMaker(int type, int maker) {
    ui::ComboBox list = GetCombo(kRange);
    list.ResetContent();
    const ss::SensorRow* row = ss::FindSensorRow(type, maker);
    // Without a table row the unit field also keeps its text, since the return comes before it is
    // set.
    if (!row) return;
    for (int i = 0; i < row->rangeCount; ++i) list.AddString(std::string(row->rangeTexts[static_cast<std::size_t>(i)]));
    SetItemText(kUnit, std::string(ss::MakerUnitText(type, maker)));
}

void CSensorConfigDlg::SelectRangeFromRecord(int rangeIndex) {
    const hart::DeviceRecord& rec = Record();
    const hart::HartTransport& t = hart::PluginTransport();
    SetItemText(kUnit, t.Known(rec.sensorLimitUnit) ? UnitText(rec.sensorLimitUnit) : "");
    SetItemText(kUpperLimit, t.Known(rec.sensorUpperLimit) ? Fixed3(rec.sensorUpperLimit) : "");
    SetItemText(kLowerLimit, t.Known(rec.sensorLowerLimit) ? LowerLimitText(rec.sensorLowerLimit) : "");
    GetCombo(kRange).SetCurSel(rangeIndex);
}

// Takes the baseline that SettingsChanged and ChangedMode compare with. FillControls clears the
// mode boxes beforehand, so the remembered modes are all false and a ticked box counts as a
// change.
void CSensorConfigDlg::SaveSettings() {
    GetSettings();
    remembered_ = current_;
}

// Captures the controls into current_, which the validation and the writers work from. Texts are
// kept as typed, so "1.0" over "1.000" counts as a change although the numbers agree.
void CSensorConfigDlg::GetSettings() {
    current_.upper = GetItemText(kUpperLimit);
    current_.lower = GetItemText(kLowerLimit);
    current_.excitation = GetItemText(kManualCurrent);
    // With no radio checked the earlier type stays. After a fill without a known type the current
    // and remembered types are therefore equal, and no change of type is reported.
    if (const int type = CheckedType(); type != 0) current_.type = type;
    current_.maker = GetCombo(kMaker).GetCurSel();
    for (std::size_t i = 0; i < kModeBoxes.size(); ++i) current_.modes[i] = GetButton(kModeBoxes[i]).GetCheck() == 1;
    current_.reference = GetCombo(kReference).GetCurSel();
}

int CSensorConfigDlg::CheckedType() const {
    for (std::size_t i = 0; i < kTypeRadios.size(); ++i)
        if (GetButton(kTypeRadios[i]).GetCheck() == 1) return static_cast<int>(i) + 1;
    return 0;
}

// ---- The handlers of the controls ----

void CSensorConfigDlg::OnTypeClicked(int type) {
    // From here on the code byte to be written comes from the user's choice, so a range code that
    // was never read no longer blocks the write.
    typeChosen_ = true;
    for (std::size_t i = 0; i < kTypeRadios.size(); ++i)
        GetButton(kTypeRadios[i]).SetCheck(static_cast<int>(i) + 1 == type ? 1 : 0);
    const bool hasMakers = type == ss::kMetalCapacitance || type == ss::kDiffusedSilicon;
    if (hasMakers) FillMakerList(type);
    // The old maker and range do not apply to the new type; clearing both selections keeps them
    // from being carried into the new code byte.
    GetCombo(kMaker).SetCurSel(-1);
    GetCombo(kRange).SetCurSel(-1);
    Item(kMaker).Enable(hasMakers);
    Item(kRange).Enable(hasMakers);
}

void CSensorConfigDlg::OnMakerChange() {
    const int type = CheckedType();
    if (type != ss::kMetalCapacitance && type != ss::kDiffusedSilicon) return;
    FillRangeListForMaker(type, GetCombo(kMaker).GetCurSel());
    // The previous limits do not fit another maker. With 0.000 in both fields ValidateLimits
    // refuses the changed limits, because they are equal, until a range is chosen or other limits
    // are typed.
    SetItemText(kUpperLimit, "0.000");
    SetItemText(kLowerLimit, "0.000");
}

void CSensorConfigDlg::OnRangeChange() {
    const int type = CheckedType();
    const int maker = GetCombo(kMaker).GetCurSel();
    // This text is more than display: LimitUnit reads it back to convert the limits, so it has to
    // change together with them.
    SetItemText(kUnit, std::string(ss::RangeUnitText(type, maker)));
    // A range the table does not know leaves the limits as they were.
    if (const auto limits = ss::ChosenRangeLimits(type, maker, GetCombo(kRange).GetCurSel())) {
        SetItemText(kLowerLimit, Fixed3(limits->lower));
        SetItemText(kUpperLimit, Fixed3(limits->upper));
    }
}

void CSensorConfigDlg::OnExcitationChange() {
    if (GetButton(kConstantCurrent).GetCheck() != 1) {
        SetItemText(kManualCurrent, "");
        return;
    }
    const int sel = GetCombo(kCurrentList).GetCurSel();
    // OFF blanks and locks the manual field. The write takes the current from that field and not
    // from the list, and a blank field stands for off.
    if (sel == 0) {
        SetItemText(kManualCurrent, "");
        Item(kManualCurrent).Enable(false);
    } else {
        const bool listed = sel > 0 && static_cast<std::size_t>(sel) < std::size(kCurrentTexts);
        SetItemText(kManualCurrent, listed ? kCurrentTexts[sel] : "");
        Item(kManualCurrent).Enable(true);
    }
}

void CSensorConfigDlg::OnPolarityChange() { FillAdcRangeList(GetCombo(kPolarity).GetCurSel()); }

void CSensorConfigDlg::OnAdcRangeChange() {
    if (VoltageRangeChosen()) {
        SetVoltageRangeWindow();
        return;
    }
    const std::span<const Preset> presets = Presets(GetCombo(kPolarity).GetCurSel());
    const int sel = GetCombo(kAdcRange).GetCurSel();
    if (sel < 0 || static_cast<std::size_t>(sel) >= presets.size()) return;
    // Only remembered here; WriteAdcWindow sends these limits when the preset mode is ticked.
    presetLower_ = presets[static_cast<std::size_t>(sel)].lower;
    presetUpper_ = presets[static_cast<std::size_t>(sel)].upper;
}

void CSensorConfigDlg::SetVoltageRangeWindow() {
    // Bipolar for any polarity but 0; a range past the list is its last.
    const SensorConfigOptions& o = Options(Entry());
    const bool bipolar = GetCombo(kPolarity).GetCurSel() != 0;
    const std::vector<SensorVoltageRange>& ranges = bipolar ? o.voltageBipolar : o.voltageUnipolar;
    if (ranges.empty()) return;
    const int sel = GetCombo(kAdcRange).GetCurSel();
    const std::size_t at =
        sel >= 0 && static_cast<std::size_t>(sel) < ranges.size() ? static_cast<std::size_t>(sel) : ranges.size() - 1;
    presetUpper_ = ranges[at].upper;
    // A bipolar range is symmetric about zero and a unipolar one starts at zero, so only the upper
    // limit of the entry counts: 2000 gives -2000 to 2000 or 0 to 2000.
    presetLower_ = bipolar ? -ranges[at].upper : 0.0f;
}

void CSensorConfigDlg::OnReferenceChange() {
    const int sel = GetCombo(kReference).GetCurSel();
    if (sel != 0 && sel != 1) return;
    if (Options(Entry()).clearAdcOnReferenceChoice) {
        GetCombo(kPolarity).SetCurSel(-1);
        GetCombo(kAdcRange).ResetContent();
        for (int box : kModeBoxes) GetButton(box).SetCheck(0);
        for (int id : {kFull, kZero, kSetUpper, kSetLower}) SetItemText(id, "");
    }
    const std::string question = sel == 0 ? std::string(kCurrentQuestion) : Options(Entry()).voltageQuestion;
    // Only "是" changes the drive; "否", Escape and the close box keep it.
    if (ui::MessageBox(plugin::BoxOwner(), question, "", ui::kMbYesNo | ui::kMbIconQuestion) != ui::kIdYes) {
        GetCombo(kReference).SetCurSel(acceptedReference_);
        return;
    }
    // The constant-voltage drive has no current to set. WriteReference switches the excitation off
    // itself, and WriteExcitation does nothing for this reference.
    if (sel == 1) SetItemText(kManualCurrent, "");
    ShowDrive(sel == 1);
    acceptedReference_ = sel;
}

// Makes the three boxes exclusive while still allowing none to be ticked. The box has already
// toggled when this runs, so its check is the new state; each branch then enables the fields of
// its mode and empties those of the others.
void CSensorConfigDlg::OnModeClicked(int box) {
    const bool set = GetButton(box).GetCheck() == 1;
    const auto enable = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids) Item(id).Enable(on);
    };
    const auto empty = [this](std::initializer_list<int> ids) {
        for (int id : ids) SetItemText(id, "");
    };
    const auto clearOthers = [this, box] {
        for (int other : kModeBoxes)
            if (other != box) GetButton(other).SetCheck(0);
    };
    const auto noPreset = [this] {
        // A leftover polarity or range would belong to the preset mode, so the selection is
        // dropped whenever that mode is left.
        GetCombo(kPolarity).SetCurSel(-1);
        GetCombo(kAdcRange).SetCurSel(-1);
    };
    if (box == kSelectMode) {
        if (set) {
            clearOthers();
            enable({kPolarity, kAdcRange}, true);
            empty({kSetUpper, kSetLower, kZero, kFull});
            enable({kSetUpper, kSetLower, kZero, kFull, kStartAdaptive, kReadZero, kReadFull}, false);
        } else {
            noPreset();
            enable({kPolarity, kAdcRange, kSetUpper, kSetLower, kStartAdaptive, kReadZero, kReadFull}, false);
        }
    } else if (box == kSetMode) {
        clearOthers();
        noPreset();
        if (set) {
            enable({kPolarity, kAdcRange, kStartAdaptive, kReadZero, kReadFull, kZero, kFull}, false);
            enable({kSetUpper, kSetLower}, true);
            empty({kZero, kFull});
        } else {
            enable({kPolarity, kAdcRange, kSetUpper, kSetLower, kStartAdaptive, kReadZero, kReadFull}, false);
            empty({kSetUpper, kSetLower});
        }
    } else if (box == kAdaptiveMode) {
        clearOthers();
        noPreset();
        if (set) {
            enable({kPolarity, kAdcRange, kSetUpper, kSetLower}, false);
            empty({kSetUpper, kSetLower});
            // Only the start button opens at first. The zero and full readings follow in
            // OnStartAdaptive, once the wide measuring window has been requested.
            enable({kStartAdaptive}, true);
        } else {
            enable({kPolarity, kAdcRange, kSetUpper, kSetLower, kStartAdaptive, kZero, kFull, kReadZero, kReadFull},
                   false);
            empty({kZero, kFull});
        }
    }
}

// ---- Zero and full readings, the adaptive start ----

void CSensorConfigDlg::ReadSignal(int field) {
    RequestWriter r;
    // Command 33 returns the values in the order the codes were asked for, so device variable 4,
    // asked for first, arrives in variables[0]. The other three values are not used here.
    r.Byte(4).Byte(0).Byte(1).Byte(2);
    if (hart::SendRequest(33, r) != 1) {
        plugin::ShowReadFailure();
        return;
    }
    // The field receives the result as text in mV, and that text is what ValidateWindow and
    // WriteAdcWindow later parse.
    const float mv = Record().variables[0].value * kMillivoltsPerCount - kCountOffsetMv;
    SetItemText(field, Fixed3(mv));
}

// Opens the ADC to a window of half the reference on either side of zero, so that the zero and
// full signals can be measured before the final, narrower window is known.
void CSensorConfigDlg::OnStartAdaptive() {
    const std::initializer_list<int> readings{kReadZero, kReadFull, kZero, kFull};
    for (int id : readings) Item(id).Enable(true);
    const double full = ss::kAdcReference / 2;
    // The fit comes before the request because the request takes its bytes from ss::AdcPattern.
    ss::FitAdcWindow(full, -full, ss::kAdcReference);
    // Its failure is not reported: the fill shows the configuration as it is.
    hart::SendRequest(ss::kAdcConfigCommand, ss::AdcConfigRequest(ss::AdcPattern, static_cast<float>(full),
                                                                   static_cast<float>(-full)));
    FillControls();
    // Ticked only after the fill, which clears the mode boxes and remembers them as clear. The
    // tick therefore counts as a change, and the next write sends the window from the zero and
    // full fields.
    GetButton(kAdaptiveMode).SetCheck(1);
    // The fill has disabled these controls again through SetAdcIdle, so they are enabled a second
    // time.
    for (int id : readings) Item(id).Enable(true);
}

// ---- The write ----

void CSensorConfigDlg::Refuse() { ui::MessageBox(plugin::BoxOwner(), kUnreasonableText, "", ui::kMbOk); }

void CSensorConfigDlg::OnWrite() {
    // Has to run first, since it captures the controls into current_, which the checks and writers
    // below compare with the baseline. With nothing changed the button merely refills the page.
    const bool changed = SettingsChanged();
    // A group that would carry a value no read brought sends nothing.
    if (changed ? ChangeCarriesUnread() : ShowsUnread()) {
        plugin::ShowReadFailure();
        return FillControls();
    }
    if (changed) {
        if (!ValidateSettings()) return Refuse();
        // A "否" sends nothing and leaves the page as it is.
        if (!CheckZeroSpanSignals()) return;
        // The result is not needed here: a failure has already been reported, and the refill below
        // shows the record either way, replacing what was typed.
        WriteChangedGroups();
    }
    FillControls();
}

bool CSensorConfigDlg::SettingsChanged() {
    GetSettings();
    const Settings& c = current_;
    const Settings& r = remembered_;
    return c.upper != r.upper || c.lower != r.lower || c.excitation != r.excitation || c.maker != r.maker ||
           c.type != r.type || c.reference != r.reference ||
           std::any_of(c.modes.begin(), c.modes.end(), [](bool m) { return m; });
}

// Asks only in adaptive mode and only when the options want it. A zero of 100 with a full of 40
// brings up the question; after a yes, WriteAdcWindow sorts the two, so the signals may stand in
// either order.
bool CSensorConfigDlg::CheckZeroSpanSignals() const {
    if (!Options(Entry()).askZeroAboveFull || GetButton(kAdaptiveMode).GetCheck() != 1) return true;
    const std::optional<double> zero = plugin::ParseNumber(GetItemText(kZero));
    const std::optional<double> full = plugin::ParseNumber(GetItemText(kFull));
    if (!zero || !full || *full >= *zero) return true;
    return ui::MessageBox(plugin::BoxOwner(), kZeroAboveFullQuestion, "警告", ui::kMbYesNo | ui::kMbIconWarning) == ui::kIdYes;
}

// Returns the index of the ticked mode, or -1 for none: 0 is a preset range, 1 a typed window, 2
// the adaptive one. Since the boxes exclude each other, the first difference is enough.
int CSensorConfigDlg::ChangedMode() const {
    for (std::size_t i = 0; i < current_.modes.size(); ++i)
        if (current_.modes[i] != remembered_.modes[i]) return static_cast<int>(i);
    return -1;
}

// Checks just the groups that changed, so an unchanged value from the device that would fail a
// check does not block writing something else.
bool CSensorConfigDlg::ValidateSettings() const {
    const int mode = ChangedMode();
    if (mode >= 0 && !ValidateWindow(mode)) return false;
    if ((current_.upper != remembered_.upper || current_.lower != remembered_.lower) && !ValidateLimits()) return false;
    // The range group sends both limits: both must be numbers.
    if (RangeGroupChanged() && (!UpperLimitKpa() || !LowerLimitKpa())) return false;
    // A changed excitation current must be one the instrument can take.
    if (current_.reference == 0 && current_.excitation != remembered_.excitation && !ExcitationCode()) return false;
    return true;
}

bool CSensorConfigDlg::ValidateWindow(int mode) const {
    if (mode == 0) {
        // A polarity and one of its ranges (a polarity alone would send the
        // window chosen before, or none).
        return GetCombo(kPolarity).GetCurSel() >= 0 && GetCombo(kAdcRange).GetCurSel() >= 0;
    }
    // A typed window uses its own two fields, the adaptive one the zero and full readings.
    const int lowerId = mode == 1 ? kSetLower : kZero;
    const int upperId = mode == 1 ? kSetUpper : kFull;
    const std::optional<double> a = plugin::ParseNumber(GetItemText(lowerId));
    const std::optional<double> b = plugin::ParseNumber(GetItemText(upperId));
    if (!a || !b) return false;
    // A typed window must run from low to high; equal limits or limits the wrong way round are
    // refused.
    if (mode == 1) return *a < *b && *b - *a <= kMaxWindow;
    const double d = std::fabs(*b - *a);
    if (d > kMaxWindow) return false;
    // Up to 2083.333 mV the width counts as it will be after widening: 0.9 mV becomes 1.08 mV and
    // passes, 0.8 mV becomes 0.96 mV and is refused. Equal zero and full signals fail here too.
    return d > kWidenUpTo || 1.2 * d >= kWindowStep;
}

// The field comes first because choosing a maker or range changes its text while the record still
// holds the unit last read. The comparison ignores case.
int CSensorConfigDlg::LimitUnit() const {
    const std::string unit = Upper(GetItemText(kUnit));
    if (unit == "PSI") return kPsi;
    if (unit == "KPA") return kKpa;
    return Record().sensorLimitUnit;
}

// Converts both limits through kPa into the unit of the primary variable and tests them there.
// Zero must lie within the range or at one end of it.
bool CSensorConfigDlg::ValidateLimits() const {
    const std::optional<double> upperText = plugin::ParseNumber(current_.upper);
    const std::optional<double> lowerText = plugin::ParseNumber(current_.lower);
    if (!upperText || !lowerText) return false;
    const auto& units = *Profile().units;
    const int u = LimitUnit();
    const std::uint8_t pv = Record().pvUnit;
    const double upper = hart::KpaToUnit(pv, static_cast<float>(hart::UnitToKpa(u, static_cast<float>(*upperText), units)), units);
    const double lower = hart::KpaToUnit(pv, static_cast<float>(hart::UnitToKpa(u, static_cast<float>(*lowerText), units)), units);
    // The tolerance is converted as well, so the test means the same pressure in every unit.
    const double e = hart::KpaToUnit(pv, kLimitTolerance, units);
    if (!std::isfinite(upper) || !std::isfinite(lower) || !std::isfinite(e)) return false;
    // With kPa throughout, 0 to 100 passes, 10 to 100 is refused for its positive lower limit, and
    // an upper limit of 0.0005 is refused as too close to zero.
    return lower != upper && (upper >= e || upper == 0) && (lower <= -e || lower == 0);
}

bool CSensorConfigDlg::RangeGroupChanged() const {
    return current_.type != remembered_.type || current_.maker != remembered_.maker ||
           current_.upper != remembered_.upper || current_.lower != remembered_.lower;
}

// The range command carries the sensor module, the code byte and both limits even if only one of
// them changed. An unchanged limit must therefore have been read, while a changed one comes from
// the user.
bool CSensorConfigDlg::RangeGroupUnread() const {
    const hart::HartTransport& t = hart::PluginTransport();
    const hart::DeviceRecord& rec = Record();
    if (!t.Known(rec.sensorModule)) return true;
    if (!typeChosen_ && !t.Known(rec.rangeCode)) return true;
    if (current_.upper == remembered_.upper && !t.Known(rec.sensorUpperLimit)) return true;
    if (current_.lower == remembered_.lower && !t.Known(rec.sensorLowerLimit)) return true;
    // A unit field that names neither kPa nor psi takes the record's unit.
    const std::string unit = Upper(GetItemText(kUnit));
    return unit != "PSI" && unit != "KPA" && !t.Known(rec.sensorLimitUnit);
}

// Stricter than RangeGroupUnread: it makes no allowance for what the user has typed or chosen in
// the meantime.
bool CSensorConfigDlg::RangeFieldsUnread() const {
    const hart::HartTransport& t = hart::PluginTransport();
    const hart::DeviceRecord& rec = Record();
    return !t.Known(rec.sensorModule) || !t.Known(rec.rangeCode) || !t.Known(rec.sensorUpperLimit) ||
           !t.Known(rec.sensorLowerLimit) || !t.Known(rec.sensorLimitUnit);
}

bool CSensorConfigDlg::DriveFieldsUnread() const {
    return !excitationRead_ || !hart::PluginTransport().Known(Record().sensorConfig.pattern);
}

bool CSensorConfigDlg::DriveUnread() const {
    // A current typed over one the read did not bring is not written until
    // a read of it succeeds.
    const bool excitationChanged = current_.excitation != remembered_.excitation;
    if (excitationChanged && !excitationRead_) return true;
    // A newly chosen reference supplies what the missing pattern would have told, so the drive is
    // settled in either case.
    if (hart::PluginTransport().Known(Record().sensorConfig.pattern) || current_.reference != remembered_.reference)
        return false;
    // With the drive unknown, a changed current or a ticked ADC mode would be written for a
    // reference nobody has confirmed.
    return excitationChanged || ChangedMode() >= 0;
}

// Each writer returns true at once when its group is unchanged, so the chain reaches the groups
// that did change. The first failure ends it, and the later groups are not sent.
bool CSensorConfigDlg::WriteChangedGroups() {
    // The window has to come after the reference: both use the ADC configuration command, and the
    // fixed pattern of a new reference would replace a window sent before it.
    const bool ok = WriteExcitation() && WriteReference() && WriteSensorRange() && WriteAdcWindow();
    if (!ok) plugin::ShowReadFailure();
    return ok;
}

std::optional<std::uint8_t> CSensorConfigDlg::ExcitationCode() const {
    const std::string text = GetItemText(kManualCurrent);
    // An empty or blank field is a valid entry that means off; text that is not a number yields no
    // code, and ValidateSettings refuses it.
    if (text.find_first_not_of(" \t") == std::string::npos) return kExcitationOff;
    const std::optional<double> ma = plugin::ParseNumber(text);
    if (!ma) return std::nullopt;
    return ss::ExcitationCodeOf(*ma);
}

bool CSensorConfigDlg::WriteExcitationBlock(std::uint8_t code) {
    CalBlock b;
    b.blockNumber = kExcitationBlock;
    b.param1 = hart::ExcitationWriteKey();
    b.param2 = code;
    if (!plugin::WriteBlock(b)) return false;
    // After this write the code is taken from param2, whereas the read sequence takes it from
    // unit1 of its block. Keeping it here lets the following fill show the new current without
    // another read.
    excitationCode_ = Record().calBlock.param2;
    return true;
}

bool CSensorConfigDlg::WriteExcitation() {
    // Only the constant-current drive has a current to write; for the constant voltage,
    // WriteReference sends the off code.
    if (current_.reference != 0 || current_.excitation == remembered_.excitation) return true;
    const std::optional<std::uint8_t> code = ExcitationCode();
    if (!code) return false;
    // Block 0 goes back only as read in this write: without it, its flags
    // would be another block's. The typed current is written all the same.
    bool stateOk = plugin::ReadBlock(kConfigStateBlock) == 1;
    if (stateOk) {
        const CalBlock state = Record().calBlock;
        // Clears one flag and keeps the rest: a param1 of 0x61 goes back as 0x41, so the bit that
        // makes block 8 follow the reference survives.
        const CalBlock written{kConfigStateBlock, static_cast<std::uint8_t>(state.param1 & ~kExcitationWritten),
                               state.param2};
        stateOk = plugin::WriteBlock(written) == 1;
    }
    if (!WriteExcitationBlock(*code)) return false;
    // A failed flag update is still reported as a failure, even though the current itself has been
    // written.
    return stateOk;
}

// Carries a change of reference over to block 8. The factor must be the one for the new drive, as
// the stored value is multiplied in place.
bool CSensorConfigDlg::RescaleReferenceBlock(double factor) {
    if (!plugin::ReadBlock(kConfigStateBlock)) return false;
    // A block that does not follow the reference needs no rescaling, so this is a success and
    // nothing is written.
    if ((Record().calBlock.param1 & kFollowsReference) == 0) return true;
    // A block 8 that did not arrive is not written back.
    bool written = false;
    if (plugin::ReadBlock(kReferenceBlock)) {
        const CalBlock read = Record().calBlock;
        CalBlock b;
        b.blockNumber = kReferenceBlock;
        b.value1 = static_cast<float>(read.value1 * factor);
        b.value2 = read.value2;
        written = plugin::WriteBlock(b) == 1;
    }
    // With this option the closing block is sent only after block 8 has been rewritten. Without it
    // the closing block goes out in any case, but the result is still a failure.
    if (!written && Options(Entry()).closeOnlyRewrittenBlock) return false;
    const bool closed = plugin::WriteBlock(CalBlock{kCloseReferenceBlock}) == 1;
    return written && closed;
}

bool CSensorConfigDlg::WriteReference() {
    if (current_.reference == remembered_.reference) return true;
    if (current_.reference == 0) {
        // The results are collected separately instead of being chained, so the rescaling is
        // attempted even if the pattern was not accepted. The current drive starts with a window
        // of 1250 mV on either side of zero.
        const bool sent = SendFixedPattern(ss::FixedAdcPattern(0x5B, 0x40, 0x0C, 0x00, 0x00), 1250.0f, -1250.0f);
        const bool rescaled = RescaleReferenceBlock(kToConstantCurrent);
        return sent && rescaled;
    }
    // The excitation current is switched off before the pattern for the voltage drive goes out.
    // Its window then runs from 0 up to the constant voltage of the options.
    const bool off = WriteExcitationBlock(kExcitationOff);
    const bool sent =
        SendFixedPattern(ss::FixedAdcPattern(0x59, 0x40, 0x0C, 0x06, 0x01), Options(Entry()).constantVoltageMv, 0.0f);
    const bool rescaled = RescaleReferenceBlock(kToConstantVoltage);
    return off && sent && rescaled;
}

// Built from the selections on the page and not from the record, so the byte matches the type,
// maker and range the user sees.
std::uint8_t CSensorConfigDlg::SensorCodeByte() const {
    return ss::SensorCodeByte(CheckedType(), GetCombo(kMaker).GetCurSel(), GetCombo(kRange).GetCurSel());
}

namespace {

// Turns a limit field into the kPa value to be sent. Text that is not a number, or a conversion
// that is not finite, yields no value, and callers then refuse the write.
std::optional<float> LimitKpa(const std::string& text, int unit, const hart::UnitTable& units) {
    const std::optional<double> value = plugin::ParseNumber(text);
    if (!value) return std::nullopt;
    const float kpa = static_cast<float>(hart::UnitToKpa(unit, static_cast<float>(*value), units));
    if (!std::isfinite(kpa)) return std::nullopt;
    return kpa;
}

}  // namespace

std::optional<float> CSensorConfigDlg::UpperLimitKpa() const {
    const std::optional<float> kpa = LimitKpa(GetItemText(kUpperLimit), LimitUnit(), *Profile().units);
    if (!kpa) return std::nullopt;
    // Zero is replaced by the smallest positive limit, so the upper limit sent always lies above
    // zero.
    return *kpa > 0 ? *kpa : kSmallestUpperKpa;
}

std::optional<float> CSensorConfigDlg::LowerLimitKpa() const {
    const std::optional<float> kpa = LimitKpa(GetItemText(kLowerLimit), LimitUnit(), *Profile().units);
    if (!kpa) return std::nullopt;
    // The counterpart for the lower limit: an entry of 0 to 100 kPa goes out as -0.0002 to 100.
    return *kpa < 0 ? *kpa : -kSmallestUpperKpa;
}

bool CSensorConfigDlg::WriteSensorRange() {
    if (!RangeGroupChanged()) return true;
    const std::optional<float> upper = UpperLimitKpa();
    const std::optional<float> lower = LowerLimitKpa();
    if (!upper || !lower) return false;
    RequestWriter r;
    // The limits are already converted, so the unit byte is fixed to kPa. The upper limit comes
    // before the lower one.
    r.Guard().RecordByte(Record().sensorModule).Byte(SensorCodeByte()).Byte(kKpa).Float(*upper).Float(*lower);
    if (hart::SendRequest(132, r) != 1) return false;
    // Command 14 reads the sensor limits and their unit back, so the fill that follows shows what
    // the device now holds. The write counts as failed if this read does.
    return hart::SendRequest(14, RequestWriter{}) == 1;
}

bool CSensorConfigDlg::WriteAdcWindow() {
    const int mode = ChangedMode();
    if (mode < 0) return true;
    if (VoltageRangeChosen()) {
        // The chosen window as it stands, fitted for the drive's reference.
        if (ss::FitAdcWindow(presetUpper_, presetLower_, Options(Entry()).constantVoltageMv) == 0) return false;
        // A range of the voltage drive is sent exactly as listed, without the widening below, and
        // only when the fit succeeded.
        return SendPresetWindow();
    }
    double lower = presetLower_;
    double upper = presetUpper_;
    // A preset keeps its listed limits; typed and measured windows are sorted and may be widened.
    if (mode > 0) {
        const std::optional<double> a = plugin::ParseNumber(GetItemText(mode == 1 ? kSetLower : kZero));
        const std::optional<double> b = plugin::ParseNumber(GetItemText(mode == 1 ? kSetUpper : kFull));
        if (!a || !b) return false;
        lower = std::min(*a, *b);
        upper = std::max(*a, *b);
        const double width = upper - lower;
        // A window of 0 to 1000 mV is sent as -100 to 1100, which leaves a margin at both ends.
        // Wider ones go out unchanged, as the margin would exceed the 2500 mV limit.
        if (width <= kWidenUpTo) {
            lower -= 0.1 * width;
            upper += 0.1 * width;
        }
    }
    // The final limits replace the stored preset, so that SendPresetWindow sends the same window
    // the pattern is fitted for below.
    presetLower_ = static_cast<float>(lower);
    presetUpper_ = static_cast<float>(upper);
    ss::FitAdcWindow(upper, lower, ss::kAdcReference);
    return SendPresetWindow();
}

// Sends the pattern bytes, their check byte and then the limits, upper first. The pattern must
// have been fitted to these limits beforehand, because nothing is recomputed here.
bool CSensorConfigDlg::SendPresetWindow() const {
    RequestWriter r;
    r.Guard();
    for (int i = 1; i <= kAdcPatternBytes; ++i) r.Byte(AdcPatternByte(i));
    r.Byte(AdcPatternCheck()).Float(presetUpper_).Float(presetLower_);
    return hart::SendRequest(ss::kAdcConfigCommand, r) == 1;
}

// Counts the bytes from 1. An index outside the pattern gives 0, which would leave the XOR check
// unchanged.
std::uint8_t CSensorConfigDlg::AdcPatternByte(int i) const {
    if (i < 1 || i > kAdcPatternBytes) return 0;
    std::uint8_t byte = ss::AdcPattern[static_cast<std::size_t>(i - 1)];
    // Some devices need this bit in the second byte, so 0x40 is sent as 0x42. The shared pattern
    // itself stays untouched.
    if (i == 2 && Options(Entry()).windowSend == ss::AdcSendForm::BandBitSet) byte |= 0x02;
    return byte;
}

std::uint8_t CSensorConfigDlg::AdcPatternCheck() const {
    std::uint8_t check = 0;
    // The check is taken over the bytes as they are sent, including the bit that may be added to
    // the second one; computed from the shared pattern it would not match the request.
    for (int i = 1; i <= kAdcPatternBytes; ++i) check ^= AdcPatternByte(i);
    return check;
}

}  // namespace tvx::pages
